/*
 * Runs the betting rooms from packets and ticks: onPacket admits a connection through onLogon,
 * which creates its Player, and then routes its commands, while onTick moves the phase in a loop.
 * A bet touches the account holds, the player's own stakes and the room's area totals, which have
 * to stay in step: onBet raises them, enterResult settles the holds and enterFree clears the rest.
 * A change of banker goes through rotateBanker during the free phase, so the bank stays with one
 * holder from the first bet to settlement. Sending can close a connection and erase its Player, so
 * state is written and values are read before records go out. GameModule parses the options, opens
 * the rooms and publishes their ports.
 */
#include "GameServer.h"

#include <algorithm>
#include <cstdlib>

#include "Protocol/LobbyRecords.h"
#include "engine/Clock.h"
#include "engine/Log.h"

namespace kovi::server {

namespace {

constexpr const char* kTag = "kovi-game";
constexpr uint16_t kTable = 0;
// Chairs are numbered 0 to 99, so this is also the number of players a room can seat at once.
constexpr uint16_t kChairs = 100;
constexpr uint8_t US_SIT = 2;

// The digest already arrives as text; only its encoding changes here, so that it can be checked
// against the stored password.
std::string hex(const UINT16_STRING<33>& digest) {
    return digest.toUtf8();
}

}  // namespace

// The initialisers read options_, not options, because the argument has been moved from by then;
// this relies on options_ being declared before rules_ and rng_. A kind without rules falls back
// to those of 108, so the reference is bound to a real table in that case too.
GameRoomService::GameRoomService(Server& server, AccountStore& accounts, GameRoomOptions options,
                                 std::shared_ptr<LogonGuard> guard)
    : server_(server),
      accounts_(accounts),
      options_(std::move(options)),
      guard_(std::move(guard)),
      rules_(gameRulesOf(options_.kind) != nullptr ? *gameRulesOf(options_.kind)
                                                   : *gameRulesOf(108)),
      rng_(options_.seed != 0 ? options_.seed : std::random_device{}()) {}

// Returns null until the logon has succeeded. The pointer leads into the map, so it stays good
// while other players come and go, but not after this player's own entry is erased.
GameRoomService::Player* GameRoomService::playerOf(const Connection& c) {
    auto it = players_.find(c.id());
    return it == players_.end() ? nullptr : &it->second;
}

// The seated test matters: a player who stood up keeps the old chair number in the record, and
// that chair may since have gone to someone else.
GameRoomService::Player* GameRoomService::playerByChair(uint16_t chair) {
    for (auto& [id, p] : players_) {
        if (p.seated && p.chair == chair) {
            return &p;
        }
    }
    return nullptr;
}

// An account that cannot be found counts as having no gold, so it fails any minimum above zero.
int64_t GameRoomService::goldOf(const Player& p) const {
    return accounts_.gold(p.userId).value_or(0);
}

// Areas count from 1 and slot 0 is not a betting area, so the sum starts at 1. The result is also
// what is held in the account for this player's bets of the round.
int64_t GameRoomService::stakesOf(const Player& p) const {
    int64_t sum = 0;
    for (size_t a = 1; a < AREA_SLOTS; ++a) {
        sum += p.stakes[a];
    }
    return sum;
}

// The system bank shows a fixed amount from the options, which wins and losses do not change; a
// player banker's figure is the live account balance.
int64_t GameRoomService::bankerGold() const {
    if (bankerIsSystem()) {
        return options_.systemBankerGold;
    }
    return accounts_.gold(bankerUserId_).value_or(0);
}

// Gives the lowest chair without a seated player: with 0, 1 and 3 taken it returns 2. Someone who
// stood up no longer blocks a chair, even while the record is kept for the round.
uint16_t GameRoomService::freeChair() const {
    for (uint16_t chair = 0; chair < kChairs; ++chair) {
        const bool taken = std::any_of(players_.begin(), players_.end(), [&](const auto& kv) {
            return kv.second.seated && kv.second.chair == chair;
        });
        if (!taken) {
            return chair;
        }
    }
    return INVALID_CHAIR;
}

// Rounds up, so 1.2 seconds left is sent as 2 and 0 appears only once the phase is due to end. The
// clamp covers an overdue phase, where the difference is negative, and keeps the value within one
// byte.
uint8_t GameRoomService::secondsLeft() const {
    const auto left = phaseEnd_ - eng::clock().now();
    const auto s = std::chrono::ceil<std::chrono::seconds>(left).count();
    return static_cast<uint8_t>(std::clamp<int64_t>(s, 0, 255));
}

// Encodes the record once and sends the same bytes to each seated player. The player is looked up
// anew for each connection, since an earlier send may have erased entries.
template <typename R>
void GameRoomService::broadcast(uint16_t sub, const R& record) {
    const auto bytes = rec::encode(record);
    for (Connection* c : server_.connectionsOf(this)) {
        const Player* p = playerOf(*c);
        if (p != nullptr && p->seated) {
            c->send(MDM_GF_GAME, sub, bytes);
        }
    }
}

// False stands for a malformed, unknown or premature command. A well-formed request that the room
// merely declines, such as a bet over the limit, is answered or ignored and still returns true.
bool GameRoomService::onPacket(Connection& c, uint16_t mainCmd, uint16_t subCmd,
                               std::span<const uint8_t> body) {
    if (mainCmd == MDM_GR_LOGON) {
        return onLogon(c, subCmd, body);
    }
    // The handlers below dereference playerOf without a test of their own and depend on this
    // check.
    if (playerOf(c) == nullptr) {
        eng::logPrint(eng::LogLevel::Warn, kTag, "conn %llu: %u/%u before the logon",
                      static_cast<unsigned long long>(c.id()), mainCmd, subCmd);
        return false;
    }
    switch (mainCmd) {
        case MDM_GR_USER:
            return onUser(c, subCmd, body);
        case MDM_GF_FRAME:
            return onFrame(c, subCmd, body);
        case MDM_GF_GAME:
            return onGame(c, subCmd, body);
        default:
            eng::logPrint(eng::LogLevel::Warn, kTag, "conn %llu: unknown command %u/%u",
                          static_cast<unsigned long long>(c.id()), mainCmd, subCmd);
            return false;
    }
}

bool GameRoomService::onLogon(Connection& c, uint16_t sub, std::span<const uint8_t> body) {
    // The size must match exactly before the body is decoded. A second logon on a connection that
    // already has a player is rejected here too, so an existing record with its stakes is not
    // overwritten.
    if (sub != SUB_GR_LOGON_MOBILE || body.size() != CMD_GR_LogonMobile::SIZE ||
        playerOf(c) != nullptr) {
        eng::logPrint(eng::LogLevel::Warn, kTag, "conn %llu: bad logon %u (%zu bytes)",
                      static_cast<unsigned long long>(c.id()), sub, body.size());
        return false;
    }
    const auto req = rec::decode<CMD_GR_LogonMobile>(body.data(), body.size());
    const auto account = accounts_.findByUserId(req.userId);
    // Tells the client the reason, closes once that message is out, and returns true because the
    // packet itself was well formed.
    auto refuse = [&](const char* why) {
        eng::logPrint(eng::LogLevel::Info, kTag, "room %u: logon of user %u refused: %s",
                      options_.kind, req.userId, why);
        LobbyLogonFailure failure;
        failure.code = 1;
        failure.message = UINT16_STRING<128>::fromUtf8(why);
        sendWithText(c, MDM_GR_LOGON, SUB_GR_LOGON_FAILURE, failure);
        c.closeAfterSend();
        return true;
    };
    // The account is tested first because the guard call reads its fields. An empty string from
    // the guard means the password was accepted.
    std::string refusal =
        !account ? "Unknown player, please sign in again"
                 : guard_->check(account->userId, LogonGuard::Secret::SignIn, account->password,
                                 hex(req.password), "game room logon",
                                 "Wrong password, please sign in again");
    // Checked only after the password, so a failed sign-in keeps its own message whatever game was
    // asked for.
    if (refusal.empty() && req.gameKind != options_.kind) {
        refusal = "This room does not serve that game";
    }
    if (!refusal.empty()) {
        return refuse(refusal.c_str());
    }
    // A second logon of the same user replaces the first connection.
    for (Connection* other : server_.connectionsOf(this)) {
        const Player* p = playerOf(*other);
        if (other->id() != c.id() && p != nullptr && p->userId == req.userId) {
            other->close("the same player logged on again");
        }
    }
    const uint16_t chair = freeChair();
    if (chair == INVALID_CHAIR) {
        return refuse("The room is full");
    }
    Player p;
    p.connId = c.id();
    p.userId = account->userId;
    p.gameId = account->gameId;
    p.faceId = account->faceId;
    p.nickName = UINT16_STRING<32>::fromUtf8(account->nickName);
    p.chair = chair;
    p.seated = true;
    // The record is stored only after the last possible refusal, so a refused connection has no
    // Player and onPacket goes on turning away its other commands.
    players_[c.id()] = p;
    c.tag = p.userId;
    eng::logPrint(eng::LogLevel::Info, kTag, "room %u: user %u seated at chair %u", options_.kind,
                  p.userId, chair);

    c.send(MDM_GR_LOGON, SUB_GR_LOGON_SUCCESS);
    sendRecord(c, MDM_GR_CONFIG, SUB_GR_CONFIG_SERVER,
               CMD_GR_ConfigServer{1, kChairs, options_.kind, 0});
    sendRecord(c, MDM_GR_USER, SUB_GR_USER_STATUS,
               CMD_GR_UserStatus{p.userId, kTable, chair, US_SIT});
    return true;
}

bool GameRoomService::onUser(Connection& c, uint16_t sub, std::span<const uint8_t> body) {
    Player& p = *playerOf(c);
    switch (sub) {
        case SUB_GR_USER_CHAIR_INFO_REQ: {
            if (body.size() != CMD_GR_ChairUserInfoReq::SIZE) {
                return false;
            }
            const auto req = rec::decode<CMD_GR_ChairUserInfoReq>(body.data(), body.size());
            // A question about an empty chair is valid but gets no reply.
            if (const Player* who = playerByChair(req.chairId); who != nullptr) {
                sendUserRecord(c, *who);
            }
            return true;
        }
        case SUB_GR_USER_STANDUP:
            if (body.size() != CMD_GR_UserStandUp::SIZE) {
                return false;
            }
            standUp(&c, p);
            return true;
        // Accepted without effect: the chair is given at logon.
        case SUB_GR_USER_CHAIR_REQ:
            return body.empty();
        default:
            eng::logPrint(eng::LogLevel::Warn, kTag, "conn %llu: unknown user command %u",
                          static_cast<unsigned long long>(c.id()), sub);
            return false;
    }
}

bool GameRoomService::onFrame(Connection& c, uint16_t sub, std::span<const uint8_t> body) {
    const Player& p = *playerOf(c);
    // Ready is accepted and ignored, because rounds start by the clock and wait for nobody.
    if (sub == SUB_GF_USER_READY) {
        return body.empty();
    }
    if (sub != SUB_GF_GAME_OPTION || body.size() != CMD_GF_GameOption::SIZE) {
        eng::logPrint(eng::LogLevel::Warn, kTag, "conn %llu: bad frame command %u (%zu bytes)",
                      static_cast<unsigned long long>(c.id()), sub, body.size());
        return false;
    }
    sendScene(c, p);
    return true;
}

// Sends the status, then the scene, then the history. The free phase has its own scene record;
// betting and result share the other, whose win fields are filled only in the result phase.
void GameRoomService::sendScene(Connection& c, const Player& p) {
    const uint8_t status = phase_ == Phase::Free      ? GAME_STATUS_FREE
                           : phase_ == Phase::Betting ? GAME_STATUS_PLAY
                                                      : GS_GAME_END;
    sendRecord(c, MDM_GF_FRAME, SUB_GF_GAME_STATUS, CMD_GF_GameStatus{status, 0});
    // The name stays empty when a player holds the bank but nobody is seated on that chair any
    // more, as after the banker stood up in mid-round.
    const auto nick = bankerIsSystem() ? UINT16_STRING<32>::fromUtf8("System")
                      : playerByChair(bankerChair_) != nullptr
                          ? playerByChair(bankerChair_)->nickName
                          : UINT16_STRING<32>{};
    if (phase_ == Phase::Free) {
        CMD_S_StatusFree s;
        s.timeLeave = secondsLeft();
        s.userMaxScore = options_.betLimit;
        s.bankerChair = bankerChair_;
        s.bankerTime = bankerTime_;
        s.bankerTotalWin = bankerTotalWin_;
        s.bankerScore = bankerGold();
        s.sysBanker = bankerIsSystem() ? 1 : 0;
        s.applyBankerCondition = options_.bankerMinimum;
        s.areaLimitScore = options_.areaLimit;
        s.bankerNickName = nick;
        sendRecord(c, MDM_GF_FRAME, SUB_GF_GAME_SCENE, s);
    } else {
        CMD_S_StatusPlay s;
        for (size_t a = 0; a < AREA_SLOTS; ++a) {
            s.allJettonScore[a] = allStakes_[a];
            s.userJettonScore[a] = p.stakes[a];
        }
        s.userMaxScore = options_.betLimit;
        s.applyBankerCondition = options_.bankerMinimum;
        s.areaLimitScore = options_.areaLimit;
        s.bankerChair = bankerChair_;
        s.bankerTime = bankerTime_;
        s.bankerTotalWin = bankerTotalWin_;
        s.sysBanker = bankerIsSystem() ? 1 : 0;
        s.bankerScore = bankerGold();
        if (phase_ == Phase::Result) {
            // The scene gives the banker's gold before this result is settled;
            // the system banker's is never settled.
            s.winIndex = winIndex_;
            // For example, a player banker who won 300 and now has 10300 is shown with 10000 and a
            // win of 300.
            if (!bankerIsSystem()) {
                s.bankerScore -= bankerWin_;
            }
            s.bankerWin = bankerWin_;
            s.playerWin = p.lastWin;
            s.playerReturn = p.lastReturn;
        }
        s.timeLeave = secondsLeft();
        s.gameStatus = status;
        s.roomName = UINT16_STRING<32>::fromUtf8(options_.roomName);
        s.bankerNickName = nick;
        sendRecord(c, MDM_GF_FRAME, SUB_GF_GAME_SCENE, s);
    }
    // The rounds are joined oldest first with no count in front; before the first result the body
    // is empty.
    std::vector<uint8_t> records;
    for (const auto& r : history_) {
        const auto b = rec::encode(r);
        records.insert(records.end(), b.begin(), b.end());
    }
    c.send(MDM_GF_GAME, SUB_S_SEND_RECORD, records);
}

// The head is followed by one tagged field: its length in bytes, its type, then the nickname in
// UTF-16 with a terminator. For "abc" units is 4, the length field says 8 and the body is the head
// plus 12 bytes. The zero-filled buffer supplies the terminator, so only units - 1 are written.
// The status is fixed as sitting because playerByChair finds seated players only.
void GameRoomService::sendUserRecord(Connection& c, const Player& p) {
    UserHead head;
    head.gameId = p.gameId;
    head.userId = p.userId;
    head.faceId = p.faceId;
    head.tableId = kTable;
    head.chairId = p.chair;
    head.userStatus = US_SIT;
    head.score = goldOf(p);
    const size_t units = p.nickName.length() + 1;
    std::vector<uint8_t> body(UserHead::SIZE + 4 + 2 * units, 0);
    wire::Writer w(body.data(), body.size());
    rec::put(w, 0, head);
    w.u16(UserHead::SIZE, static_cast<uint16_t>(2 * units));
    w.u16(UserHead::SIZE + 2, DTP_GR_NICK_NAME);
    w.utf16(UserHead::SIZE + 4, p.nickName.data, units - 1);
    c.send(MDM_GR_USER, SUB_GR_USER_ENTER, body);
}

bool GameRoomService::onGame(Connection& c, uint16_t sub, std::span<const uint8_t> body) {
    Player& p = *playerOf(c);
    switch (sub) {
        case SUB_C_PLACE_JETTON:
            return onBet(c, p, body);
        case SUB_C_APPLY_BANKER:
            if (!body.empty()) {
                return false;
            }
            onApplyBanker(p);
            return true;
        case SUB_C_CANCEL_BANKER:
            if (!body.empty()) {
                return false;
            }
            onCancelBanker(p);
            return true;
        default:
            eng::logPrint(eng::LogLevel::Warn, kTag, "conn %llu: unknown game command %u",
                          static_cast<unsigned long long>(c.id()), sub);
            return false;
    }
}

// Works in two steps: first every test and hold, then the change to the room's totals, so a
// refused bet leaves the totals as they were. A refusal goes to the bettor alone, an accepted bet
// to the whole table.
bool GameRoomService::onBet(Connection& c, Player& p, std::span<const uint8_t> body) {
    if (body.size() != CMD_C_PlaceJetton::SIZE) {
        eng::logPrint(eng::LogLevel::Warn, kTag, "conn %llu: bet of %zu bytes",
                      static_cast<unsigned long long>(c.id()), body.size());
        return false;
    }
    const auto bet = rec::decode<CMD_C_PlaceJetton>(body.data(), body.size());
    const uint8_t area = bet.jettonArea;
    const int64_t amount = bet.jettonScore;
    int64_t areaTotal = 0;
    // The order counts. The area range is tested before area is used as an index, addChecked fills
    // areaTotal before it is compared, and the hold comes last because it changes the account.
    // With an area limit of 100 and 90 already staked, a bet of 20 stops at 110 with nothing held.
    bool ok = p.seated && phase_ == Phase::Betting && area >= 1 && area <= AREA_COUNT &&
              amount > 0 && amount <= options_.betLimit && p.chair != bankerChair_ &&
              addChecked(allStakes_[area], amount, areaTotal) && areaTotal <= options_.areaLimit &&
              // The stake is held until the round settles, in whatever room.
              accounts_.hold(p.userId, amount);
    int64_t exposure = bankerHeld_;
    if (ok && !bankerIsSystem()) {
        // A player banker must be able to pay whichever area wins.
        int64_t after[AREA_SLOTS];
        std::copy(std::begin(allStakes_), std::end(allStakes_), std::begin(after));
        after[area] = areaTotal;
        exposure = bankerExposure(after);
        // Only the change in exposure is held, and it can be negative. With 100 on an area paying
        // 40 the exposure is 4000; another 50 on an area paying 5 lowers it to 3950, since the
        // bank would keep that 50 if the first area won, and 50 is released.
        if (!accounts_.hold(bankerUserId_, exposure - bankerHeld_)) {
            // The player's hold was already made, so it has to be undone when the banker cannot
            // cover the bet.
            accounts_.hold(p.userId, -amount);
            ok = false;
        }
    }
    if (!ok) {
        eng::logPrint(eng::LogLevel::Info, kTag,
                      "room %u: bet of %lld on area %u by user %u refused", options_.kind,
                      static_cast<long long>(amount), area, p.userId);
        sendRecord(c, MDM_GF_GAME, SUB_S_PLACE_JETTON_FAIL,
                   CMD_S_PlaceJettonFail{p.chair, area, amount});
        return true;
    }
    // The totals are updated before the broadcast, because a failed send may erase p; nothing
    // reads p afterwards.
    bankerHeld_ = exposure;
    allStakes_[area] = areaTotal;
    p.stakes[area] += amount;
    broadcast(SUB_S_PLACE_JETTON, CMD_S_PlaceJetton{area, 0, p.chair, amount});
    return true;
}

// For each area, takes what the bank would pay if it won, less the stakes it would keep from the
// other areas, and returns the largest result.
int64_t GameRoomService::bankerExposure(const int64_t (&stakes)[AREA_SLOTS]) const {
    // Limits keep these far inside 64 bits: the area limit times 40, eight times.
    int64_t total = 0;
    for (size_t a = 1; a < AREA_SLOTS; ++a) {
        total += stakes[a];
    }
    // Starting at 0 means the exposure is never negative. With 100 on each of eight areas paying
    // 5, any result costs 500 and brings in 700, so nothing needs to be held.
    int64_t worst = 0;
    for (size_t a = 1; a < AREA_SLOTS; ++a) {
        worst = std::max(worst, stakes[a] * rules_.odds[a] - (total - stakes[a]));
    }
    return worst;
}

// An application that does not qualify is logged and dropped without a reply. The minimum is
// tested again in rotateBanker, since the gold may have changed by the time the turn comes.
void GameRoomService::onApplyBanker(Player& p) {
    const bool queued =
        std::find(applicants_.begin(), applicants_.end(), p.userId) != applicants_.end();
    if (queued || p.chair == bankerChair_ || goldOf(p) < options_.bankerMinimum) {
        eng::logPrint(eng::LogLevel::Info, kTag, "room %u: banker application of user %u ignored",
                      options_.kind, p.userId);
        return;
    }
    applicants_.push_back(p.userId);
    broadcast(SUB_S_APPLY_BANKER, CMD_S_ApplyBanker{p.chair, p.faceId, p.nickName});
    // Between rounds a system bank is handed over at once; in other cases the applicant waits for
    // rotateBanker at the next free phase.
    if (phase_ == Phase::Free && bankerIsSystem()) {
        rotateBanker();
    }
}

// Does one of two things: withdraws a waiting application, or has the present banker step down.
// During a round the second only sets bankerLeaving_, because the banker still has to settle the
// bets taken; in the free phase the change happens at once.
void GameRoomService::onCancelBanker(Player& p) {
    const auto it = std::find(applicants_.begin(), applicants_.end(), p.userId);
    if (it != applicants_.end()) {
        applicants_.erase(it);
        broadcast(SUB_S_CANCEL_BANKER, CMD_S_CancelBanker{p.nickName});
        return;
    }
    if (!bankerIsSystem() && bankerUserId_ == p.userId) {
        bankerLeaving_ = true;
        if (phase_ == Phase::Free) {
            rotateBanker();
        }
    }
}

// Frees the chair but keeps the Player entry and its stakes, so a bet already placed is still
// settled. A repeated call does nothing. A banker is only marked as leaving here; rotateBanker
// makes the change. c is null when the connection is closing and no reply can be sent.
void GameRoomService::standUp(Connection* c, Player& p) {
    if (!p.seated) {
        return;
    }
    p.seated = false;
    applicants_.erase(std::remove(applicants_.begin(), applicants_.end(), p.userId),
                      applicants_.end());
    if (!bankerIsSystem() && bankerUserId_ == p.userId) {
        bankerLeaving_ = true;
    }
    eng::logPrint(eng::LogLevel::Info, kTag, "room %u: user %u stood up", options_.kind, p.userId);
    if (c != nullptr) {
        sendRecord(*c, MDM_GR_USER, SUB_GR_USER_STATUS,
                   CMD_GR_UserStatus{p.userId, INVALID_TABLE, INVALID_CHAIR, US_STANDUP});
    }
}

void GameRoomService::onClose(Connection& c) {
    Player* p = playerOf(c);
    if (p == nullptr) {
        return;
    }
    standUp(nullptr, *p);
    // Stakes of a round under way are settled at its end, by user id.
    if (stakesOf(*p) > 0 && phase_ != Phase::Free) {
        // The entry moves to the complement of the connection id, away from the key about to be
        // erased, and connId 0 marks it for removal in enterFree. enterResult walks players_, not
        // the connections, and so still reaches it. The copy has to come before the erase, as p
        // points into the old entry.
        p->connId = 0;
        players_[~c.id()] = *p;
    }
    players_.erase(c.id());
}

// Uses eng::clock() and not the time passed in, to stay on the same clock as phaseEnd_. The first
// tick opens the first free phase. Each later call makes at most one phase change, and the new
// phase is timed from that moment, so a late tick does not shorten it.
void GameRoomService::onTick(std::chrono::steady_clock::time_point) {
    const auto now = eng::clock().now();
    if (!started_) {
        started_ = true;
        enterFree();
        return;
    }
    if (now < phaseEnd_) {
        return;
    }
    switch (phase_) {
        case Phase::Free:
            enterBetting();
            break;
        case Phase::Betting:
            enterResult();
            break;
        case Phase::Result:
            enterFree();
            break;
    }
}

// Clears the finished round before anything is sent: departed players go, stakes and area totals
// return to zero. Only then may the bank change, and clients hear of a new banker before the free
// phase is announced. No hold is released here; enterResult has done that.
void GameRoomService::enterFree() {
    phase_ = Phase::Free;
    phaseEnd_ = eng::clock().now() + std::chrono::seconds(options_.freeSeconds);
    for (auto it = players_.begin(); it != players_.end();) {
        if (it->second.connId == 0) {
            it = players_.erase(it);  // left during the round, now settled
            continue;
        }
        std::fill(std::begin(it->second.stakes), std::end(it->second.stakes), 0);
        ++it;
    }
    std::fill(std::begin(allStakes_), std::end(allStakes_), 0);
    rotateBanker();
    broadcast(SUB_S_GAME_FREE, CMD_S_GameFree{static_cast<uint8_t>(options_.freeSeconds)});
}

// The banker announced here keeps the bank until the next free phase, which is why bankerHeld_ can
// refer to bankerUserId_ for the whole round.
void GameRoomService::enterBetting() {
    phase_ = Phase::Betting;
    phaseEnd_ = eng::clock().now() + std::chrono::seconds(options_.betSeconds);
    CMD_S_GameStart start;
    start.bankerChair = bankerChair_;
    start.bankerScore = bankerGold();
    start.userMaxScore = options_.betLimit;
    start.timeLeave = static_cast<uint8_t>(options_.betSeconds);
    broadcast(SUB_S_GAME_START, start);
}

// Draws the index, settles the accounts, updates the history and then reports to each player.
// Settlement comes before the sends, so the reports carry what was really paid.
void GameRoomService::enterResult() {
    phase_ = Phase::Result;
    phaseEnd_ = eng::clock().now() + std::chrono::seconds(options_.resultSeconds);
    winIndex_ = static_cast<uint8_t>(std::uniform_int_distribution<int>(1, 24)(rng_));
    const int area = rules_.areaOf(winIndex_);

    bankerWin_ = 0;
    {
        // One save of the accounts file for the whole round.
        const AccountStore::Batch oneSave(accounts_);
        // Losses are taken first; a player banker pays winners only out of
        // what was taken (its own loss included), so no gold is made.
        int64_t pot = 0;
        int64_t owed = 0;  // what the winners are to be paid
        for (auto& [id, p] : players_) {
            const int64_t staked = stakesOf(p);
            const int64_t won = p.stakes[area];
            // With 100 on the winning area at odds 5 and 50 elsewhere this gives 500 - 50 = 450,
            // and the returned stake is 100. A hit can still be a net loss: 10 at odds 5 with 100
            // elsewhere gives -50 and is handled with the losses.
            p.lastWin = won * rules_.odds[area] - (staked - won);
            p.lastReturn = won;
            if (staked == 0) {
                p.lastWin = 0;
            } else if (p.lastWin <= 0) {
                // The result of settle replaces the planned figure, so the pot grows by what was
                // really taken. A net of exactly 0 also passes through here, because its stakes
                // are still held.
                p.lastWin = accounts_.settle(p.userId, staked, p.lastWin);
                pot -= p.lastWin;
            } else {
                owed += p.lastWin;
            }
        }
        const bool player = !bankerIsSystem();
        bool bankerSettled = false;
        // When losses do not cover the winners, the banker pays the gap before they are paid: with
        // a pot of 100 and 450 owed, settling -350 brings the pot to 450. Otherwise the banker
        // waits for what is left. The flag keeps it to one settlement per round.
        if (player && owed > pot) {
            pot -= accounts_.settle(bankerUserId_, bankerHeld_, pot - owed);
            bankerSettled = true;
        }
        for (auto& [id, p] : players_) {
            if (p.lastWin > 0) {
                // If less came in than was owed, winners reached later in the map get what
                // remains. The system bank has no such cap.
                const int64_t due = player ? std::min(p.lastWin, pot) : p.lastWin;
                p.lastWin = accounts_.settle(p.userId, stakesOf(p), due);
                pot -= p.lastWin;
            }
            // Runs for losers as well, whose negative lastWin adds to the bank: a loss of 100 and
            // a win of 450 leave it at -350.
            bankerWin_ -= p.lastWin;
        }
        // Also runs when the pot is 0, so that the banker's hold is settled along with the round.
        if (player && !bankerSettled) {
            accounts_.settle(bankerUserId_, bankerHeld_, pot);
        }
        bankerHeld_ = 0;
    }
    bankerTotalWin_ += bankerWin_;
    ++bankerTime_;

    tagServerGameRecord record;
    // Flags count from 0 and areas from 1, so area 3 marks flags[2].
    record.flags[area - 1] = kRecordWinMark;
    history_.push_back(record);
    if (history_.size() > kHistory) {
        history_.pop_front();
    }
    eng::logPrint(eng::LogLevel::Info, kTag, "room %u: round ends on index %u (area %d)",
                  options_.kind, winIndex_, area);

    // Each player gets an individual win and score, so the shared broadcast cannot be used.
    for (Connection* c : server_.connectionsOf(this)) {
        Player* p = playerOf(*c);
        if (p == nullptr || !p->seated) {
            continue;
        }
        CMD_S_GameEnd end;
        end.timeLeave = static_cast<uint8_t>(options_.resultSeconds);
        end.winIndex = winIndex_;
        end.bankerWin = bankerWin_;
        end.bankerTotalWin = bankerTotalWin_;
        end.bankerTime = bankerTime_;
        end.playerWin = p->lastWin;
        end.playerReturn = p->lastReturn;
        // A failed send closes the connection and erases its player: read it first.
        const CMD_GR_MobileUserScore score{p->userId, goldOf(*p)};
        sendRecord(*c, MDM_GF_GAME, SUB_S_GAME_END, end);
        sendRecord(*c, MDM_GR_USER, SUB_GR_USER_SCORE, score);
    }
}

// A player banker stays only while seated, not leaving, under the round limit and above the
// minimum. With a limit of 5 the bank is given up in the free phase after the fifth result.
// Otherwise the first applicant who still qualifies takes over, or else the system.
void GameRoomService::rotateBanker() {
    if (!bankerIsSystem()) {
        Player* banker = playerByChair(bankerChair_);
        const bool stays = banker != nullptr && !bankerLeaving_ &&
                           bankerTime_ < options_.bankerRounds &&
                           goldOf(*banker) >= options_.bankerMinimum;
        if (stays) {
            return;
        }
    }
    while (!applicants_.empty()) {
        const uint32_t next = applicants_.front();
        // Removed before being tested, so an applicant who has left or no longer has the minimum
        // loses the place and must apply again.
        applicants_.erase(applicants_.begin());
        for (auto& [id, p] : players_) {
            if (p.userId == next && p.seated && goldOf(p) >= options_.bankerMinimum) {
                // setBanker broadcasts and may erase entries of players_, so the loop has to be
                // left right after it.
                setBanker(&p);
                return;
            }
        }
    }
    // If the system already holds the bank nothing is announced and its running totals continue.
    if (!bankerIsSystem()) {
        setBanker(nullptr);
    }
}

// Null gives the bank to the system. The chair and user id are set first because bankerGold reads
// them for the announcement. Round count, total win and the leaving mark start afresh with each
// holder.
void GameRoomService::setBanker(Player* p) {
    bankerChair_ = p != nullptr ? p->chair : SYSTEM_BANKER_CHAIR;
    bankerUserId_ = p != nullptr ? p->userId : 0;
    bankerTime_ = 0;
    bankerTotalWin_ = 0;
    bankerLeaving_ = false;
    CMD_S_ChangeBanker change;
    change.bankerChair = bankerChair_;
    change.bankerScore = bankerGold();
    change.nickName = p != nullptr ? p->nickName : UINT16_STRING<32>::fromUtf8("System");
    change.faceId = p != nullptr ? p->faceId : 0;
    // The broadcast may close p's connection and erase p: the trumpet is made first.
    const bool player = p != nullptr;
    CMD_GR_S_SendTrumpet t;
    if (player) {
        t.sendUserId = p->userId;
        t.nickName = p->nickName;
        t.message = UINT16_STRING<128>::fromUtf8("takes the bank");
    }
    broadcast(SUB_S_CHANGE_BANKER, change);
    eng::logPrint(eng::LogLevel::Info, kTag, "room %u: banker is now chair %u", options_.kind,
                  bankerChair_);
    if (player) {
        broadcastTrumpet(t);
    }
}

// Unlike broadcast, this reaches each logged-on connection, including players who have stood up.
// It is also called for trumpets from outside the room, through the listener that
// GameModule::start registers.
void GameRoomService::broadcastTrumpet(const CMD_GR_S_SendTrumpet& trumpet) {
    const auto bytes = rec::encode(trumpet);
    for (Connection* c : server_.connectionsOf(this)) {
        if (playerOf(*c) != nullptr) {
            c->send(MDM_GR_USER, SUB_GR_SEND_TRUMPET, bytes);
        }
    }
}

namespace {

// Accepts a decimal number within lo and hi, both included, and leaves out untouched on failure.
// The test of *end rejects trailing text such as "12x"; the empty string needs its own test
// because it would read as 0. A number too large for strtoll comes back as the type's limit, which
// lies outside the ranges used below.
bool parseNumber(const std::string& value, int64_t lo, int64_t hi, int64_t& out) {
    char* end = nullptr;
    const long long v = std::strtoll(value.c_str(), &end, 10);
    if (value.empty() || *end != 0 || v < lo || v > hi) {
        return false;
    }
    out = v;
    return true;
}

}  // namespace

// False means the option is not one of these; true means it was recognised, with error filled in
// if its value was bad. Values must be set before start, which copies options_ into each room.
bool GameModule::parseOption(const std::string& option, const std::string& value,
                             std::string& error) {
    struct Number {
        const char* name;
        int64_t lo, hi;
        std::function<void(int64_t)> set;
    };
    // Phase lengths stop at 255 because they are sent to clients as a single byte.
    const Number numbers[] = {
        {"--game-free", 1, 255, [&](int64_t v) { options_.freeSeconds = static_cast<int>(v); }},
        {"--game-bet", 1, 255, [&](int64_t v) { options_.betSeconds = static_cast<int>(v); }},
        {"--game-result", 1, 255, [&](int64_t v) { options_.resultSeconds = static_cast<int>(v); }},
        {"--game-seed", 0, 0xFFFFFFFF,
         [&](int64_t v) { options_.seed = static_cast<uint32_t>(v); }},
        {"--game-bet-limit", 1, 1000000000, [&](int64_t v) { options_.betLimit = v; }},
        {"--game-area-limit", 1, 1000000000000, [&](int64_t v) { options_.areaLimit = v; }},
        {"--game-banker-min", 0, 1000000000000, [&](int64_t v) { options_.bankerMinimum = v; }},
        {"--game-banker-rounds", 1, 1000,
         [&](int64_t v) { options_.bankerRounds = static_cast<int>(v); }},
    };
    for (const auto& n : numbers) {
        if (option == n.name) {
            int64_t v = 0;
            if (!parseNumber(value, n.lo, n.hi, v)) {
                error = option + ": a number from " + std::to_string(n.lo) + " to " +
                        std::to_string(n.hi) + " expected";
                return true;
            }
            n.set(v);
            return true;
        }
    }
    return false;
}

// The defaults in this text are written by hand and have to be changed together with those in
// GameRoomOptions.
void GameModule::printHelp(FILE* out) const {
    std::fprintf(out,
                 "Game rooms (kinds 108, 109, 110, on the room list's addresses):\n"
                 "  --game-free S, --game-bet S, --game-result S   phase lengths (default 5, 15, "
                 "10)\n"
                 "  --game-seed N          seed of the winning draws (0: random)\n"
                 "  --game-bet-limit N     largest single bet (default 1000000)\n"
                 "  --game-area-limit N    largest total on one area (default 100000000)\n"
                 "  --game-banker-min N    least gold to apply for the bank (default 1000000)\n"
                 "  --game-banker-rounds N rounds a player holds the bank (default 5)\n"
                 "  The winning index is drawn uniformly from 1 to 24; each room maps it to\n"
                 "  an area with its own game's table. Stakes stay in the player's carried\n"
                 "  gold until the round settles, and the lobby moves none of it. A player\n"
                 "  banker takes only the bets it could pay whichever area wins.\n");
    printGameOdds(out);
}

// Opens the rooms in ascending order of kind, which room() relies on for its index.
bool GameModule::start(ServerContext& ctx, std::string& error) {
    auto rooms = ctx.rooms.rooms();
    for (uint16_t kind : {uint16_t{108}, uint16_t{109}, uint16_t{110}}) {
        auto it = std::find_if(rooms.begin(), rooms.end(),
                               [&](const RoomAddress& r) { return r.kind == kind; });
        if (it == rooms.end()) {
            rooms.push_back(RoomAddress{kind, ctx.lobbyHost, 0});
            // push_back may have moved the elements, so the iterator is taken again.
            it = rooms.end() - 1;
        }
        GameRoomOptions o = options_;
        o.kind = kind;
        // Each room gets a different seed, so that rooms do not draw the same sequence: 1000
        // becomes 1108, 1109 and 1110. Zero stays zero, which makes each room pick a random one.
        o.seed = options_.seed != 0 ? options_.seed + kind : 0;
        o.roomName = "Room " + std::to_string(kind);
        auto room = std::make_unique<GameRoomService>(ctx.server, ctx.accounts, o, ctx.guard);
        const int port = ctx.server.listen(it->host, it->port, room.get(), &error);
        if (port < 0) {
            return false;
        }
        // Stores the port really opened, which matters when 0 was asked for.
        it->port = static_cast<uint16_t>(port);
        announceListening("game", it->host, port, kind);
        GameRoomService* r = room.get();
        // The listener keeps a plain pointer. Moving the unique_ptr into rooms_ does not move the
        // room itself, but the listener must not be called after this module is gone.
        ctx.trumpetListeners.push_back(
            [r](const CMD_GR_S_SendTrumpet& t) { r->broadcastTrumpet(t); });
        rooms_.push_back(std::move(room));
    }
    // Published only once every room is listening; a failure above leaves the directory as it was.
    ctx.rooms.set(rooms);
    return true;
}

GameRoomService* GameModule::room(uint16_t kind) {
    // Started in kind order 108, 109, 110.
    const size_t i = kind >= 108 ? kind - 108u : rooms_.size();
    return i < rooms_.size() ? rooms_[i].get() : nullptr;
}

}  // namespace kovi::server

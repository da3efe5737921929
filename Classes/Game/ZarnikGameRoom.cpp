/*
 * Keeps the client's copy of a betting room. Server messages are checked, folded into the member
 * state and then passed on through queued callbacks; a message that fails its checks is logged and
 * dropped. Requests go the other way, and a stake or an application enters the state only when the
 * server's message about it arrives. The handlers take no lock themselves and run with the
 * client's locks held, while the getters copy state out under m_gameRoomLock. Both win-index
 * functions must be registered before a round end or a result scene can be accepted.
 */
#include "Game/ZarnikGameRoom.h"

#include <algorithm>
#include <cassert>

#include "BackGroundLock.h"
#include "engine/Log.h"

ZarnikGameRoom* ZarnikGameRoom::gZarnikGameRoom = nullptr;

namespace {

constexpr const char* kTag = "ZarnikGameRoom";

// Areas in messages count from 1 and index the AREA_SLOTS arrays directly, whereas the area from
// the win-index mapping counts from 0.
bool validArea(uint8_t area) {
    return area >= 1 && area <= AREA_COUNT;
}

// Sums of server amounts: an overflow is broken data, never a wrapped total.
bool addChecked(int64_t a, int64_t b, int64_t& out) {
    // On overflow the builtin still writes the wrapped value to out, so a caller must not use out
    // after a false result.
    return !__builtin_add_overflow(a, b, &out);
}
bool subChecked(int64_t a, int64_t b, int64_t& out) {
    return !__builtin_sub_overflow(a, b, &out);
}

// Reads R::SIZE bytes without knowing how many there are, so the caller must have compared the
// message length with R::SIZE first.
template <typename R>
R decodeWhole(const uint8_t* body) {
    return rec::decode<R>(body, R::SIZE);
}

}  // namespace

ZarnikGameRoom* ZarnikGameRoom::getInstance() {
    if (gZarnikGameRoom == nullptr) {
        gZarnikGameRoom = new ZarnikGameRoom();
    }
    return gZarnikGameRoom;
}

ZarnikGameRoom::~ZarnikGameRoom() {
    // Results still queued for the main thread find no callback.
    *callbacks_ = Callbacks{};
}

void ZarnikGameRoom::destroyInstance() {
    delete gZarnikGameRoom;
    // Without the null, the next getInstance would return the deleted room instead of making a new
    // one. Calling destroyInstance twice is harmless, since deleting a null pointer does nothing.
    gZarnikGameRoom = nullptr;
}

// The pointer to member ties a registration to its message: what is stored under gameFree here is
// what onGameFree posts through the same member. The functions below follow the same pattern.
void ZarnikGameRoom::registSubGameFreeCallback(std::function<void(CMD_S_GameFree)> cb) {
    replace(callbacks_, &Callbacks::gameFree, std::move(cb));
}
void ZarnikGameRoom::registSubGameStartCallback(std::function<void(CMD_S_GameStart)> cb) {
    replace(callbacks_, &Callbacks::gameStart, std::move(cb));
}
void ZarnikGameRoom::registSubGameEndCallback(std::function<void(CMD_S_GameEnd)> cb) {
    replace(callbacks_, &Callbacks::gameEnd, std::move(cb));
}
void ZarnikGameRoom::registSubPlaceJettonCallback(std::function<void(CMD_S_PlaceJetton)> cb) {
    replace(callbacks_, &Callbacks::placeJetton, std::move(cb));
}
void ZarnikGameRoom::registSubUserApplyBankerCallback(std::function<void(CMD_S_ApplyBanker)> cb) {
    replace(callbacks_, &Callbacks::applyBanker, std::move(cb));
}
void ZarnikGameRoom::registSubUserCancelBankerCallback(std::function<void(CMD_S_CancelBanker)> cb) {
    replace(callbacks_, &Callbacks::cancelBanker, std::move(cb));
}
void ZarnikGameRoom::registSubUserChangeBankerCallback(std::function<void(CMD_S_ChangeBanker)> cb) {
    replace(callbacks_, &Callbacks::changeBanker, std::move(cb));
}
void ZarnikGameRoom::registSubGameRecordCallback(std::function<void(tagServerGameRecord)> cb) {
    replace(callbacks_, &Callbacks::gameRecord, std::move(cb));
}
void ZarnikGameRoom::registSubPlaceJettonFailCallback(
    std::function<void(CMD_S_PlaceJettonFail)> cb) {
    replace(callbacks_, &Callbacks::placeJettonFail, std::move(cb));
}
void ZarnikGameRoom::registSubEndAreaScoreCallback(std::function<void(CMD_S_AllJettonScore)> cb) {
    replace(callbacks_, &Callbacks::allJettonScore, std::move(cb));
}
void ZarnikGameRoom::registGameSceneStatusFreeCallback(std::function<void(CMD_S_StatusFree)> cb) {
    replace(callbacks_, &Callbacks::statusFree, std::move(cb));
}
void ZarnikGameRoom::registGameSceneStatusPlayCallback(std::function<void(CMD_S_StatusPlay)> cb) {
    replace(callbacks_, &Callbacks::statusPlay, std::move(cb));
}
void ZarnikGameRoom::registGameEnterForegroundCallback(std::function<void()> cb) {
    replace(callbacks_, &Callbacks::enterForeground, std::move(cb));
}
void ZarnikGameRoom::registGameEnterBackgroundCallback(std::function<void()> cb) {
    replace(callbacks_, &Callbacks::enterBackground, std::move(cb));
}

// The lock keeps the exchange apart from mapWinIndex, which calls the function while a message is
// being handled. The function therefore runs under that lock and must not call back into the
// room's locking getters.
void ZarnikGameRoom::registWinIndexToJettonAreaFunc(WinIndexMap fn) {
    std::lock_guard<std::mutex> lock(m_gameRoomLock);
    m_winIndexToJettonAreaFunc = std::move(fn);
}

void ZarnikGameRoom::registWinIndexToWheelPosFunc(WinIndexMap fn) {
    std::lock_guard<std::mutex> lock(m_gameRoomLock);
    m_winIndexToWheelPosFunc = std::move(fn);
}

// Sends the bet without booking it: the stake joins the totals when the server's echo reaches
// onPlaceJetton. False means that the arguments were refused here or that sendRequest reported
// failure.
bool ZarnikGameRoom::placeJetton(uint8_t jettonArea, int64_t amount) {
    // Stops a debug build at the faulty call; with asserts compiled out, the same test below
    // returns false instead.
    assert(validArea(jettonArea) && "jettonArea >= 1 && jettonArea <= AREA_COUNT");
    if (!validArea(jettonArea) || amount <= 0) {
        return false;
    }
    const auto bytes = rec::encode(CMD_C_PlaceJetton{jettonArea, amount});
    // The check reads state that the message handlers change, so it is handed to sendRequest
    // rather than evaluated here, where no lock is held.
    return sendRequest(REQ_KEEP, MDM_GF_GAME, SUB_C_PLACE_JETTON, bytes.data(), bytes.size(), [&] {
        int64_t areaTotal = 0;
        // The banker cannot bet, and bets go out only while the round is in play. The area limit
        // covers the stakes of all players: with 900 on an area and a limit of 1000, a bet of 100
        // passes and 101 does not.
        return m_player.chairId != m_bankerChair && m_gameStatus == GAME_STATUS_PLAY &&
               amount <= m_playerBetLimit &&
               addChecked(m_allJettons[jettonArea], amount, areaTotal) && areaTotal <= m_areaLimit;
    });
}

bool ZarnikGameRoom::applyBanker() {
    // False as well when the room is not connected: nothing went out then.
    return sendRequest(REQ_KEEP, MDM_GF_GAME, SUB_C_APPLY_BANKER, nullptr, 0, [&] {
        // Gold equal to the minimum is enough. The applicant list is left alone here;
        // onApplyBanker adds the entry when the server announces it.
        return m_player.score >= m_bankerMinimum && m_player.chairId != m_bankerChair;
    });
}

// Sent without a check of the room state, and the result is ignored; the entry leaves the list in
// onCancelBanker.
void ZarnikGameRoom::cancelBanker() {
    sendRequest(REQ_KEEP, MDM_GF_GAME, SUB_C_CANCEL_BANKER, nullptr, 0);
}

namespace {

// Slot 0 belongs to no area and is skipped, so the destination keeps whatever it held there.
// Callers of the getters below should read slots 1 to AREA_COUNT only.
void copyAreas(const int64_t (&from)[AREA_SLOTS], int64_t (&to)[AREA_SLOTS]) {
    for (size_t i = 1; i < AREA_SLOTS; ++i) {
        to[i] = from[i];
    }
}

}  // namespace

// Copying under the lock gives the caller the stakes of one moment, never a half-applied message.
void ZarnikGameRoom::getPlayerJettons(int64_t (&out)[AREA_SLOTS]) {
    std::lock_guard<std::mutex> lock(m_gameRoomLock);
    copyAreas(m_playerJettons, out);
}

// The player's stakes of the last round that reached its result. They outlive clearAreaBets, which
// empties only the current ones.
void ZarnikGameRoom::getPlayerLastJettons(int64_t (&out)[AREA_SLOTS]) {
    std::lock_guard<std::mutex> lock(m_gameRoomLock);
    copyAreas(m_playerLastJettons, out);
}

void ZarnikGameRoom::getAllJettons(int64_t (&out)[AREA_SLOTS]) {
    std::lock_guard<std::mutex> lock(m_gameRoomLock);
    copyAreas(m_allJettons, out);
}

void ZarnikGameRoom::getBankerApplicants(std::vector<CMD_S_ApplyBanker>& out) {
    std::lock_guard<std::mutex> lock(m_gameRoomLock);
    out = m_applicants;
}

// Compares chairs, which are unique within the list, while removeApplicant goes by nickname.
bool ZarnikGameRoom::isPlayerInBankerApplicantsList() {
    std::lock_guard<std::mutex> lock(m_gameRoomLock);
    for (const auto& a : m_applicants) {
        if (a.chairId == m_player.chairId) {
            return true;
        }
    }
    return false;
}

void ZarnikGameRoom::getGameRecords(std::vector<tagServerGameRecord>& out) {
    std::lock_guard<std::mutex> lock(m_gameRoomLock);
    out = m_gameRecords;
}

// Returns the wheel position counted from 0, not the server's win index: in the birds-and-beasts
// game, win index 4 is kept as position 1.
uint8_t ZarnikGameRoom::getWinNo() {
    std::lock_guard<std::mutex> lock(m_gameRoomLock);
    return m_winPosition;
}

int ZarnikGameRoom::getGameStatus() {
    std::lock_guard<std::mutex> lock(m_gameRoomLock);
    return m_gameStatus;
}

int ZarnikGameRoom::getLastGameStatusWhenEnterBackground() {
    std::lock_guard<std::mutex> lock(m_gameRoomLock);
    return m_lastBackgroundStatus;
}

void ZarnikGameRoom::EnterBackground() {
    std::lock_guard<std::mutex> lock(m_gameRoomLock);
    // A status of -1 means that the server has not given one yet, so there is nothing to remember
    // and no scene to notify.
    if (m_netEngine == nullptr || m_gameStatus == -1) {
        return;
    }
    // Kept apart from m_gameStatus, which later messages go on changing, so the status at the
    // moment of leaving can still be asked for after the return.
    m_lastBackgroundStatus = m_gameStatus;
    post(callbacks_, &Callbacks::enterBackground, false);
}

void ZarnikGameRoom::EnterForeground() {
    NetEngine* engine;
    {
        std::lock_guard<std::mutex> lock(m_gameRoomLock);
        // The room lock is dropped again before the transport mutex is taken. The connection
        // thread holds the transport mutex first when it dispatches, so waiting for it with the
        // room lock held could deadlock.
        engine = m_gameStatus != -1 ? m_netEngine : nullptr;
    }
    if (engine == nullptr) {
        return;
    }
    // The connection thread dispatches only under the transport mutex, so
    // holding it here puts the foreground notice on the main thread before
    // the scene that answers the repeated game option.
    engine->GetNetThreadMutex();
    // Asks the server for the scene and the history again; gameOption empties
    // the kept history first.
    CMD_GF_GameOption option;
    gameOption(option);
    {
        std::lock_guard<std::mutex> lock(m_gameRoomLock);
        post(callbacks_, &Callbacks::enterForeground, false);
    }
    engine->RelNetThreadMutex();
}

// Has to run before the server repeats its history: onGameRecords appends to the list, so the old
// rounds would otherwise stand in it twice. It takes no lock itself.
void ZarnikGameRoom::clearGameRecords() {
    m_gameRecords.clear();
}

void ZarnikGameRoom::OnEventGameMessage(uint16_t sub, const void* data, uint16_t size) {
    struct Handler {
        uint16_t sub;
        size_t size;
        void (ZarnikGameRoom::*fn)(const uint8_t*);
    };
    // Each row gives the one length its message may have. The handlers decode without looking at
    // the length, so a new row needs the SIZE of the very type its handler decodes.
    static constexpr Handler kFixed[] = {
        {SUB_S_GAME_FREE, CMD_S_GameFree::SIZE, &ZarnikGameRoom::onGameFree},
        {SUB_S_GAME_START, CMD_S_GameStart::SIZE, &ZarnikGameRoom::onGameStart},
        {SUB_S_PLACE_JETTON, CMD_S_PlaceJetton::SIZE, &ZarnikGameRoom::onPlaceJetton},
        {SUB_S_GAME_END, CMD_S_GameEnd::SIZE, &ZarnikGameRoom::onGameEnd},
        {SUB_S_APPLY_BANKER, CMD_S_ApplyBanker::SIZE, &ZarnikGameRoom::onApplyBanker},
        {SUB_S_CHANGE_BANKER, CMD_S_ChangeBanker::SIZE, &ZarnikGameRoom::onChangeBanker},
        {SUB_S_PLACE_JETTON_FAIL, CMD_S_PlaceJettonFail::SIZE, &ZarnikGameRoom::onPlaceJettonFail},
        {SUB_S_CANCEL_BANKER, CMD_S_CancelBanker::SIZE, &ZarnikGameRoom::onCancelBanker},
        {SUB_S_ALL_JETTON_SCORE, CMD_S_AllJettonScore::SIZE, &ZarnikGameRoom::onAllJettonScore},
    };
    const auto* body = static_cast<const uint8_t*>(data);
    // The history holds a varying number of records, so it has no fixed size to compare and
    // onGameRecords checks the length itself.
    if (sub == SUB_S_SEND_RECORD) {
        onGameRecords(body, size);
        return;
    }
    // A sub command found in no row leaves the loop without effect and without a log line.
    for (const auto& h : kFixed) {
        if (h.sub != sub) {
            continue;
        }
        if (size != h.size) {
            eng::logPrint(eng::LogLevel::Warn, kTag,
                          "game message %u of %u bytes refused (expected %zu)", sub, size, h.size);
            return;
        }
        (this->*h.fn)(body);
        return;
    }
}

// Empties the current stakes only; m_playerLastJettons keeps those of the finished round.
void ZarnikGameRoom::clearAreaBets() {
    for (size_t i = 1; i < AREA_SLOTS; ++i) {
        m_playerJettons[i] = 0;
        m_allJettons[i] = 0;
    }
}

void ZarnikGameRoom::onGameFree(const uint8_t* body) {
    const auto msg = decodeWhole<CMD_S_GameFree>(body);
    m_gameStatus = GAME_STATUS_FREE;
    // Opens the count for the coming round, so that its end may add the player's win to the total
    // once.
    m_roundWinCounted = false;
    clearAreaBets();
    // Whoever holds the bank is no longer waiting for it, so the entry goes. An empty name is not
    // looked up, as it could match an applicant without a name.
    if (m_bankerChair != INVALID_CHAIR && !m_bankerNickName.empty()) {
        removeApplicant(m_bankerNickName);
    }
    post(callbacks_, &Callbacks::gameFree, false, msg);
}

void ZarnikGameRoom::onGameStart(const uint8_t* body) {
    const auto start = decodeWhole<CMD_S_GameStart>(body);
    m_gameStatus = GAME_STATUS_PLAY;
    // Cleared here as well as in onGameFree, so a round whose free phase was not seen still has
    // its win counted.
    m_roundWinCounted = false;
    m_bankerChair = start.bankerChair;
    m_bankerScore = start.bankerScore;
    m_playerBetLimit = start.userMaxScore;
    post(callbacks_, &Callbacks::gameStart, false, start);
}

// Books the echo of a bet, the player's own or another's. The new sums are worked out in locals
// and stored after the last check, so a refused echo leaves both arrays as they were.
void ZarnikGameRoom::onPlaceJetton(const uint8_t* body) {
    const auto bet = decodeWhole<CMD_S_PlaceJetton>(body);
    if (!validArea(bet.jettonArea)) {
        eng::logPrint(eng::LogLevel::Warn, kTag, "bet on area %u refused", bet.jettonArea);
        return;
    }
    if (bet.jettonScore <= 0) {
        eng::logPrint(eng::LogLevel::Warn, kTag, "bet of %lld on area %u refused",
                      static_cast<long long>(bet.jettonScore), bet.jettonArea);
        return;
    }
    const bool own = bet.chairId == m_player.chairId;
    int64_t all = 0;
    int64_t mine = m_playerJettons[bet.jettonArea];
    // The short circuit leaves mine unchanged for another player's bet, so the later write to
    // m_playerJettons puts back the value already there.
    if (!addChecked(m_allJettons[bet.jettonArea], bet.jettonScore, all) ||
        (own && !addChecked(mine, bet.jettonScore, mine))) {
        eng::logPrint(eng::LogLevel::Warn, kTag, "bet of %lld on area %u overflows, refused",
                      static_cast<long long>(bet.jettonScore), bet.jettonArea);
        return;
    }
    // The player's stakes come out of the gold carried, and no server takes
    // more: such an echo would show the gold left below zero.
    if (own && stakesWith(bet.jettonArea, mine) > m_player.score) {
        eng::logPrint(eng::LogLevel::Warn, kTag,
                      "own bet of %lld on area %u refused: more than the gold carried",
                      static_cast<long long>(bet.jettonScore), bet.jettonArea);
        return;
    }
    m_allJettons[bet.jettonArea] = all;
    m_playerJettons[bet.jettonArea] = mine;
    post(callbacks_, &Callbacks::placeJetton, false, bet);
}

// Sums the player's stakes as if the given area held stakeOnArea. With 60 on area 1, 30 on area 2
// and 100 gold, an echo of 10 on area 2 gives 60 + 40 = 100 and is accepted; 11 gives 101 and is
// refused.
int64_t ZarnikGameRoom::stakesWith(uint8_t area, int64_t stakeOnArea) const {
    int64_t total = 0;
    for (size_t i = 1; i < AREA_SLOTS; ++i) {
        if (!addChecked(total, i == area ? stakeOnArea : m_playerJettons[i], total)) {
            // The largest value stands for a sum that does not fit, so the caller's comparison
            // with the gold carried comes out as too much.
            return INT64_MAX;
        }
    }
    return total;
}

// Turns a win index into a position and an area, and returns true only if both can be used. The
// out values may be filled in even when the result is false, so callers must look at the result
// first.
bool ZarnikGameRoom::mapWinIndex(uint8_t winIndex, const char* what, WinMapping& out) const {
    // Index 0 names no winner; which others a game can show is its mapping's
    // to say (-1 for none).
    if (winIndex == 0) {
        eng::logPrint(eng::LogLevel::Warn, kTag, "%s with win index %u refused", what, winIndex);
        return false;
    }
    if (!m_winIndexToWheelPosFunc || !m_winIndexToJettonAreaFunc) {
        eng::logPrint(eng::LogLevel::Error, kTag, "%s refused: no win-index mapping registered",
                      what);
        return false;
    }
    out.wheelPos = m_winIndexToWheelPosFunc(winIndex);
    out.area = m_winIndexToJettonAreaFunc(winIndex);
    // The area later indexes the flags of a record, and the position must stay below
    // kNoWinPosition, which is set apart from real positions. Index 25 shows the difference
    // between games: birds and beasts maps it to -1 and is refused, while the car emblems wrap it
    // to area 0, position 0.
    if (out.area < 0 || out.area >= AREA_COUNT || out.wheelPos < 0 ||
        out.wheelPos >= kNoWinPosition) {
        eng::logPrint(eng::LogLevel::Warn, kTag,
                      "%s refused: win index %u maps to area %d, position %d", what, winIndex,
                      out.area, out.wheelPos);
        return false;
    }
    return true;
}

// Keeps the list at no more than kMaxGameRecords, oldest first: a full list loses its front entry
// before the new one is added.
void ZarnikGameRoom::pushRecord(const tagServerGameRecord& record) {
    if (m_gameRecords.size() >= kMaxGameRecords) {
        m_gameRecords.erase(m_gameRecords.begin());
    }
    m_gameRecords.push_back(record);
}

// Settles the round. The mapping and the sums are checked before the first member is written, so a
// refused round end changes nothing, the game status included.
void ZarnikGameRoom::onGameEnd(const uint8_t* body) {
    const auto end = decodeWhole<CMD_S_GameEnd>(body);
    WinMapping map;
    if (!mapWinIndex(end.winIndex, "round end", map)) {
        return;
    }
    int64_t bankerScore = 0;
    int64_t totalWin = m_playerTotalWin;
    // A loss arrives as a negative win: 500 banker gold with a win of -200 becomes 300. If a
    // result scene has already counted this round, the player's total stays as it is.
    if (!addChecked(m_bankerScore, end.bankerWin, bankerScore) ||
        (!m_roundWinCounted && !addChecked(m_playerTotalWin, end.playerWin, totalWin))) {
        eng::logPrint(eng::LogLevel::Warn, kTag, "round end refused: its amounts overflow");
        return;
    }
    m_winPosition = static_cast<uint8_t>(map.wheelPos);
    tagServerGameRecord record;
    // The area counts from 0 here and marks the winner in a new record, so rounds seen live join
    // the same list as the history the server sends.
    record.flags[map.area] = kRecordWinMark;
    pushRecord(record);
    m_bankerScore = bankerScore;
    m_bankerWin = end.bankerWin;
    m_bankerTotalWin = end.bankerTotalWin;
    m_bankerTime = end.bankerTime;
    m_playerWin = end.playerWin;
    m_playerTotalWin = totalWin;
    m_roundWinCounted = true;
    m_playerReturn = end.playerReturn;
    // From here on a scene message is read as the scene of a finished round, because
    // OnEventSceneMessage and onStatusPlay go by this status.
    m_gameStatus = GS_GAME_END;
    // Saved now because the next onGameFree sets the current stakes to zero.
    copyAreas(m_playerJettons, m_playerLastJettons);
    post(callbacks_, &Callbacks::gameEnd, false, end);
}

void ZarnikGameRoom::onApplyBanker(const uint8_t* body) {
    const auto apply = decodeWhole<CMD_S_ApplyBanker>(body);
    // The sitting banker is not listed as an applicant. While there is no banker, every
    // application gets past this test.
    if (m_bankerChair == INVALID_CHAIR || m_bankerChair != apply.chairId) {
        // One entry per chair: a repeated application replaces the old one.
        auto same =
            std::find_if(m_applicants.begin(), m_applicants.end(),
                         [&](const CMD_S_ApplyBanker& a) { return a.chairId == apply.chairId; });
        if (same != m_applicants.end()) {
            *same = apply;
        } else if (m_applicants.size() < kMaxApplicants) {
            m_applicants.push_back(apply);
        } else {
            eng::logPrint(eng::LogLevel::Error, "Kovi.C",
                          "banker application of chair %u refused: %zu applicants already",
                          unsigned{apply.chairId}, m_applicants.size());
        }
    }
    // Posted even when the list did not change, so the callback must not assume that an entry was
    // added; getBankerApplicants gives the actual list.
    post(callbacks_, &Callbacks::applyBanker, false, apply);
}

void ZarnikGameRoom::onChangeBanker(const uint8_t* body) {
    const auto change = decodeWhole<CMD_S_ChangeBanker>(body);
    m_bankerChair = change.bankerChair;
    m_bankerScore = change.bankerScore;
    m_bankerNickName = change.nickName;
    m_bankerFaceId = change.faceId;
    // These figures belong to one banker's time in the chair, so a new banker starts them at zero.
    m_bankerTime = 0;
    m_bankerTotalWin = 0;
    m_bankerWin = 0;
    if (change.bankerChair == SYSTEM_BANKER_CHAIR) {
        // Only switches the flag on: a change to another chair leaves it as it was, and a scene
        // message sets it afresh from its own sysBanker field.
        m_sysBanker = true;
    }
    if (change.bankerChair != INVALID_CHAIR && !m_bankerNickName.empty()) {
        removeApplicant(m_bankerNickName);
    }
    post(callbacks_, &Callbacks::changeBanker, false, change);
}

void ZarnikGameRoom::onGameRecords(const uint8_t* body, size_t size) {
    // Only whole records are accepted, so the loop below cannot read past the end. An empty
    // message passes and adds nothing.
    if (size % tagServerGameRecord::SIZE != 0) {
        eng::logPrint(eng::LogLevel::Warn, kTag, "history of %zu bytes refused", size);
        return;
    }
    wire::Reader in(body, size);
    for (size_t at = 0; at < size; at += tagServerGameRecord::SIZE) {
        tagServerGameRecord record;
        rec::get(in, at, record);
        // Records are appended in the order they arrive, so the last one in the message counts as
        // the newest, and each gets its own callback.
        pushRecord(record);
        post(callbacks_, &Callbacks::gameRecord, false, record);
    }
}

void ZarnikGameRoom::onPlaceJettonFail(const uint8_t* body) {
    const auto fail = decodeWhole<CMD_S_PlaceJettonFail>(body);
    if (!validArea(fail.jettonArea)) {
        eng::logPrint(eng::LogLevel::Warn, kTag, "refused bet on area %u ignored", fail.jettonArea);
        return;
    }
    // A refusal takes back what an echo added, which was never less than 1.
    if (fail.jettonScore <= 0) {
        eng::logPrint(eng::LogLevel::Warn, kTag, "refused bet of %lld on area %u ignored",
                      static_cast<long long>(fail.jettonScore), fail.jettonArea);
        return;
    }
    // Our own refused bets never reached the totals; other players' did.
    if (fail.chairId != m_player.chairId) {
        int64_t all = 0;
        // The reverse of the addition in onPlaceJetton: 500 on the area less a refused 200 leaves
        // 300. The result is stored only if the subtraction did not overflow.
        if (!subChecked(m_allJettons[fail.jettonArea], fail.jettonScore, all)) {
            eng::logPrint(eng::LogLevel::Warn, kTag, "refused bet overflows, ignored");
            return;
        }
        m_allJettons[fail.jettonArea] = all;
    }
    post(callbacks_, &Callbacks::placeJettonFail, false, fail);
}

void ZarnikGameRoom::onCancelBanker(const uint8_t* body) {
    const auto cancel = decodeWhole<CMD_S_CancelBanker>(body);
    // The applicant is found by nickname. An empty one is not looked up, yet the callback below is
    // still posted.
    if (!cancel.nickName.empty()) {
        removeApplicant(cancel.nickName);
    }
    post(callbacks_, &Callbacks::cancelBanker, false, cancel);
}

void ZarnikGameRoom::onAllJettonScore(const uint8_t* body) {
    const auto all = decodeWhole<CMD_S_AllJettonScore>(body);
    // Replaces the totals outright instead of adding to them, slot 0 included; the player's own
    // stakes are not touched.
    for (size_t i = 0; i < AREA_SLOTS; ++i) {
        m_allJettons[i] = all.areaScore[i];
    }
    post(callbacks_, &Callbacks::allJettonScore, false, all);
}

// Removes the first entry with this nickname and does nothing if there is none.
void ZarnikGameRoom::removeApplicant(const UINT16_STRING<32>& nickName) {
    for (auto it = m_applicants.begin(); it != m_applicants.end(); ++it) {
        if (it->nickName == nickName) {
            m_applicants.erase(it);
            // The loop has to end here, because erase has made the iterator invalid.
            return;
        }
    }
}

void ZarnikGameRoom::OnEventSceneMessage(const void* data, uint16_t size) {
    // Emptied before the scene is looked at, so even a refused scene leaves no applicants. Later
    // messages fill the list again through onApplyBanker.
    m_applicants.clear();
    const auto* body = static_cast<const uint8_t*>(data);
    // The layout of the body is chosen by the status already held, so a status must have been set
    // before the scene arrives. Play and result share one layout.
    switch (m_gameStatus) {
        case GAME_STATUS_FREE:
            onStatusFree(body, size);
            break;
        case GAME_STATUS_PLAY:
        case GS_GAME_END:
            onStatusPlay(body, size);
            break;
        default:
            eng::logPrint(eng::LogLevel::Warn, kTag, "scene before any game status refused");
            break;
    }
}

void ZarnikGameRoom::onStatusFree(const uint8_t* body, size_t size) {
    if (size != CMD_S_StatusFree::SIZE) {
        eng::logPrint(eng::LogLevel::Warn, kTag, "free scene of %zu bytes refused", size);
        return;
    }
    const auto scene = decodeWhole<CMD_S_StatusFree>(body);
    if (scene.mark != kSceneMark) {
        eng::logPrint(eng::LogLevel::Warn, kTag, "free scene without its mark refused");
        return;
    }
    // A free scene carries no stakes, so any left from a round whose end was not seen are dropped
    // here.
    clearAreaBets();
    m_bankerChair = scene.bankerChair;
    m_bankerScore = scene.bankerScore;
    m_bankerTime = scene.bankerTime;
    m_bankerTotalWin = scene.bankerTotalWin;
    m_sysBanker = scene.sysBanker != 0;
    m_bankerNickName = scene.bankerNickName;
    m_bankerFaceId = scene.bankerFaceId;
    m_bankerWin = 0;
    m_playerWin = 0;
    m_playerReturn = 0;
    m_roundWinCounted = false;
    // The first scene starts the running total at zero. Later free scenes, such as the one after a
    // return from the background, keep what the player has won so far.
    if (!m_totalWinStarted) {
        m_playerTotalWin = 0;
        m_totalWinStarted = true;
    }
    m_playerBetLimit = scene.userMaxScore;
    m_bankerMinimum = scene.applyBankerCondition;
    m_areaLimit = scene.areaLimitScore;
    post(callbacks_, &Callbacks::statusFree, false, scene);
}

// Restores a round in play or at its result. Everything that can fail is checked first, and the
// members are written only from the bet limit onward, so a refused scene leaves them unchanged.
void ZarnikGameRoom::onStatusPlay(const uint8_t* body, size_t size) {
    if (size != CMD_S_StatusPlay::SIZE) {
        eng::logPrint(eng::LogLevel::Warn, kTag, "play scene of %zu bytes refused", size);
        return;
    }
    const auto scene = decodeWhole<CMD_S_StatusPlay>(body);
    if (scene.mark != kSceneMark ||
        (scene.gameStatus != GAME_STATUS_PLAY && scene.gameStatus != GS_GAME_END)) {
        eng::logPrint(eng::LogLevel::Warn, kTag, "play scene refused (mark %u, status %u)",
                      scene.mark, scene.gameStatus);
        return;
    }
    // Taken from the status held before this scene, not from scene.gameStatus, which is stored
    // only at the end.
    const bool result = m_gameStatus == GS_GAME_END;
    WinMapping map;
    if (result && !mapWinIndex(scene.winIndex, "result scene", map)) {
        return;
    }
    int64_t bankerScore = scene.bankerScore;
    // A result scene gives the banker's gold from before the round's win, which is added here as
    // in onGameEnd: 1000 with a win of -300 is kept as 700.
    if (result && !addChecked(scene.bankerScore, scene.bankerWin, bankerScore)) {
        eng::logPrint(eng::LogLevel::Warn, kTag, "result scene refused: banker gold overflows");
        return;
    }
    // A round's win is counted once: a result scene after the round end that
    // already counted it (a return from the background) adds nothing, and a
    // betting scene has no win of its round yet.
    int64_t totalWin = m_playerTotalWin;
    bool counted = m_roundWinCounted;
    // The first scene takes its own win as the start of the total. After that, with a total of 50,
    // a result scene with a win of 20 makes 70 if the round is not yet counted, and leaves the
    // total alone if it is.
    if (!m_totalWinStarted) {
        totalWin = scene.playerWin;
        counted = result;
    } else if (result && !m_roundWinCounted) {
        if (!addChecked(m_playerTotalWin, scene.playerWin, totalWin)) {
            eng::logPrint(eng::LogLevel::Warn, kTag, "result scene refused: total win overflows");
            return;
        }
        counted = true;
    }
    m_playerBetLimit = scene.userMaxScore;
    m_bankerMinimum = scene.applyBankerCondition;
    m_areaLimit = scene.areaLimitScore;
    m_bankerChair = scene.bankerChair;
    m_bankerScore = bankerScore;
    m_bankerTime = scene.bankerTime;
    m_bankerTotalWin = scene.bankerTotalWin;
    m_bankerWin = scene.bankerWin;
    m_sysBanker = scene.sysBanker != 0;
    m_bankerNickName = scene.bankerNickName;
    m_bankerFaceId = scene.bankerFaceId;
    m_playerWin = scene.playerWin;
    m_playerReturn = scene.playerReturn;
    m_playerTotalWin = totalWin;
    m_totalWinStarted = true;
    m_roundWinCounted = counted;
    for (size_t i = 0; i < AREA_SLOTS; ++i) {
        m_playerJettons[i] = scene.userJettonScore[i];
        m_allJettons[i] = scene.allJettonScore[i];
    }
    if (result) {
        copyAreas(m_playerJettons, m_playerLastJettons);
        // The mapping was filled in only for a result, so in a betting scene the earlier winning
        // position stays.
        m_winPosition = static_cast<uint8_t>(map.wheelPos);
    }
    m_roomName.copyFrom(scene.roomName);
    m_gameStatus = scene.gameStatus;
    post(callbacks_, &Callbacks::statusPlay, false, scene);
}

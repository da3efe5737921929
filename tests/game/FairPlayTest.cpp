// Gold is neither made nor lost in the game rooms: the lobby and the three
// rooms wired as kovi-server wires them, players speaking the protocol by
// hand over loopback, and the rounds moved on by a manual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "AccountStore.h"
#include "GameRules.h"
#include "GameServer.h"
#include "LobbyServer.h"
#include "Modules.h"
#include "Protocol/BettingRecords.h"
#include "Protocol/GameRoomRecords.h"
#include "Protocol/LobbyRecords.h"
#include "RawClient.h"
#include "ServerCore.h"
#include "engine/Clock.h"

namespace {

using kovi::server::Account;
using kovi::server::AccountStore;
using testsupport::RawClient;
using Packet = PacketStream::Packet;

constexpr uint16_t kKinds[] = {108, 109, 110};
constexpr int64_t kStartGold = 400000;
constexpr int64_t kBankerMinimum = 200000;
constexpr const char* kStaked = "Gold staked in a round stays until it ends.";

template <typename R>
std::vector<uint8_t> bytesOf(const R& record) {
    const auto b = rec::encode(record);
    return {b.begin(), b.end()};
}

template <typename R>
R decoded(const Packet& p) {
    return rec::decode<R>(p.body.data(), p.body.size());
}

// A lobby answer: its sub command and the text at `offset`.
struct Answer {
    uint16_t sub = 0;
    std::string text;
};

std::string textAt(const Packet& p, size_t offset) {
    std::u16string units;
    for (size_t i = offset; i + 1 < p.body.size(); i += 2) {
        const char16_t u = static_cast<char16_t>(p.body[i] | p.body[i + 1] << 8);
        if (u == 0) {
            break;
        }
        units.push_back(u);
    }
    return kovi::utf16ToUtf8(reinterpret_cast<const uint16_t*>(units.data()), units.size());
}

// A player in one room: its connection and chair.
struct Seat {
    uint16_t kind = 0;
    uint32_t userId = 0;
    uint16_t chair = INVALID_CHAIR;
    std::unique_ptr<RawClient> conn;
};

// What one round of one room was, as its players were told.
struct Round {
    bool systemBanker = true;
    int64_t stakes[AREA_SLOTS] = {};
    std::optional<CMD_S_GameEnd> end;
};

class FairPlay : public ::testing::Test {
protected:
    void SetUp() override {
        rooms_.set({{108, "127.0.0.1", 0}, {109, "127.0.0.1", 0}, {110, "127.0.0.1", 0}});
        ctx_.emplace(kovi::server::ServerContext{server_, accounts_, rooms_});
        ctx_->lobbyPort = 0;
        std::string error;
        const std::pair<const char*, const char*> options[] = {
            {"--game-free", "1"},
            {"--game-bet", "1"},
            {"--game-result", "1"},
            {"--game-seed", "77"},
            {"--game-bet-limit", "100000"},
            {"--game-area-limit", "1000000"},
            {"--game-banker-min", "200000"},
            {"--game-banker-rounds", "2"},
        };
        for (const auto& [option, value] : options) {
            ASSERT_TRUE(game_.parseOption(option, value, error)) << option;
            ASSERT_TRUE(error.empty()) << error;
        }
        ASSERT_TRUE(lobby_.start(*ctx_, error)) << error;
        ASSERT_TRUE(game_.start(*ctx_, error)) << error;
        lobby_.service()->setToday([this] { return today_.load(); });
        server_.start();
    }
    void TearDown() override { server_.stop(); }

    uint16_t roomPort(uint16_t kind) const {
        for (const auto& r : rooms_.rooms()) {
            if (r.kind == kind) {
                return r.port;
            }
        }
        return 0;
    }

    // A visitor with a password of its own and `gold` carried.
    Account player(const std::string& machine, int64_t gold) {
        const std::string digest = passwordDigest("pw-" + machine).toUtf8();
        const Account a = accounts_.findOrCreateVisitor(machine, machine, digest);
        accounts_.update(a.userId, [&](Account& x) {
            x.gold = gold;
            return true;
        });
        return *accounts_.findByUserId(a.userId);
    }

    void seat(const Account& a, uint16_t kind) {
        Seat s;
        s.kind = kind;
        s.userId = a.userId;
        s.conn = std::make_unique<RawClient>(roomPort(kind));
        ASSERT_TRUE(s.conn->connected());
        s.conn->validate();
        CMD_GR_LogonMobile req;
        req.gameKind = kind;
        req.userId = a.userId;
        req.password = UINT16_STRING<33>::fromUtf8(a.password);
        s.conn->packet(MDM_GR_LOGON, SUB_GR_LOGON_MOBILE, bytesOf(req));
        ASSERT_TRUE(s.conn->readUntil([&](const Packet& p) {
            if (p.mainCmd == MDM_GR_USER && p.subCmd == SUB_GR_USER_STATUS) {
                s.chair = decoded<CMD_GR_UserStatus>(p).chairId;
                return true;
            }
            return false;
        }));
        seats_.push_back(std::move(s));
    }

    // One lobby request on a connection of its own, as the client sends them.
    Answer lobbyCall(uint16_t sub, const std::vector<uint8_t>& body) {
        RawClient c(ctx_->lobbyPort);
        c.validate();
        c.packet(MDM_GP_USER_SERVICE, sub, body);
        Answer a;
        c.readUntil([&](const Packet& p) {
            if (p.mainCmd != MDM_GP_USER_SERVICE) {
                return false;
            }
            a.sub = p.subCmd;
            a.text = textAt(p, p.subCmd == SUB_GP_USER_INSURE_SUCCESS
                                   ? CMD_GP_UserInsureSuccess::TEXT_OFFSET
                                   : CMD_GP_OperateResult::TEXT_OFFSET);
            return true;
        });
        return a;
    }
    Answer deposit(const Account& a, int64_t amount) {
        CMD_GP_UserSaveScore r;
        r.userId = a.userId;
        r.score = amount;
        return lobbyCall(SUB_GP_USER_SAVE_SCORE, bytesOf(r));
    }
    Answer withdraw(const Account& a, int64_t amount) {
        CMD_GP_UserTakeScore r;
        r.userId = a.userId;
        r.score = amount;
        r.bankPassword = UINT16_STRING<33>::fromUtf8(a.bankPassword);
        return lobbyCall(SUB_GP_USER_TAKE_SCORE, bytesOf(r));
    }
    Answer gift(const Account& from, const Account& to, int64_t amount) {
        CMD_GP_UserTransferScore r;
        r.userId = from.userId;
        r.score = amount;
        r.bankPassword = UINT16_STRING<33>::fromUtf8(from.bankPassword);
        r.gameId = Name16::fromUtf8(std::to_string(to.gameId));
        return lobbyCall(SUB_GP_USER_TRANSFER_SCORE, bytesOf(r));
    }
    // The purses the lobby reports (stakes are not taken out of them).
    std::pair<int64_t, int64_t> bankQuery(const Account& a) {
        RawClient c(ctx_->lobbyPort);
        c.validate();
        CMD_GP_QueryInsureInfo r;
        r.userId = a.userId;
        r.bankPassword = UINT16_STRING<33>::fromUtf8(a.bankPassword);
        c.packet(MDM_GP_USER_SERVICE, SUB_GP_QUERY_INSURE_INFO, bytesOf(r));
        std::pair<int64_t, int64_t> purses{-1, -1};
        c.readUntil([&](const Packet& p) {
            if (p.mainCmd == MDM_GP_USER_SERVICE && p.subCmd == SUB_GP_USER_INSURE_INFO) {
                const auto info = decoded<CMD_GP_UserInsureInfo>(p);
                purses = {info.gold, info.bankGold};
                return true;
            }
            return p.mainCmd == MDM_GP_USER_SERVICE;
        });
        return purses;
    }

    // Sends a bet and waits for its own echo (true) or its refusal (false).
    bool bet(Seat& s, uint8_t area, int64_t amount) {
        s.conn->packet(MDM_GF_GAME, SUB_C_PLACE_JETTON, bytesOf(CMD_C_PlaceJetton{area, amount}));
        bool accepted = false;
        EXPECT_TRUE(s.conn->readUntil([&](const Packet& p) {
            if (p.mainCmd != MDM_GF_GAME) {
                return false;
            }
            if (p.subCmd == SUB_S_PLACE_JETTON_FAIL) {
                return true;
            }
            if (p.subCmd == SUB_S_PLACE_JETTON &&
                decoded<CMD_S_PlaceJetton>(p).chairId == s.chair) {
                accepted = true;
                return true;
            }
            return false;
        }));
        if (accepted) {
            rounds_[s.kind].stakes[area] += amount;
        }
        return accepted;
    }

    // Moves every room into its next phase and waits until each seat has
    // been told (`sub`), noting what a round's start and end say.
    void step(uint16_t sub) {
        clock_.advance(std::chrono::seconds(1));
        for (Seat& s : seats_) {
            ASSERT_TRUE(s.conn->readUntil([&](const Packet& p) {
                if (p.mainCmd != MDM_GF_GAME || p.subCmd != sub) {
                    return false;
                }
                Round& r = rounds_[s.kind];
                if (sub == SUB_S_GAME_START) {
                    r = Round{};
                    r.systemBanker = decoded<CMD_S_GameStart>(p).bankerChair == SYSTEM_BANKER_CHAIR;
                } else if (sub == SUB_S_GAME_END) {
                    r.end = decoded<CMD_S_GameEnd>(p);
                }
                return true;
            })) << "room "
                << s.kind << " sub " << sub;
        }
    }

    // What the banker of a room wins (negative: pays) on its stakes and win.
    static int64_t bankerResult(uint16_t kind, const Round& r) {
        const auto* rules = kovi::server::gameRulesOf(kind);
        const int area = rules->areaOf(r.end->winIndex);
        int64_t result = 0;
        for (int a = 1; a <= AREA_COUNT; ++a) {
            result += a == area ? -r.stakes[a] * rules->odds[a] : r.stakes[a];
        }
        return result;
    }

    int64_t total(const std::vector<Account>& who) const {
        int64_t sum = 0;
        for (const auto& a : who) {
            const auto now = accounts_.findByUserId(a.userId);
            sum += now->gold + now->bankGold;
        }
        return sum;
    }

    eng::ManualClock clock_{std::chrono::hours(1)};
    eng::ScopedClock scoped_{clock_};
    std::atomic<int64_t> today_{20000};
    AccountStore accounts_;
    kovi::server::RoomDirectory rooms_;
    kovi::server::LobbyModule lobby_;
    kovi::server::GameModule game_;
    std::optional<kovi::server::ServerContext> ctx_;
    std::vector<Seat> seats_;
    std::map<uint16_t, Round> rounds_;
    // Declared last so that its loop stops before the rest goes.
    kovi::server::Server server_;
};

TEST_F(FairPlay, AStakeStaysInTheAccountUntilItsRoundEnds) {
    const Account a = player("staker", 1000);
    seat(a, 108);
    step(SUB_S_GAME_START);
    ASSERT_TRUE(bet(seats_[0], 1, 600));
    ASSERT_TRUE(bet(seats_[0], 2, 300));

    // Carried gold still shows in full, but only the unstaked part can leave.
    EXPECT_EQ(bankQuery(a), std::make_pair(int64_t{1000}, int64_t{0}));
    const Answer refused = deposit(a, 1000);
    EXPECT_EQ(refused.sub, SUB_GP_USER_INSURE_FAILURE);
    EXPECT_EQ(refused.text, kStaked);
    EXPECT_EQ(deposit(a, 101).text, kStaked);
    EXPECT_EQ(deposit(a, 100).sub, SUB_GP_USER_INSURE_SUCCESS);
    EXPECT_FALSE(bet(seats_[0], 3, 1));  // nothing left to stake either

    step(SUB_S_GAME_END);
    const Round& r = rounds_[108];
    EXPECT_EQ(accounts_.gold(a.userId), 900 - bankerResult(108, r));
    EXPECT_EQ(r.end->playerWin, -bankerResult(108, r));
    EXPECT_EQ(accounts_.held(a.userId), 0);
}

TEST_F(FairPlay, APlayerBankerTakesOnlyTheBetsItCanPay) {
    const Account banker = player("banker", kBankerMinimum);
    const Account bettor = player("bettor", 1000000);
    seat(banker, 108);
    seat(bettor, 108);
    seats_[0].conn->packet(MDM_GF_GAME, SUB_C_APPLY_BANKER, {});
    ASSERT_TRUE(seats_[1].conn->readUntil([](const Packet& p) {
        return p.mainCmd == MDM_GF_GAME && p.subCmd == SUB_S_CHANGE_BANKER;
    }));
    step(SUB_S_GAME_START);
    ASSERT_FALSE(rounds_[108].systemBanker);

    // Area 1 pays 40 times: 5000 on it is all the banker's gold.
    Seat& s = seats_[1];
    EXPECT_TRUE(bet(s, 1, 5000));
    EXPECT_FALSE(bet(s, 1, 1));
    // Stakes on another area pay for more on area 1.
    EXPECT_TRUE(bet(s, 5, 1000));
    EXPECT_TRUE(bet(s, 5, 40000));  // area 5 pays 5 times: 200000 worst case
    EXPECT_FALSE(bet(s, 5, 1));
    EXPECT_TRUE(bet(s, 2, 5000));  // the worst case is now area 5: 205000 less 10000
    // What the worst case needs stays in the banker's account.
    EXPECT_EQ(deposit(banker, 5001).text, kStaked);

    const int64_t before = *accounts_.gold(banker.userId) + *accounts_.gold(bettor.userId);
    step(SUB_S_GAME_END);
    const Round& r = rounds_[108];
    EXPECT_EQ(r.end->bankerWin, bankerResult(108, r));
    EXPECT_EQ(accounts_.gold(banker.userId), kBankerMinimum + bankerResult(108, r));
    EXPECT_EQ(*accounts_.gold(banker.userId) + *accounts_.gold(bettor.userId), before);
    EXPECT_EQ(accounts_.held(banker.userId), 0);
}

// Random rounds in all three rooms, bets, deposits, withdrawals, gifts and
// banker changes: the players' gold and bank together change only by what
// the system banker wins or pays and the rewards the lobby grants.
TEST_F(FairPlay, AllGoldIsAccountedForOverRandomRounds) {
    std::mt19937 rng(4242);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<Account> players;
    for (int i = 0; i < 6; ++i) {
        players.push_back(player("fair-" + std::to_string(i), kStartGold));
        // Two rooms each, so stakes and a bank are held across rooms.
        seat(players.back(), kKinds[i % 3]);
        seat(players.back(), kKinds[(i + 1) % 3]);
    }
    auto randomPlayer = [&]() -> const Account& { return players[pick(0, 5)]; };
    auto purses = [&](const Account& a) { return *accounts_.findByUserId(a.userId); };

    int64_t granted = 0;  // check-ins and relief, less the prizes taken
    int grants = 0, prizes = 0;
    auto reward = [&](const std::vector<uint8_t>& body, uint16_t sub) {
        const int64_t before = total(players);
        lobbyCall(sub, body);
        const int64_t change = total(players) - before;
        granted += change;
        grants += change > 0;
        prizes += change < 0;
    };
    int stakedRefusals = 0, playerBankerRounds = 0, refusedBets = 0, acceptedBets = 0;
    // Lobby moves at any time; deposits reach for everything carried.
    auto lobbyMoves = [&] {
        for (int n = 0; n < 4; ++n) {
            const Account& a = randomPlayer();
            const Account now = purses(a);
            switch (pick(0, 2)) {
                case 0:
                    if (now.gold > 0) {
                        stakedRefusals +=
                            deposit(a, pick(1, 2) == 1 ? now.gold : now.gold / 2 + 1).text ==
                            kStaked;
                    }
                    break;
                case 1:
                    if (now.bankGold > 0) {
                        withdraw(
                            a, pick(1, static_cast<int>(std::min<int64_t>(now.bankGold, 1 << 30))));
                    }
                    break;
                default:
                    if (now.bankGold > 0) {
                        const Account& to = randomPlayer();
                        gift(a, to, std::min<int64_t>(now.bankGold, pick(1, 50000)));
                    }
            }
        }
    };

    int64_t start = total(players);
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Free: banker changes, rewards, lobby moves.
        for (Seat& s : seats_) {
            const int p = pick(0, 9);
            if (p < 2) {
                s.conn->packet(MDM_GF_GAME, SUB_C_APPLY_BANKER, {});
            } else if (p == 2) {
                s.conn->packet(MDM_GF_GAME, SUB_C_CANCEL_BANKER, {});
            }
        }
        ++today_;
        for (const Account& a : players) {
            CMD_GP_WriteCheckIn checkIn;
            checkIn.userId = a.userId;
            checkIn.password = UINT16_STRING<33>::fromUtf8(a.password);
            reward(bytesOf(checkIn), SUB_GP_WRITE_CHECK_IN);
            CMD_GP_TakeGold relief;
            relief.userId = a.userId;
            relief.password = checkIn.password;
            reward(bytesOf(relief), SUB_GP_TAKE_GOLD);
            if (purses(a).bankGold >= kovi::server::LobbyService::kPrizes[0].cost) {
                CMD_GP_ExchangeShop prize;
                prize.awardId = 1;
                prize.userId = a.userId;
                prize.password = checkIn.password;
                reward(bytesOf(prize), SUB_GP_EXCHANG_SHOP);
            }
        }
        lobbyMoves();

        step(SUB_S_GAME_START);
        // Betting: bets of every size, lobby moves between them.
        for (int n = 0; n < 30; ++n) {
            Seat& s = seats_[static_cast<size_t>(pick(0, static_cast<int>(seats_.size()) - 1))];
            const int64_t amounts[] = {100, 1000, 5000, 20000, 100000};
            const bool ok = bet(s, static_cast<uint8_t>(pick(1, AREA_COUNT)), amounts[pick(0, 4)]);
            (ok ? acceptedBets : refusedBets) += 1;
            if (n % 10 == 0) {
                lobbyMoves();
            }
        }

        const int64_t before = total(players);
        step(SUB_S_GAME_END);
        int64_t systemWon = 0;
        for (uint16_t kind : kKinds) {
            const Round& r = rounds_[kind];
            ASSERT_TRUE(r.end) << kind;
            // Every stake settled in full, whoever holds the bank.
            EXPECT_EQ(r.end->bankerWin, bankerResult(kind, r)) << kind;
            if (r.systemBanker) {
                systemWon += r.end->bankerWin;
            } else {
                ++playerBankerRounds;
            }
        }
        EXPECT_EQ(total(players), before - systemWon);
        start -= systemWon;
        step(SUB_S_GAME_FREE);
        for (const Account& a : players) {
            EXPECT_EQ(accounts_.held(a.userId), 0);
            EXPECT_GE(purses(a).gold, 0);
        }
    }
    EXPECT_EQ(total(players), start + granted);
    // The run went where it had to.
    EXPECT_GT(stakedRefusals, 0);
    EXPECT_GT(playerBankerRounds, 0);
    EXPECT_GT(acceptedBets, 0);
    EXPECT_GT(refusedBets, 0);
    EXPECT_GT(grants, 0);
    EXPECT_GT(prizes, 0);
}

}  // namespace

#pragma once
// The game-room side of kovi-server: one betting room per game kind (108,
// 109, 110). It checks the mobile logon against the shared accounts, seats
// the player, answers the game option with status, scene and history, and
// runs rounds in a loop (free, betting, result) with the system banker unless
// a player holds the bank. Bets are settled with the fixed odds of the room's
// game, on the area its own mapping gives the winning index (GameRules).
// A stake is held in the accounts from bet to settlement, and so is what a
// player banker would lose on the worst area: a bet it could not cover is
// refused, and neither can be moved out by the lobby while the round runs.
// Everything runs on the server loop's thread; phases follow eng::clock(), so
// tests can drive them with a manual clock.
#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "AccountStore.h"
#include "GameRules.h"
#include "LogonGuard.h"
#include "Modules.h"
#include "Protocol/BettingRecords.h"
#include "Protocol/GameRoomRecords.h"
#include "ServerCore.h"
#include "engine/Clock.h"

namespace kovi::server {

struct GameRoomOptions {
    uint16_t kind = 108;
    int freeSeconds = 5;
    int betSeconds = 15;
    int resultSeconds = 10;
    uint32_t seed = 0;              // 0: a random seed
    int64_t betLimit = 1000000;     // largest single bet
    int64_t areaLimit = 100000000;  // largest total of all bets on one area
    int64_t bankerMinimum = 1000000;
    int bankerRounds = 5;  // rounds a player holds the bank
    int64_t systemBankerGold = 1000000000;
    std::string roomName = "Room";
};

class GameRoomService final : public Service {
public:
    static constexpr size_t kHistory = 65;

    GameRoomService(Server& server, AccountStore& accounts, GameRoomOptions options,
                    std::shared_ptr<LogonGuard> guard = std::make_shared<LogonGuard>());

    const char* name() const override { return "game"; }
    bool onPacket(Connection& c, uint16_t mainCmd, uint16_t subCmd,
                  std::span<const uint8_t> body) override;
    void onClose(Connection& c) override;
    void onTick(std::chrono::steady_clock::time_point) override;

    // Loop thread: a trumpet to every seated player.
    void broadcastTrumpet(const CMD_GR_S_SendTrumpet& trumpet);

private:
    enum class Phase { Free, Betting, Result };
    struct Player {
        uint64_t connId = 0;
        uint32_t userId = 0;
        uint32_t gameId = 0;
        uint16_t chair = INVALID_CHAIR;
        uint16_t faceId = 0;
        UINT16_STRING<32> nickName;
        int64_t stakes[AREA_SLOTS] = {};
        int64_t lastWin = 0;
        int64_t lastReturn = 0;
        bool seated = false;
    };

    bool onLogon(Connection& c, uint16_t sub, std::span<const uint8_t> body);
    bool onUser(Connection& c, uint16_t sub, std::span<const uint8_t> body);
    bool onFrame(Connection& c, uint16_t sub, std::span<const uint8_t> body);
    bool onGame(Connection& c, uint16_t sub, std::span<const uint8_t> body);
    bool onBet(Connection& c, Player& p, std::span<const uint8_t> body);
    void onApplyBanker(Player& p);
    void onCancelBanker(Player& p);
    void standUp(Connection* c, Player& p);

    void enterFree();
    void enterBetting();
    void enterResult();
    void rotateBanker();
    void setBanker(Player* p);
    void sendScene(Connection& c, const Player& p);
    void sendUserRecord(Connection& c, const Player& p);

    Player* playerOf(const Connection& c);
    Player* playerByChair(uint16_t chair);
    int64_t goldOf(const Player& p) const;
    int64_t stakesOf(const Player& p) const;
    int64_t bankerGold() const;
    // What a player banker loses on the worst winning area with these stakes.
    int64_t bankerExposure(const int64_t (&stakes)[AREA_SLOTS]) const;
    bool bankerIsSystem() const { return bankerChair_ == SYSTEM_BANKER_CHAIR; }
    uint16_t freeChair() const;
    uint8_t secondsLeft() const;
    template <typename R>
    void broadcast(uint16_t sub, const R& record);

    Server& server_;
    AccountStore& accounts_;
    GameRoomOptions options_;
    std::shared_ptr<LogonGuard> guard_;
    const GameRules& rules_;  // of options_.kind (the car game's for an unknown kind)
    std::mt19937 rng_;

    std::map<uint64_t, Player> players_;  // by connection id
    Phase phase_ = Phase::Free;
    eng::Clock::Duration phaseEnd_{};
    bool started_ = false;

    int64_t allStakes_[AREA_SLOTS] = {};
    uint8_t winIndex_ = 0;
    int64_t bankerWin_ = 0;
    std::deque<tagServerGameRecord> history_;

    uint16_t bankerChair_ = SYSTEM_BANKER_CHAIR;
    uint32_t bankerUserId_ = 0;
    uint16_t bankerTime_ = 0;
    int64_t bankerTotalWin_ = 0;
    bool bankerLeaving_ = false;
    int64_t bankerHeld_ = 0;            // of a player banker's gold, for this round's worst case
    std::vector<uint32_t> applicants_;  // user ids, in arrival order
};

// The game-room module: one room per kind on the addresses of the room
// directory (port 0: any free port, announced on stdout).
class GameModule final : public Module {
public:
    const char* name() const override { return "game"; }
    bool parseOption(const std::string& option, const std::string& value,
                     std::string& error) override;
    void printHelp(FILE* out) const override;
    bool start(ServerContext& ctx, std::string& error) override;
    GameRoomService* room(uint16_t kind);

private:
    GameRoomOptions options_;
    std::vector<std::unique_ptr<GameRoomService>> rooms_;
};

}  // namespace kovi::server

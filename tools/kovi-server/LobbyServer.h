#pragma once
// The lobby side of kovi-server: sign-ins (visitor, account, registration),
// the room list and every user-service request, answered from the shared
// account store. One log line per request; digests are never logged.
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "AccountStore.h"
#include "Modules.h"
#include "Protocol/LobbyRecords.h"
#include "ServerCore.h"

namespace kovi::server {

class LobbyService final : public Service {
public:
    // Check-in reward of day n of the series: n x this.
    static constexpr int64_t kCheckInReward = 1000;
    // Relief: paid while carried plus banked gold is below the threshold.
    static constexpr int64_t kReliefThreshold = 1000;
    static constexpr int64_t kReliefAmount = 3000;
    static constexpr uint32_t kReliefPerDay = 3;
    // Prize n (1 to 10) costs n x this gold.
    static constexpr int64_t kPrizeCost = 5000;

    LobbyService(AccountStore& accounts, RoomDirectory& rooms);

    const char* name() const override { return "lobby"; }
    bool onPacket(Connection& c, uint16_t mainCmd, uint16_t subCmd,
                  std::span<const uint8_t> body) override;

    // Day numbers for check-in and relief (tests move the day).
    void setToday(std::function<int64_t()> today) { today_ = std::move(today); }
    // A trumpet sent from the lobby (the game rooms may broadcast it).
    std::function<void(const CMD_GP_SendTrumpet&)> onTrumpet;

private:
    bool onLogon(Connection& c, uint16_t sub, std::span<const uint8_t> body);
    bool onUserService(Connection& c, uint16_t sub, std::span<const uint8_t> body);
    void acceptLogon(Connection& c, const Account& a);
    void refuseLogon(Connection& c, const char* text);
    void logRequest(const Connection& c, const char* what, uint32_t userId,
                    const std::string& result);

    AccountStore& accounts_;
    RoomDirectory& rooms_;
    std::function<int64_t()> today_;
};

// The lobby module: listens on the context's lobby address.
class LobbyModule final : public Module {
public:
    const char* name() const override { return "lobby"; }
    bool start(ServerContext& ctx, std::string& error) override;
    LobbyService* service() { return service_.get(); }

private:
    std::unique_ptr<LobbyService> service_;
};

}  // namespace kovi::server

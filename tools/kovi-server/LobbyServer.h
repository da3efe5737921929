#pragma once
// The lobby side of kovi-server: sign-ins (visitor, account, registration),
// the room list and every user-service request, answered from the shared
// account store. One log line per request; digests are never logged.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "AccountStore.h"
#include "LogonGuard.h"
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
    // The award shop's prizes 1 to 10: the name its records keep and the
    // price in bank gold, as the shop's strings print them.
    struct Prize {
        const char* name;
        int64_t cost;
    };
    static constexpr Prize kPrizes[] = {
        {"10 yuan phone credit", 100000}, {"30 yuan phone credit", 300000},
        {"50 yuan phone credit", 500000}, {"100 yuan phone credit", 1000000},
        {"Large-screen phone", 30000000}, {"Smart phone", 40000000},
        {"Note phone", 45000000},         {"Small tablet", 25000000},
        {"Flagship phone", 50000000},     {"Gold medal", 80000000},
    };

    // The day of the series a query answers: the day claimed today, else the
    // day a claim today would be (1 when the series is new or broken).
    static uint16_t checkInDayOf(const Account& a, int64_t today);

    // `guard` slows the password tries; kovi-server shares one with the rooms.
    LobbyService(AccountStore& accounts, RoomDirectory& rooms,
                 std::shared_ptr<LogonGuard> guard = std::make_shared<LogonGuard>());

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

    // Empty when `given` is the account's digest of `secret`; else the text
    // to refuse with (`wrong`, or how long to wait after too many wrong tries).
    std::string checkDigest(const Account& a, LogonGuard::Secret secret, const Digest16& given,
                            const char* what, const char* wrong);

    AccountStore& accounts_;
    RoomDirectory& rooms_;
    std::shared_ptr<LogonGuard> guard_;
    std::function<int64_t()> today_;
};

// The lobby module: listens on the context's lobby address.
class LobbyModule final : public Module {
public:
    const char* name() const override { return "lobby"; }
    void printHelp(FILE* out) const override;
    bool start(ServerContext& ctx, std::string& error) override;
    LobbyService* service() { return service_.get(); }

private:
    std::unique_ptr<LobbyService> service_;
};

}  // namespace kovi::server

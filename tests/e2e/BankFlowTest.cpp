// The real client's bank against the local server: a new visitor sets a bank
// password of its own from the bottom bar, deposits, gives gold to another
// player by game id, and on its next start signs in with that password and
// meets the bank password gate instead of the reminder.
#include <regex>
#include <string>

#include "E2eFixture.h"

namespace {

class BankFlow : public e2e::E2eTest {
protected:
    // The last number of the member `key` in `log` ("gold" is not "kept_gold").
    static long long lastNumber(const std::string& log, const std::string& key) {
        const std::regex number("\"" + key + "\":(-?[0-9]+)");
        long long found = -1;
        for (std::sregex_iterator it(log.begin(), log.end(), number), end; it != end; ++it) {
            found = std::stoll((*it)[1].str());
        }
        return found;
    }
};

// Design points of the controls that have no tag of their own (their
// dialogs stand at the centre of the 400 x 240 design area).
constexpr const char* kFirstPasswordAndBank =
    "wait-scene LoginScene\n"
    "tap-tag 5/2                 # start\n"
    "wait-scene ModeScene\n"
    "tap-tag 1/210/1             # the bank button\n"
    "wait-tag 1/201              # the safety reminder: the default password\n"
    "tap 260 54                  # modify\n"
    "wait-tag 1/202\n"
    "tap 242 146\n"
    "type safe2024\n"
    "tap 242 106\n"
    "type safe2024\n"
    "tap 140 54                  # OK\n"
    "wait-tag 1/202/1041 10      # the server set it\n"
    "tap 200 95                  # OK: verified, the bank opens\n"
    "wait-tag 1/204 10\n"
    "tap 220 94                  # the amount box\n"
    "type 6000\n"
    "tap 140 51                  # deposit\n"
    "wait-tag 1/204/131 10\n"
    "tap 200 90\n"
    "tap-tag 1/204/887/555/222   # the gift tab\n"
    "tap 220 105\n"
    "type 2500\n"
    "tap 220 83\n"
    "type 101001\n"
    "tap 200 51                  # give: the look-up\n"
    "wait-tag 1/204/888 10       # the receiver confirmation\n"
    "tap 140 54                  # sure\n"
    "wait-tag 1/204/131 10\n"
    "tap 200 90\n"
    "tap 338 200                 # close\n"
    "wait 0.3\n"
    "quit\n";

constexpr const char* kGateOnTheNextStart =
    "wait-scene LoginScene       # signed in with the stored digest\n"
    "tap-tag 5/2\n"
    "wait-scene ModeScene\n"
    "tap-tag 1/210/1\n"
    "wait-tag 1/200              # the gate, not the reminder\n"
    "tap 230 146\n"
    "type safe2024\n"
    "tap 140 56                  # OK: the server checks it\n"
    "wait-tag 1/204 10           # the bank\n"
    "quit\n";

TEST_F(BankFlow, ANewVisitorSetsItsBankPasswordMovesGoldAndMeetsTheGateNextTime) {
    // The receiver: the first account of the server, so game id 101001, user id 1001.
    const e2e::KoviRun friendRun = probe({"visitor", "--machine-id", "e2e-bank-friend"});
    ASSERT_EQ(friendRun.status, 0) << friendRun.log;
    ASSERT_TRUE(friendRun.has("\"game_id\":101001")) << friendRun.log;

    const std::string settings = freshDir("settings");
    const e2e::KoviRun first = runKovi(kFirstPasswordAndBank, {.settingsDir = settings});
    ASSERT_EQ(first.status, 0) << first.log;
    EXPECT_FALSE(first.has("E/input")) << first.log;

    const e2e::KoviRun received = probe({"visitor", "--machine-id", "e2e-bank-friend", "--then",
                                         "bank-password:friend-1", "--then", "bank-query"});
    ASSERT_EQ(received.status, 0) << received.log;
    EXPECT_EQ(lastNumber(received.log, "bank_gold"), 2500) << received.log;

    const e2e::KoviRun second = runKovi(kGateOnTheNextStart, {.settingsDir = settings});
    EXPECT_EQ(second.status, 0) << second.log;

    // The giver, signed in with the new password: 10000 carried, 6000 banked, 2500 given.
    const std::string stored = e2e::readFile(settings + "/settings.json");
    std::smatch machine;
    ASSERT_TRUE(std::regex_search(
        stored, machine,
        std::regex(R"re("hostMachineID": \{"type":"string","value":"([0-9a-f]+)"\})re")))
        << stored;
    const e2e::KoviRun giver =
        probe({"visitor", "--machine-id", machine[1].str(), "--password", "safe2024",
               "--bank-password", "safe2024", "--then", "bank-query"});
    ASSERT_EQ(giver.status, 0) << giver.log;
    EXPECT_EQ(lastNumber(giver.log, "gold"), 4000) << giver.log;
    EXPECT_EQ(lastNumber(giver.log, "bank_gold"), 3500) << giver.log;
}

}  // namespace

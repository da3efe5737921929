// The real client plays the birds-and-beasts game against the local server:
// signs in, starts, enters the game from the hall, places a bet, sees the
// light stop with the round's beast and the result board, and leaves back to
// the hall.
#include <string>
#include <vector>

#include "E2eFixture.h"

namespace {

class BirdsGame : public e2e::E2eTest {
protected:
    // Short rounds: the run waits for one betting phase and one result show.
    std::vector<std::string> serverArgs() override {
        return {"--game-free", "2", "--game-bet", "6", "--game-result", "20", "--game-seed", "11"};
    }
};

TEST_F(BirdsGame, EntersBetsSeesTheRoundEndAndLeavesBackToTheHall) {
    const e2e::KoviRun run = runKovi(
        "wait-scene LoginScene\n"
        "tap-tag 5/2              # start\n"
        "wait-scene ModeScene\n"
        "tap-tag 100/103          # the birds-and-beasts game\n"
        "wait-scene FenralloScene\n"
        "wait-tag 432 30          # the chip bar: the betting phase\n"
        "tap-tag 432/100          # the 1,000 chip\n"
        "tap-tag 2                # on the azure dragon\n"
        "wait-tag 2/435 10        # the server's echo of the bet\n"
        "wait-tag 443 40          # the light has stopped: the beast\n"
        "wait-tag 801 10          # the result board\n"
        "key back                 # leave\n"
        "wait-scene ModeScene 30\n"
        "quit\n");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_FALSE(run.timedOut);
    ASSERT_NE(run.at("scene: FenralloScene"), std::string::npos) << run.log;
    EXPECT_TRUE(run.has("you can Place Jetton.")) << run.log;
    EXPECT_LT(run.at("scene: FenralloScene"), run.at("input: line 13: wait-scene ModeScene"));
    EXPECT_TRUE(run.has("input: line 14: quit")) << run.log;
    EXPECT_FALSE(run.has("E/input"));
    const std::string server = serverLog();
    EXPECT_NE(server.find("room 110: round ends"), std::string::npos) << server;
    EXPECT_NE(server.find("stood up"), std::string::npos) << server;
}

}  // namespace

// The real client plays the car-emblem game against the local server: signs
// in, starts, enters the game from the hall, places a bet, sees a round end
// and leaves back to the hall.
#include <string>
#include <vector>

#include "E2eFixture.h"

namespace {

class CarGame : public e2e::E2eTest {
protected:
    // Short rounds: the run waits for one betting phase and one result show.
    std::vector<std::string> serverArgs() override {
        return {"--game-free", "2", "--game-bet", "6", "--game-result", "14", "--game-seed", "7"};
    }
};

TEST_F(CarGame, EntersBetsSeesTheRoundEndAndLeavesBackToTheHall) {
    const e2e::KoviRun run = runKovi(
        "wait-scene LoginScene\n"
        "tap-tag 5/2              # start\n"
        "wait-scene ModeScene\n"
        "tap-tag 100/101          # the car-emblem game\n"
        "wait-scene MirovelScene\n"
        "wait-tag 112 30          # the chip bar: the betting phase\n"
        "tap-tag 112/100          # the 100 chip\n"
        "tap-tag 1                # on the big crest\n"
        "wait-tag 1/113 10        # the server's echo of the bet\n"
        "wait-tag 167 40          # the result board\n"
        "key back                 # leave\n"
        "wait-scene ModeScene 30\n"
        "quit\n");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_FALSE(run.timedOut);
    ASSERT_NE(run.at("scene: MirovelScene"), std::string::npos) << run.log;
    EXPECT_TRUE(run.has("you can Place Jetton.")) << run.log;
    EXPECT_LT(run.at("scene: MirovelScene"), run.at("input: line 12: wait-scene ModeScene"));
    EXPECT_TRUE(run.has("input: line 13: quit")) << run.log;
    EXPECT_FALSE(run.has("E/input"));
    const std::string server = serverLog();
    EXPECT_NE(server.find("room 108: round ends"), std::string::npos) << server;
    EXPECT_NE(server.find("stood up"), std::string::npos) << server;
}

}  // namespace

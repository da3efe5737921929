// The real client plays the animal-wheel game against the local server:
// signs in, starts, enters the game from the hall, places a bet, sees a round
// end with its show and board, and leaves back to the hall.
#include <string>
#include <vector>

#include "E2eFixture.h"

namespace {

class AnimalGame : public e2e::E2eTest {
protected:
    // Short rounds: one betting phase and one result phase long enough for
    // the run, the show and the board.
    std::vector<std::string> serverArgs() override {
        return {"--game-free", "2", "--game-bet", "6", "--game-result", "14", "--game-seed", "7"};
    }
};

TEST_F(AnimalGame, EntersBetsSeesTheRoundEndAndLeavesBackToTheHall) {
    const e2e::KoviRun run = runKovi(
        "wait-scene LoginScene\n"
        "tap-tag 5/2              # start\n"
        "wait-scene ModeScene\n"
        "tap-tag 100/102          # the animal-wheel game\n"
        "wait-scene TazorinScene\n"
        "wait-tag 332 30          # the chip bar: the betting phase\n"
        "tap-tag 332/100          # the 100 chip\n"
        "tap-tag 8                # on the small snake\n"
        "wait-tag 8/335 10        # the server's echo of the bet\n"
        "wait-tag 344 40          # the winning animal of the show\n"
        "wait-tag 607 10          # the result board\n"
        "key back                 # leave\n"
        "wait-scene ModeScene 30\n"
        "quit\n");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_FALSE(run.timedOut);
    ASSERT_NE(run.at("scene: TazorinScene"), std::string::npos) << run.log;
    EXPECT_TRUE(run.has("you can Place Jetton.")) << run.log;
    EXPECT_TRUE(run.has("jetton succeed")) << run.log;
    EXPECT_LT(run.at("scene: TazorinScene"), run.at("input: line 13: wait-scene ModeScene"));
    EXPECT_TRUE(run.has("input: line 14: quit")) << run.log;
    EXPECT_FALSE(run.has("E/input"));
    const std::string server = serverLog();
    EXPECT_NE(server.find("room 109: round ends"), std::string::npos) << server;
    EXPECT_NE(server.find("stood up"), std::string::npos) << server;
}

}  // namespace

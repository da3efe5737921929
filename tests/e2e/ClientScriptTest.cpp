// The real client, driven by its input script against the local server.
#include <string>

#include "E2eFixture.h"

namespace {

class ClientScript : public e2e::E2eTest {};

// The sound-settings dialog opens from the personal-information screen, which
// the bar's avatar leads to.
TEST_F(ClientScript, SignsInStartsReachesTheHallOpensAndClosesTheSoundDialog) {
    const e2e::KoviRun run = runKovi(
        "wait-scene Loading\n"
        "wait-scene LoginScene   # the visitor is signed in\n"
        "tap-tag 5/2             # the start button\n"
        "wait-scene ModeScene\n"
        "tap-tag 1/211/1         # the bottom bar's avatar\n"
        "wait-scene SetPersonInformation\n"
        "tap 60 90               # its sound entry\n"
        "wait-tag 201            # the sound-settings dialog\n"
        "tap 337 198             # the dialog's close button\n"
        "wait 0.3\n"
        "key back                # with no dialog open, back to the hall\n"
        "wait-scene ModeScene 5\n"
        "quit\n");
    EXPECT_EQ(run.status, 0) << run.log;
    EXPECT_FALSE(run.timedOut);
    ASSERT_NE(run.at("scene: ModeScene"), std::string::npos) << run.log;
    EXPECT_LT(run.at("scene: LoginScene"), run.at("input: line 3: tap-tag 5/2"));
    EXPECT_LT(run.at("input: line 3: tap-tag 5/2"), run.at("scene: ModeScene"));
    EXPECT_LT(run.at("input: line 8: wait-tag 201"), run.at("input: line 9: tap 337 198"));
    // Back in the hall only once the dialog had gone: back closes it first.
    EXPECT_LT(run.at("input: line 11: key back"),
              run.log.find("scene: ModeScene", run.at("scene: SetPersonInformation")));
    EXPECT_TRUE(run.has("input: line 13: quit"));
    EXPECT_FALSE(run.has("E/input"));
}

// A bad script or option stops the client before its first frame (status 2);
// a step that cannot be done stops it with status 3.
TEST_F(ClientScript, ABadScriptStopsItBeforeTheFirstFrameAndAFailedStepWithThree) {
    struct Case {
        const char* script;
        std::vector<std::string> args;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {"wait-scene LoginScene\n\ntap 10\nquit\n",
         {},
         2,
         "line 3: \"tap\" takes two numbers, X and Y"},
        {"wait-scene LoginScene\nfly away\n", {}, 2, "line 2: unknown step \"fly\""},
        {"quit\n", {"--lobby-port", "65536"}, 2, "--lobby-port takes 1 to 65535, not 65536"},
        {"wait-scene LoginScene\ntap-tag 5/99\nquit\n",
         {},
         3,
         "line 2: tap-tag 5/99: no node with tag 99 under 5"},
        {"wait-scene ModeScene 2\nquit\n",
         {},
         3,
         "line 1: wait-scene ModeScene 2: the screen is still "},
        {"wait 60\nquit\n", {"--frames", "10"}, 3, "line 1: wait 60: the run ended first"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const e2e::KoviRun run = runKovi(c.script, {.args = c.args});
        EXPECT_EQ(run.status, c.status) << run.log;
        EXPECT_TRUE(run.has(c.says)) << run.log;
        if (c.status == 2) {
            EXPECT_FALSE(run.has("scene:")) << run.log;
        }
    }
}

}  // namespace

// A trumpet sent through the lobby reaches the players in the game rooms, with
// both parts of the local server wired as kovi-server wires them.
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "GameFixture.h"

namespace {

using namespace gametest;

using TrumpetRelay = WiredServerFixture;

TEST_F(TrumpetRelay, LobbyTrumpetReachesThePlayersInARoom) {
    const std::string probe = std::string(KOVI_BINARY_DIR) + "/tools/kovi-probe/kovi-probe";
    if (!std::filesystem::exists(probe)) {
        GTEST_SKIP() << "kovi-probe is not built";
    }
    const auto player = accounts_.findOrCreateVisitor("relay-player", "Listener",
                                                      "0123456789abcdef0123456789abcdef");
    ASSERT_TRUE(room_->connect("127.0.0.1", roomPort(108)));
    ASSERT_TRUE(pumpFor("connected"));
    CMD_GR_LogonMobile req;
    req.gameKind = 108;
    req.userId = player.userId;
    req.password = UINT16_STRING<33>::fromUtf8(player.password);
    req.machineId = UINT16_STRING<33>::fromUtf8(player.machineId);
    ASSERT_TRUE(room_->logon(req));
    ASSERT_TRUE(pumpFor("logon"));

    // Another player, in the lobby, blows the trumpet.
    const std::string cmd = probe + " --lobby 127.0.0.1 --port " + std::to_string(ctx_->lobbyPort) +
                            " --timeout 20 visitor --machine-id relay-sender --then "
                            "trumpet:Hello-rooms > /dev/null";
    const int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << raw;

    ASSERT_TRUE(pumpFor("trumpet"));
    std::vector<CMD_GR_S_SendTrumpet> kept;
    room_->getTrumpets(kept);
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.back().message.toUtf8(), "Hello-rooms");
}

}  // namespace

/*
 * Runs DesktopHost and AndroidClass together: the host is installed over a settings store in a
 * temporary directory, and its answers are read back through the bridge. Identifiers have to
 * survive reopening the same directory and differ in another one. Calls without a result are
 * observed through the log sink instead.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Android/AndroidClass.h"
#include "DesktopHost.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"

namespace {

namespace fs = std::filesystem;

class DesktopHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("kovi-host-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The directory name can recur in a later run, and identifiers left there would be read
        // back as already made, so leftovers go first.
        fs::remove_all(dir_);
    }
    void TearDown() override {
        // TearDown runs even after a fatal assertion, so no sink is carried over into the next
        // case.
        eng::setLogSink({});
        fs::remove_all(dir_);
    }
    fs::path dir_;
};

TEST_F(DesktopHostTest, IdentifiersAreMadeOncePerInstallation) {
    std::string uuid, machine;
    {
        eng::SettingsStore store(dir_.string());
        DesktopHost host(store);
        host.install();
        AndroidClass bridge;
        uuid = bridge.getUUID();
        machine = bridge.getMachineID();
        EXPECT_EQ(uuid.size(), 32u);
        EXPECT_NE(uuid, machine);
        // Never the bridge's fixed fallback, which would give every desktop one visitor account.
        EXPECT_NE(machine, "asasasasasasasasas");
        EXPECT_EQ(bridge.getMachineID(), machine);
    }
    // The first store and host are gone by now, so equal identifiers can only come from what was
    // written to the directory.
    eng::SettingsStore again(dir_.string());
    DesktopHost host(again);
    host.install();
    AndroidClass bridge;
    EXPECT_EQ(bridge.getUUID(), uuid);
    EXPECT_EQ(bridge.getMachineID(), machine);

    eng::SettingsStore other((dir_ / "other").string());
    DesktopHost otherHost(other);
    EXPECT_NE(otherHost.installationId("hostMachineID"), machine);
}

TEST_F(DesktopHostTest, PagesAndPaymentsAreLoggedWithTheirArguments) {
    eng::SettingsStore store(dir_.string());
    DesktopHost host(store);
    host.install();
    std::vector<std::string> lines;
    // Set after install(), so only lines from the two calls below can be counted.
    eng::setLogSink([&](eng::LogLevel, const std::string& tag, const std::string& text) {
        if (tag == "host") {
            lines.push_back(text);
        }
    });
    AndroidClass bridge;
    bridge.gameHelp();
    bridge.upPay(30, "77");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("gameHelp()"), std::string::npos);
    EXPECT_NE(lines[1].find("invokeUpPay(30, \"77\")"), std::string::npos);

    EXPECT_EQ(bridge.getChannelId(), host.channelId());
    EXPECT_EQ(bridge.versionName(), host.versionName());
    EXPECT_FALSE(bridge.androidVisitorName().empty());
    // Once uninstalled, the bridge no longer finds the host and falls back again.
    host.uninstall();
    EXPECT_EQ(bridge.versionName(), "Version1.0");
}

}  // namespace

/*
 * Checks which texts pass as a web base address and which source wins when several offer one. The
 * second test adds its sources one at a time, sharing one settings store and one process-wide
 * environment variable, so its steps depend on their order.
 */
#include "WebAddress.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "KoviClientConfig.h"
#include "TempDir.h"
#include "engine/SettingsStore.h"

namespace {

TEST(WebAddress, BaseUrlsAreHttpOrHttpsWithAHostAndAnOptionalPort) {
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {"http://127.0.0.1:8380", true},
        {"https://rank.example", true},
        {"http://host/", true},
        {"ftp://host", false},
        {"http://", false},
        {"http://host:0", false},
        {"http://host:65536", false},
        {"http://ho st", false},
        {"http://host:80/path", false},
        {"127.0.0.1:8380", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WebAddress::isBaseUrl(c.text), c.ok) << c.text;
    }
}

TEST(WebAddress, OptionThenEnvironmentThenSettingsThenBuildDefault) {
    testsupport::TempDir dir;
    eng::SettingsStore store(dir.path());
    ::unsetenv("KOVI_WEB_HOST");
    EXPECT_EQ(WebAddress::choose(nullptr, &store), kovi_config::kDefaultWebHost);
    store.setString("webHost", "http://stored:1/");
    EXPECT_EQ(WebAddress::choose(nullptr, &store), "http://stored:1");
    ::setenv("KOVI_WEB_HOST", "not a url", 1);
    // A malformed environment value is passed over and the stored address still wins.
    EXPECT_EQ(WebAddress::choose(nullptr, &store), "http://stored:1");
    ::setenv("KOVI_WEB_HOST", "https://env:2", 1);
    EXPECT_EQ(WebAddress::choose(nullptr, &store), "https://env:2");
    EXPECT_EQ(WebAddress::choose("http://option:3", &store), "http://option:3");
    ::unsetenv("KOVI_WEB_HOST");

    // Without its last slash the base joins a path that starts with one and gives no double slash.
    WebAddress::set("http://127.0.0.1:9/");
    EXPECT_EQ(WebAddress::url("/WS/PhoneRank.ashx"), "http://127.0.0.1:9/WS/PhoneRank.ashx");
    WebAddress::reset();
    EXPECT_EQ(WebAddress::base(), kovi_config::kDefaultWebHost);
}

}  // namespace

// The client's launch options and the choice of backend.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/BackendFactory.h"

namespace {

// Parses argument lists with parseLaunchOptions, then hands the options to makeBackend and checks
// which backend comes out. The parsing cases sit in a table whose fields default to what an empty
// argument list gives, so a row names just what its arguments change. The backend tests depend on
// environment variables, which the whole process shares, so ScopedEnv changes them for one test
// and puts them back.
struct Case {
    std::vector<std::string> args{};
    bool headless = false;
    bool software = false;
    uint64_t frames = 0;
    std::string screenshot{};
    int width = 800, height = 480;
    std::vector<std::string> rest{};
    bool error = false;
};

TEST(LaunchOptions, ParseIntoRunOptionsAndLeaveTheRest) {
    // A screenshot with no frame count runs 60 frames, but "--frames 5" beside it gives 5.
    // Arguments the parser does not know go to rest in their order, along with their values.
    const Case cases[] = {
        {.args = {}},
        {.args = {"--headless", "--software-renderer"}, .headless = true, .software = true},
        {.args = {"--screenshot", "a.png"}, .frames = 60, .screenshot = "a.png"},
        {.args = {"--screenshot=a.png", "--frames", "5"}, .frames = 5, .screenshot = "a.png"},
        {.args = {"--frames=7"}, .frames = 7},
        {.args = {"--window", "1280x720", "--lobby-host", "h"},
         .width = 1280,
         .height = 720,
         .rest = {"--lobby-host", "h"}},
        {.args = {"x", "--settings-dir", "d"}, .rest = {"x", "--settings-dir", "d"}},
        {.args = {"--frames", "0"}, .error = true},
        {.args = {"--frames", "-3"}, .error = true},
        {.args = {"--frames", "ten"}, .error = true},
        {.args = {"--frames"}, .error = true},
        {.args = {"--screenshot="}, .error = true},
        {.args = {"--window", "1280x"}, .error = true},
        {.args = {"--window", "0x480"}, .error = true},
        {.args = {"--window", "99999x480"}, .error = true},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& a : c.args) {
            joined += a + " ";
        }
        SCOPED_TRACE(joined);
        const eng::LaunchOptions o = eng::parseLaunchOptions(c.args);
        EXPECT_EQ(!o.error.empty(), c.error) << o.error;
        // Once the arguments are refused, the other fields are not compared, so a row with an
        // error need not fill them in.
        if (c.error) {
            continue;
        }
        EXPECT_EQ(o.headless, c.headless);
        EXPECT_EQ(o.softwareRenderer, c.software);
        EXPECT_EQ(o.run.frames, c.frames);
        EXPECT_EQ(o.run.screenshotPath, c.screenshot);
        EXPECT_EQ(o.run.window.width, c.width);
        EXPECT_EQ(o.run.window.height, c.height);
        EXPECT_EQ(o.rest, c.rest);
    }
}

// Sets or clears an environment variable for a scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            // Copied into a string, because the pointer from getenv may no longer be good after
            // setenv or unsetenv.
            old_ = old;
        }
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    // Keeps the pointer and not a copy, so the name must outlive the object, as a string literal
    // does.
    const char* name_;
    // Empty when the variable was not set, which differs from one set to empty text: the
    // destructor unsets the first and restores the second.
    std::optional<std::string> old_;
};

TEST(LaunchOptions, WithoutADisplayTheWindowIsRefusedWithWhatToDo) {
    // All three are cleared, so that a display on the machine running the tests cannot change the
    // outcome.
    ScopedEnv x11("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr),
        driver("SDL_VIDEODRIVER", nullptr);
    std::string why;
    EXPECT_EQ(eng::makeBackend(eng::parseLaunchOptions({}), &why), nullptr);
    EXPECT_NE(why.find("xvfb-run -a make run"), std::string::npos) << why;
    EXPECT_NE(why.find("--headless"), std::string::npos) << why;
}

TEST(LaunchOptions, WithADisplayTheWindowIsChosenUnlessHeadless) {
    ScopedEnv x11("DISPLAY", ":99");
    auto backend = eng::makeBackend(eng::parseLaunchOptions({}));
    ASSERT_NE(backend, nullptr);
    EXPECT_STREQ(backend->name(), "desktop");

    // DISPLAY is still set here, so this shows that --headless wins over a display that is there.
    backend = eng::makeBackend(eng::parseLaunchOptions({"--headless", "--window", "1280x720"}));
    ASSERT_NE(backend, nullptr);
    EXPECT_STREQ(backend->name(), "headless");
    // The --window size sets the frame size of the headless backend too.
    EXPECT_EQ(backend->frameSize(), eng::Size(1280, 720));
}

}  // namespace

/*
 * Turns the command line into a LaunchOptions and then picks a Backend from it. Arguments are read
 * left to right until the first error; whatever is not recognised is collected in rest, and a
 * problem is reported as text in error, not as an exception. makeBackend works from the same
 * options: headless is decided first, and otherwise the display is checked before a window backend
 * is built. A null backend means failure, with the reason in *why.
 */
#include "engine/BackendFactory.h"

#include <charconv>
#include <cstdlib>

#include "engine/Log.h"

#include "engine/HeadlessBackend.h"
#if KOVI_HAVE_DESKTOP
#include "engine/DesktopBackend.h"
#endif

namespace eng {

namespace {

constexpr uint64_t kScreenshotFrames = 60;
constexpr int kMaxFrameSide = 16384;

// from_chars takes no leading space or plus sign, and the test on p demands that the whole text
// was used: "60" passes, "60fps" and an empty text do not.
template <typename T>
bool parseNumber(std::string_view text, T& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end;
}

// Splits at the first 'x', so "800x480" gives 800 and 480, while "800x480x2" fails because "480x2"
// is not a whole number. Both sides must lie in 1 to kMaxFrameSide. On failure w or h may already
// be overwritten, so the caller has to report an error.
bool parseFrameSize(std::string_view text, int& w, int& h) {
    const auto x = text.find('x');
    return x != std::string_view::npos && parseNumber(text.substr(0, x), w) &&
           parseNumber(text.substr(x + 1), h) && w > 0 && h > 0 && w <= kMaxFrameSide &&
           h <= kMaxFrameSide;
}

}  // namespace

const char* launchUsage() {
    return "  --headless            run without a window\n"
           "  --window WxH          frame size in pixels (default 800x480)\n"
           "  --software-renderer   draw without the graphics card\n"
           "  --frames N            stop after N frames\n"
           "  --screenshot FILE     write the last frame as a PNG (after 60 frames\n"
           "                        unless --frames says otherwise)\n";
}

LaunchOptions parseLaunchOptions(int argc, const char* const* argv) {
    // Starts at 1 because argv[0] is the program's own name.
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        args.emplace_back(argv[i]);
    }
    return parseLaunchOptions(args);
}

LaunchOptions parseLaunchOptions(const std::vector<std::string>& args) {
    LaunchOptions o;
    bool framesGiven = false;
    for (size_t i = 0; i < args.size() && o.error.empty(); ++i) {
        std::string arg = args[i];
        std::string value;
        bool inlineValue = false;
        if (arg.starts_with("--")) {
            // Splits "--window=800x480" at the first '=', so a value may itself contain '='.
            if (const auto eq = arg.find('='); eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg.resize(eq);
                inlineValue = true;
            }
        }
        // The option's value: after "=" or the next argument.
        const auto takeValue = [&]() -> bool {
            if (inlineValue) {
                return true;
            }
            if (i + 1 >= args.size()) {
                o.error = arg + " needs a value";
                return false;
            }
            // Moving i on here keeps the loop from reading the value again as an option of its
            // own.
            value = args[++i];
            return true;
        };
        // A switch takes no value, so "--headless=1" does not match and ends up in rest.
        if (arg == "--headless" && !inlineValue) {
            o.headless = true;
        } else if (arg == "--software-renderer" && !inlineValue) {
            o.softwareRenderer = true;
        } else if (arg == "--frames") {
            // When takeValue fails it has already set the error, and the && keeps that message
            // from being replaced.
            if (takeValue() && !(parseNumber(value, o.run.frames) && o.run.frames > 0)) {
                o.error = "--frames needs a positive whole number, not \"" + value + "\"";
            }
            framesGiven = true;
        } else if (arg == "--screenshot") {
            if (takeValue()) {
                o.run.screenshotPath = value;
                if (value.empty()) {
                    o.error = "--screenshot needs a file name";
                }
            }
        } else if (arg == "--window") {
            if (takeValue() && !parseFrameSize(value, o.run.window.width, o.run.window.height)) {
                o.error = "--window needs a size such as 800x480, not \"" + value + "\"";
            }
        } else {
            // Pushes args[i], not arg, because arg has lost its "=value" part by now.
            o.rest.push_back(args[i]);
        }
    }
    // Decided after the loop so that --frames and --screenshot may come in either order.
    if (!o.run.screenshotPath.empty() && !framesGiven) {
        o.run.frames = kScreenshotFrames;
    }
    return o;
}

// An empty result means a window may be tried. A variable that is set but empty counts as not set.
std::string displayProblem() {
    // A video driver chosen by hand (SDL's "offscreen", say) needs no display.
    if (const char* driver = std::getenv("SDL_VIDEODRIVER"); driver && *driver) {
        return {};
    }
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((x11 && *x11) || (wayland && *wayland)) {
        return {};
    }
    return "no display: neither DISPLAY nor WAYLAND_DISPLAY is set, so no window can open.\n"
           "Run inside a desktop session, or under a virtual display:\n"
           "  xvfb-run -a make run\n"
           "or without a window: --headless";
}

std::unique_ptr<Backend> makeBackend(const LaunchOptions& options, std::string* why) {
    // The caller may pass a null why; the reason is then dropped. On success *why is left
    // untouched.
    const auto fail = [&](std::string reason) -> std::unique_ptr<Backend> {
        if (why) {
            *why = std::move(reason);
        }
        return nullptr;
    };
    // Tested before the display, so a headless run works on a machine without one and in a build
    // without the desktop backend.
    if (options.headless) {
        return std::make_unique<HeadlessBackend>(
            Size(static_cast<float>(options.run.window.width),
                 static_cast<float>(options.run.window.height)));
    }
#if KOVI_HAVE_DESKTOP
    if (std::string problem = displayProblem(); !problem.empty()) {
        return fail(std::move(problem));
    }
    DesktopOptions desktop;
    desktop.softwareRenderer = options.softwareRenderer;
    return std::make_unique<DesktopBackend>(desktop);
#else
    return fail("this build has no window (configured with KOVI_DESKTOP=OFF); use --headless");
#endif
}

}  // namespace eng

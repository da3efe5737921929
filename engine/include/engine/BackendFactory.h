#pragma once
// Picks and opens the backend from the client's command line:
//
//   kovi [--headless] [--window WxH] [--software-renderer]
//        [--frames N] [--screenshot FILE.png] [the client's own options...]
//
//   auto launch = eng::parseLaunchOptions(argc, argv);
//   if (!launch.error.empty()) { fprintf(stderr, "%s\n%s", launch.error.c_str(),
//   eng::launchUsage()); return 2; } std::string why; auto backend = eng::makeBackend(launch,
//   &why); if (!backend) { fprintf(stderr, "%s\n", why.c_str()); return 1; } return
//   app.run(*backend, launch.run);
//
// `--screenshot` without `--frames` runs 60 frames first. The window is the
// default unless `--headless` is given or the build has no desktop backend.
#include <memory>
#include <string>
#include <vector>

#include "engine/Backend.h"
#include "engine/Director.h"

namespace eng {

struct LaunchOptions {
    bool headless = false;
    bool softwareRenderer = false;
    Application::RunOptions run;    // frame size, frame count, screenshot path
    std::vector<std::string> rest;  // arguments that are not ours, in order
    std::string error;              // what was wrong with them; empty when all is well
};

LaunchOptions parseLaunchOptions(int argc, const char* const* argv);
LaunchOptions parseLaunchOptions(const std::vector<std::string>& args);

// The usage lines of the options above.
const char* launchUsage();

// Why no window can open in this environment, with what to do instead; empty
// when a display is there.
std::string displayProblem();

// The backend the options ask for, not yet opened (Application::run opens
// it). Null, with the reason in `why`, when a window is asked for and cannot
// be had here.
std::unique_ptr<Backend> makeBackend(const LaunchOptions& options, std::string* why = nullptr);

}  // namespace eng

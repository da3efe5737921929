#pragma once
// Where the screens reach the web service (gold ranking, award records): a
// base URL such as "http://127.0.0.1:8380", chosen at start-up from the
// --web-host option, KOVI_WEB_HOST, the settings key "webHost", then the
// build default. Main thread.
#include <string>

namespace eng {
class SettingsStore;
}

class WebAddress {
public:
    // The base URL, without a trailing slash.
    static const std::string& base();
    // base() followed by PATH, which begins with "/".
    static std::string url(const std::string& path);
    static void set(std::string base);
    // Back to the build's default.
    static void reset();

    // The first well-formed value of: the option, the environment, the
    // settings, the build default. A malformed value is logged and skipped.
    static std::string choose(const char* optionValue, const eng::SettingsStore* store);
    // "http://" or "https://", a host name or IPv4 address, an optional port.
    static bool isBaseUrl(const std::string& text);
};

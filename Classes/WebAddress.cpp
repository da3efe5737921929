/*
 * Holds the one base URL from which web requests are built, and picks it from several sources.
 * choose() only returns a value; set() has to be called to put it in force. set() does not check
 * its argument, so other values should go through isBaseUrl() first.
 */
#include "WebAddress.h"

#include <cstdlib>

#include "KoviClientConfig.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"

namespace {

std::string& current() {
    static std::string base = kovi_config::kDefaultWebHost;
    return base;
}

std::string trimmed(std::string text) {
    while (!text.empty() && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

}  // namespace

const std::string& WebAddress::base() {
    return current();
}

std::string WebAddress::url(const std::string& path) {
    return current() + path;
}

void WebAddress::set(std::string base) {
    current() = trimmed(std::move(base));
}

void WebAddress::reset() {
    current() = kovi_config::kDefaultWebHost;
}

bool WebAddress::isBaseUrl(const std::string& text) {
    std::string rest;
    if (text.rfind("http://", 0) == 0) {
        rest = text.substr(7);
    } else if (text.rfind("https://", 0) == 0) {
        rest = text.substr(8);
    } else {
        return false;
    }
    rest = trimmed(rest);
    size_t colon = rest.find(':');
    std::string host = rest.substr(0, colon);
    if (host.empty()) {
        return false;
    }
    for (char c : host) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '.' || c == '-';
        if (!ok) {
            return false;
        }
    }
    if (colon == std::string::npos) {
        return true;
    }
    std::string port = rest.substr(colon + 1);
    // Five digits at most keep the number small enough for strtol; the range check below then
    // refuses 0 and 65536.
    if (port.empty() || port.size() > 5) {
        return false;
    }
    for (char c : port) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    long n = std::strtol(port.c_str(), nullptr, 10);
    return n >= 1 && n <= 65535;
}

std::string WebAddress::choose(const char* optionValue, const eng::SettingsStore* store) {
    std::string candidates[3];
    const char* from[3] = {"--web-host", "KOVI_WEB_HOST", "the settings' webHost"};
    if (optionValue != nullptr) {
        candidates[0] = optionValue;
    }
    if (const char* env = std::getenv("KOVI_WEB_HOST"); env != nullptr) {
        candidates[1] = env;
    }
    if (store != nullptr) {
        candidates[2] = store->getString("webHost");
    }
    for (int i = 0; i < 3; ++i) {
        if (candidates[i].empty()) {
            // An empty value counts as not given and is passed over without a warning.
            continue;
        }
        if (isBaseUrl(candidates[i])) {
            return trimmed(candidates[i]);
        }
        eng::logPrint(eng::LogLevel::Warn, "kovi",
                      "%s is not a base URL (http://host[:port]); ignored", from[i]);
    }
    return kovi_config::kDefaultWebHost;
}

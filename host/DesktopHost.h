#pragma once
// The desktop stand-in for the phone's host activity: registers the host class
// with the native-method table so the client's bridge reaches it by name, as
// it would reach the real host. Identifiers are made at random once per
// installation and kept in the settings store; pages and payments cannot be
// reached here: each call goes into a journal with its arguments (tests read
// it) and one short log line, which never shows the fixed order text of the
// first payment service.
#include <memory>
#include <string>
#include <vector>

#include "engine/NativeMethods.h"

namespace eng {
class NativeObject;
class SettingsStore;
}  // namespace eng

class DesktopHost {
public:
    // `settings` keeps the identifiers; it must outlive the host.
    explicit DesktopHost(eng::SettingsStore& settings);
    ~DesktopHost();
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    // Makes the host class visible to the bridge.
    void install();
    void uninstall();

    std::string versionName() const;
    std::string deviceModel() const;
    // A random identifier kept under `key`, made on first use.
    std::string installationId(const char* key);
    int channelId() const;
    bool hasNetwork() const;

    // A page or payment call as the host received it.
    struct Call {
        std::string method;
        eng::NativeArgs args;
    };
    const std::vector<Call>& journal() const { return journal_; }
    void clearJournal() { journal_.clear(); }

private:
    eng::SettingsStore& settings_;
    std::shared_ptr<eng::NativeObject> class_;
    std::shared_ptr<eng::NativeObject> instance_;
    std::vector<Call> journal_;
};

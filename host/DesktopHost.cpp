#include "DesktopHost.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/utsname.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string_view>

#include "engine/Log.h"
#include "engine/SettingsStore.h"

#ifndef KOVI_VERSION_NAME
#define KOVI_VERSION_NAME "0.0.0"
#endif
#ifndef KOVI_CHANNEL_ID
#define KOVI_CHANNEL_ID 200100100
#endif

namespace {

constexpr const char* kHostClass = "org/kovi/client/KoviActivity";
constexpr const char* kTag = "host";

std::string trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ' || s.back() == '\r')) {
        s.pop_back();
    }
    return s;
}

std::string randomHex(size_t digits) {
    std::random_device rd;
    std::uniform_int_distribution<int> nibble(0, 15);
    std::string out;
    for (size_t i = 0; i < digits; ++i) {
        out.push_back("0123456789abcdef"[nibble(rd)]);
    }
    return out;
}

std::string describe(const eng::NativeValue& v) {
    if (const auto* s = std::get_if<std::string>(&v)) {
        return "\"" + *s + "\"";
    }
    if (const auto* n = std::get_if<int32_t>(&v)) {
        return std::to_string(*n);
    }
    if (const auto* b = std::get_if<bool>(&v)) {
        return *b ? "true" : "false";
    }
    return "null";
}

}  // namespace

DesktopHost::DesktopHost(eng::SettingsStore& settings) : settings_(settings) {}

DesktopHost::~DesktopHost() {
    uninstall();
}

std::string DesktopHost::versionName() const {
    return KOVI_VERSION_NAME;
}

std::string DesktopHost::deviceModel() const {
    std::ifstream dmi("/sys/class/dmi/id/product_name");
    std::string model;
    if (dmi && std::getline(dmi, model) && !trim(model).empty()) {
        return trim(model);
    }
    utsname u{};
    if (uname(&u) == 0) {
        return std::string(u.sysname) + " " + u.machine;
    }
    return "Linux";
}

std::string DesktopHost::installationId(const char* key) {
    std::string id = settings_.getString(key);
    if (id.empty()) {
        id = randomHex(32);
        settings_.setString(key, id);
        settings_.flush();
    }
    return id;
}

int DesktopHost::channelId() const {
    return KOVI_CHANNEL_ID;
}

bool DesktopHost::hasNetwork() const {
    // KOVI_NETWORK=on|off overrides what the system says.
    if (const char* forced = std::getenv("KOVI_NETWORK")) {
        std::string_view f(forced);
        if (f == "on") {
            return true;
        }
        if (f == "off") {
            return false;
        }
    }
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return false;
    }
    bool up = false;
    for (ifaddrs* it = list; it; it = it->ifa_next) {
        const unsigned flags = it->ifa_flags;
        if ((flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK)) {
            up = true;
            break;
        }
    }
    freeifaddrs(list);
    return up;
}

void DesktopHost::install() {
    using eng::NativeArgs;
    using eng::NativeValue;
    class_ = std::make_shared<eng::NativeObject>();
    instance_ = std::make_shared<eng::NativeObject>();
    const char* text = "()Ljava/lang/String;";
    class_->addMethod("getAppVerName", text,
                      [this](const NativeArgs&) { return NativeValue{versionName()}; });
    class_->addMethod("getMobileModel", text,
                      [this](const NativeArgs&) { return NativeValue{deviceModel()}; });
    class_->addMethod("getUUID", text, [this](const NativeArgs&) {
        return NativeValue{installationId("hostUUID")};
    });
    class_->addMethod("getMachineID", text, [this](const NativeArgs&) {
        return NativeValue{installationId("hostMachineID")};
    });
    class_->addMethod("getIMEI", text, [this](const NativeArgs&) {
        return NativeValue{installationId("hostIMEI")};
    });
    class_->addMethod("getChannelId", "()I",
                      [this](const NativeArgs&) { return NativeValue{int32_t{channelId()}}; });
    class_->addMethod("hasNetwork", "()Z",
                      [this](const NativeArgs&) { return NativeValue{hasNetwork()}; });
    std::weak_ptr<eng::NativeObject> inst = instance_;
    class_->addMethod("getInstance", "()Lorg/kovi/client/KoviActivity;",
                      [inst](const NativeArgs&) { return NativeValue{inst.lock()}; });

    // Pages and payment services live outside this machine: note the call.
    struct Noted {
        const char* name;
        const char* signature;
        // Arguments the log line names (the Alipay order text is never one).
        std::vector<size_t> logged;
    };
    static const Noted kNoted[] = {
        {"openView", "()V", {}},
        {"gameHelp", "()V", {}},
        {"openActivity", "()V", {}},
        {"changeHelp", "()V", {}},
        {"openShare", "()V", {}},
        {"MMPayInit", "()V", {}},
        {"invokeAliPay", "(ILjava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", {0, 3}},
        {"invokeYeePay", "(ILjava/lang/String;Ljava/lang/String;)V", {0, 2}},
        {"invokeUpPay", "(ILjava/lang/String;)V", {0, 1}},
        {"invokeUUPay", "(ILjava/lang/String;)V", {0, 1}},
        {"MMPay", "(Ljava/lang/String;Ljava/lang/String;)V", {0, 1}},
    };
    for (const Noted& m : kNoted) {
        const Noted* noted = &m;
        instance_->addMethod(m.name, m.signature, [this, noted](const NativeArgs& args) {
            journal_.push_back({noted->name, args});
            std::string list;
            for (size_t i : noted->logged) {
                if (i < args.size()) {
                    list += (list.empty() ? "" : ", ") + describe(args[i]);
                }
            }
            eng::logPrint(eng::LogLevel::Info, kTag, "%s(%s): not available on this desktop",
                          noted->name, list.c_str());
            return NativeValue{};
        });
    }
    eng::NativeRegistry::instance().registerClass(kHostClass, class_);
}

void DesktopHost::uninstall() {
    if (class_ && eng::NativeRegistry::instance().findClass(kHostClass) == class_) {
        eng::NativeRegistry::instance().unregisterClass(kHostClass);
    }
    class_.reset();
    instance_.reset();
}

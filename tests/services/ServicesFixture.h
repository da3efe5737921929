#pragma once
// The player-service screens against the local lobby server, with the
// process-wide lobby client signed in as a visitor the way the loading scene
// signs one in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../screens/ShellFixture.h"
#include "LobbyEngine.h"
#include "ShellText.h"
#include "SingleClass.h"
#include "engine/Dictionary.h"
#include "engine/Log.h"
#include "engine/SettingsStore.h"

namespace servicetest {

using shelltest::childOf;
using shelltest::runningScreen;

inline std::string text(const char* file, const std::string& key) {
    return eng::Dictionary::createWithContentsOfFile(file).valueForKey(key);
}
inline std::string strings(const std::string& key) {
    return text("fonts/strings.xml", key);
}

// Lines logged while it lives.
struct LogLines {
    LogLines() {
        eng::setLogSink([this](eng::LogLevel, const std::string& tag, const std::string& line) {
            lines.push_back(tag + ": " + line);
        });
    }
    ~LogLines() { eng::setLogSink({}); }
    bool has(const std::string& part) const {
        for (const auto& l : lines) {
            if (l.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    std::vector<std::string> lines;
};

class ServicesFixture : public shelltest::ShellFixture {
protected:
    void SetUp() override {
        shelltest::ShellFixture::SetUp();
        SingleClass::singleClass()->reset();
    }

    // Signs the visitor of this installation in with `digest` (the default
    // visitor password's unless given) and stores the identity as the
    // sign-in screens do.
    void signInVisitor(const Digest16* digest = nullptr) {
        const Digest16 d = digest ? *digest : defaultVisitorPasswordDigest();
        LobbyEngine* lobby = LobbyEngine::getInstance();
        lobby->registNetEngine(NetEngine::getInstance());
        bool done = false;
        bool accepted = false;
        lobby->registRegistOrLogonCallback([&](CMD_MB_LogonRsp r) {
            accepted = r.accepted();
            if (accepted) {
                shell::storeAutomaticSignIn(r.success(), r.success().nickName.toUtf8());
            }
        });
        lobby->registListFinCallback([&] { done = true; });
        lobby->registDiscCallback([&](ENUM_DISC_REASON) { done = true; });
        CMD_MB_LogonOtherPlatform req;
        AndroidClass android;
        fillVisitorLogonRequest(req, "phone", android.getUUID().c_str(),
                                android.getMachineID().c_str(), 7, d);
        ASSERT_TRUE(lobby->vistorRegist(req, LobbyAddress::host(), LobbyAddress::port()));
        ASSERT_TRUE(stepUntil([&] { return done; }));
        ASSERT_TRUE(accepted);
        lobby->registRegistOrLogonCallback({});
        lobby->registListFinCallback({});
        lobby->registDiscCallback({});
        ASSERT_TRUE(transportFree());
        store().setBool("UserOrVisitorSinin", false);
        const auto data = shell::digestToData(d);
        store().setData("VisitorBankPassword", data.data(), data.size());
        store().flush();
    }

    // The server's account of the signed-in player.
    kovi::server::Account account() {
        return *accounts.findByUserId(LobbyEngine::getInstance()->getUserId());
    }

    // The sign-in digest the lobby client keeps.
    static Digest16 keptDigest() {
        Digest16 d;
        LobbyEngine::getInstance()->getPasswordUniCode(d.data);
        return d;
    }

    eng::Node* runningLayer() {
        eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
        return scene && !scene->getChildren().empty() ? scene->getChildren().front() : nullptr;
    }
};

}  // namespace servicetest

#pragma once
// The reward screens against the local lobby server: the shell fixture's
// server, host and frame loop, and a visitor signed in through the
// process-wide lobby client the screens use.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "../screens/ShellFixture.h"
#include "KoviClientConfig.h"
#include "LobbyEngine.h"
#include "ShellText.h"
#include "engine/Director.h"
#include "engine/HeadlessBackend.h"
#include "engine/Label.h"

namespace rewardstest {

using namespace std::chrono_literals;

class RewardsFixture : public shelltest::ShellFixture {
protected:
    static constexpr const char* kMachine = "rewards-machine";

    void SetUp() override {
        ShellFixture::SetUp();
        // The desktop host asks the system otherwise; a test machine may have
        // no interface up.
        setenv("KOVI_NETWORK", "on", 1);
        host.clearJournal();
    }
    void TearDown() override {
        unsetenv("KOVI_NETWORK");
        shell::setAllInput(true);
        ShellFixture::TearDown();
    }

    // Signs the visitor in with `password` (the built-in default when empty)
    // and frees the transport.
    void signIn(const std::string& password = {}) {
        Digest16 digest = defaultVisitorPasswordDigest();
        if (!password.empty()) {
            accounts.findOrCreateVisitor(kMachine, "phone", shelltest::asciiDigest(password));
            digest = passwordDigest(password);
        }
        auto* lobby = LobbyEngine::getInstance();
        lobby->registNetEngine(NetEngine::getInstance());
        bool done = false;
        bool accepted = false;
        lobby->registRegistOrLogonCallback([&](CMD_MB_LogonRsp r) { accepted = r.accepted(); });
        lobby->registListFinCallback([&] { done = true; });
        lobby->registDiscCallback([&](ENUM_DISC_REASON) { done = true; });
        CMD_MB_LogonOtherPlatform req;
        fillVisitorLogonRequest(req, "phone", "rewards-uuid", kMachine, 7, digest);
        ASSERT_TRUE(lobby->vistorRegist(req, LobbyAddress::host(), LobbyAddress::port()));
        ASSERT_TRUE(stepUntil([&] { return done; }));
        ASSERT_TRUE(accepted);
        lobby->registRegistOrLogonCallback({});
        lobby->registListFinCallback({});
        lobby->registDiscCallback({});
        ASSERT_TRUE(transportFree());
        userId = lobby->getUserId();
        // What the sign-in screens keep of a visitor.
        store().setBool("UserOrVisitorSinin", false);
        store().setString("VisitorPasswordASCII",
                          shelltest::asciiDigest(
                              password.empty() ? kovi_config::kDefaultVisitorPassword : password));
        const auto kept = shell::digestToData(digest);
        store().setData("VisitorBankPassword", kept.data(), kept.size());
    }

    // A scene holding a plain layer, running, and that layer.
    eng::Layer* runBase() {
        auto* scene = eng::Scene::create();
        auto* base = eng::Layer::create();
        scene->addChild(base);
        eng::Director::getInstance()->runWithScene(scene);
        world.session.step();
        return base;
    }

    // A touch on the centre of `node` as the player would give it.
    void tap(const eng::Node* node) {
        const eng::Rect r = node->getBoundingBoxInWorld();
        backend().tap({r.midX(), r.midY()});
        world.session.step();
    }
    void back() {
        backend().pressBack();
        world.session.step();
    }
    bool inputOn() { return eng::Director::getInstance()->getEventDispatcher().isEnabled(); }
    int64_t gold() { return accounts.gold(userId).value_or(-1); }

    static std::string labelText(const eng::Node* node) {
        const auto* label = dynamic_cast<const eng::Label*>(node);
        return label ? label->getString() : std::string("<no label>");
    }
    // The text of the first label in the subtree of `node`.
    static std::string firstText(const eng::Node* node) {
        if (const auto* label = dynamic_cast<const eng::Label*>(node)) {
            return label->getString();
        }
        for (const eng::Node* child : node->getChildren()) {
            std::string t = firstText(child);
            if (!t.empty()) {
                return t;
            }
        }
        return {};
    }

    // Sprites of `picture` in the subtree of `node` (shown or not).
    static int pictures(const eng::Node* node, const std::string& picture, bool shownOnly = false) {
        int n = 0;
        if (const auto* sprite = dynamic_cast<const eng::Sprite*>(node)) {
            if (sprite->getTexture() && sprite->getTexture()->getPath() == picture &&
                (!shownOnly || sprite->isVisible())) {
                ++n;
            }
        }
        for (const eng::Node* child : node->getChildren()) {
            n += pictures(child, picture, shownOnly);
        }
        return n;
    }

    // Points the screens at `peer` and takes the request it then receives.
    std::optional<kovitest::PeerPacket> requestAt(kovitest::ScriptedPeer& peer) {
        if (!peer.accept() || !peer.expectValidation()) {
            return std::nullopt;
        }
        return peer.recvPacket();
    }

    uint32_t userId = 0;
};

}  // namespace rewardstest

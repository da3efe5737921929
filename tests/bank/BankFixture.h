#pragma once
// The bank's dialogs on the lobby hall's bottom bar, against the local lobby
// server on a loopback port of its own, with a player signed in through the
// process-wide lobby client as the sign-in screens leave it.
#include <gtest/gtest.h>

#include <string>

#include "../screens/ShellFixture.h"
#include "Bank/AgainSetNewBankPassword.h"
#include "Bank/AmendBankPassword.h"
#include "Bank/BankClass.h"
#include "Bank/BankPasswordClass.h"
#include "Bank/BankShared.h"
#include "Bank/DepositRemove.h"
#include "Bank/FrienInformation.h"
#include "Bank/GiveClass.h"
#include "BottomFunction.h"
#include "ModeScene.h"
#include "SingleClass.h"
#include "engine/EditBox.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/SettingsStore.h"

namespace banktest {

using namespace shelltest;

inline constexpr const char* kBankPassword = "Bank2026";

class BankFixture : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        SingleClass::singleClass()->reset();
    }
    void TearDown() override {
        eng::Director::getInstance()->getEventDispatcher().setEnabled(true);
        ShellFixture::TearDown();
        SingleClass::singleClass()->reset();
    }

    // A visitor of this installation whose one digest is `password`'s (the
    // default's when empty), signed in through the lobby client; "id",
    // "gameId" and "UserOrVisitorSinin" stored as the sign-in screens do.
    kovi::server::Account signIn(const std::string& password = {}, int64_t gold = 50000,
                                 int64_t bankGold = 30000) {
        const Digest16 digest =
            password.empty() ? defaultVisitorPasswordDigest() : passwordDigest(password);
        const std::string ascii = digest.toUtf8();
        kovi::server::Account a =
            accounts.findOrCreateVisitor(AndroidClass().getMachineID(), "Giver", ascii);
        accounts.update(a.userId, [&](kovi::server::Account& x) {
            x.gold = gold;
            x.bankGold = bankGold;
            return true;
        });
        LobbyEngine* lobby = LobbyEngine::getInstance();
        lobby->registNetEngine(NetEngine::getInstance());
        bool done = false;
        bool accepted = false;
        lobby->registRegistOrLogonCallback([&](CMD_MB_LogonRsp r) { accepted = r.accepted(); });
        lobby->registListFinCallback([&] { done = true; });
        lobby->registDiscCallback([&](ENUM_DISC_REASON) { done = true; });
        CMD_MB_LogonOtherPlatform req;
        fillVisitorLogonRequest(req, "bank-phone", "bank-uuid",
                                AndroidClass().getMachineID().c_str(), 7, digest);
        EXPECT_TRUE(lobby->vistorRegist(req, LobbyAddress::host(), LobbyAddress::port()));
        EXPECT_TRUE(stepUntil([&] { return done; }));
        EXPECT_TRUE(accepted);
        lobby->registRegistOrLogonCallback({});
        lobby->registListFinCallback({});
        lobby->registDiscCallback({});
        EXPECT_TRUE(transportFree());
        store().setInt("id", static_cast<int>(lobby->getUserId()));
        store().setInt("gameId", static_cast<int>(lobby->getGameId()));
        store().setBool("UserOrVisitorSinin", false);
        return *accounts.findByUserId(a.userId);
    }

    // The lobby hall with its bottom bar, drawn once.
    BottomFunction* openHall() {
        world.run(ModeScene::createScene());
        step();
        ModeScene* hall = runningScreen<ModeScene>();
        EXPECT_NE(hall, nullptr);
        return hall ? dynamic_cast<BottomFunction*>(hall->getChildByTag(ModeScene::kTagBottom))
                    : nullptr;
    }

    // The bank opened as a player would: the bank button, the gate, the
    // bank password, OK, and the server's acceptance.
    BankClass* openBank(BottomFunction* bar, const std::string& password = kBankPassword) {
        bar->botBankButtonTo();
        step();
        auto* gate = dynamic_cast<BankPasswordClass*>(bar->getChildByTag(BankPasswordClass::kTag));
        EXPECT_NE(gate, nullptr);
        if (gate == nullptr) {
            return nullptr;
        }
        type(gate->passwordBox(), password);
        gate->confirmBtn();
        EXPECT_TRUE(stepUntil([&] { return bar->getChildByTag(BankClass::kTag) != nullptr; }));
        step();
        return dynamic_cast<BankClass*>(bar->getChildByTag(BankClass::kTag));
    }

    void step(int frames = 1) { world.session.step(frames); }
    void tap(eng::Vec2 p) {
        backend().tap(p);
        step();
    }
    static eng::Vec2 centreOf(const eng::Node* node) {
        const eng::Rect r = node->getBoundingBoxInWorld();
        return {r.midX(), r.midY()};
    }
    void tapNode(const eng::Node* node) { tap(centreOf(node)); }
    // Types into a box as a player would: touch, text, return.
    void type(eng::EditBox* box, const std::string& typed) {
        tapNode(box);
        backend().typeText(typed);
        backend().pressReturn();
        step();
    }
    bool inputOn() const { return eng::Director::getInstance()->getEventDispatcher().isEnabled(); }
    // Frames until nothing of `node` waits for an answer any more.
    bool settled(const std::function<bool()>& done) { return stepUntil(done) && transportFree(); }

    // The label text of a prompt picture (the first label in it).
    static std::string promptText(const eng::Node* prompt) {
        if (prompt == nullptr) {
            return "<no prompt>";
        }
        for (const eng::Node* child : prompt->getChildren()) {
            if (auto* l = dynamic_cast<const eng::Label*>(child)) {
                return l->getString();
            }
        }
        return "<no text>";
    }
    // The OK button of a prompt picture.
    static eng::MenuItem* promptOk(const eng::Node* prompt) {
        for (const eng::Node* child : prompt->getChildren()) {
            if (auto* menu = dynamic_cast<const eng::Menu*>(child)) {
                for (eng::Node* item : menu->getChildren()) {
                    if (auto* ok = dynamic_cast<eng::MenuItem*>(item)) {
                        return ok;
                    }
                }
            }
        }
        return nullptr;
    }
};

}  // namespace banktest

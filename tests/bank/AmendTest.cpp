// The change of the bank password, as the personal-information screen opens
// it: its checks, a visitor's change replacing the stored digest, an
// account's change storing nothing, the server's refusal and a lost
// connection.
#include <memory>

#include "BankFixture.h"
#include "ShellText.h"

namespace {

using namespace banktest;

constexpr const char* kNew = "Changed99";

class Amend : public BankFixture {
protected:
    AmendBankPassword* open() {
        account_ = signIn(kBankPassword);
        auto* scene = eng::Scene::create();
        screen_ = eng::Layer::create();
        scene->addChild(screen_);
        world.run(scene);
        auto* dialog = AmendBankPassword::create();
        // The fixture's teardown closes a dialog still open: count outside it.
        dialog->onClosed = [closed = closed_] { ++*closed; };
        screen_->addChild(dialog, 0, AmendBankPassword::kTag);
        step();
        return dialog;
    }
    void enter(AmendBankPassword* d, const std::string& o, const std::string& n,
               const std::string& c) {
        d->oldPasswordBox()->setText(o);
        d->newPasswordBox()->setText(n);
        d->confirmationBox()->setText(c);
        d->confirmMenuCallBack();
    }
    // The prompt's picture, inside its layer.
    static eng::Node* prompt(AmendBankPassword* d) {
        eng::Node* layer = d->getChildByTag(AmendBankPassword::kTagPrompt);
        return layer && !layer->getChildren().empty() ? layer->getChildren().front() : nullptr;
    }
    bool answered(AmendBankPassword* d) {
        return settled([&] { return prompt(d) != nullptr; });
    }
    Digest16 kept() {
        Digest16 d;
        LobbyEngine::getInstance()->getPasswordUniCode(d.data);
        return d;
    }

    kovi::server::Account account_;
    eng::Layer* screen_ = nullptr;
    std::shared_ptr<int> closed_ = std::make_shared<int>(0);
};

TEST_F(Amend, TheChecksRunInOrderAndTheOldPasswordOnlyHasToBeThere) {
    AmendBankPassword* dialog = open();
    // Sixteen non-ASCII characters are 32 bytes.
    std::string wide;
    for (int i = 0; i < 16; ++i) {
        wide += "\xC3\xA4";
    }
    struct Case {
        const char* o;
        std::string n;
        std::string c;
        const char* key;
    } cases[] = {
        {"", "", "", "bankPasswordPrompt-5"},
        {"x", "", "", "bankPasswordPrompt-6"},
        {"x", "abcdef", "", "bankPasswordPrompt-7"},
        {"x", "abc12", "abcdeg", "bankPasswordPrompt-3"},
        {"x", wide, wide, "bankPasswordPrompt-3"},
        {"x", "abc de", "abc de", "bankPasswordPrompt-4"},
        {"x", "abcdef", "abcdeg", "bankPasswordPrompt-2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        enter(dialog, c.o, c.n, c.c);
        EXPECT_EQ(promptText(prompt(dialog)), bank::rewardText(c.key));
        EXPECT_EQ(dialog->getChildByTag(AmendBankPassword::kTagProtect), nullptr);
        EXPECT_EQ(LobbyEngine::getInstance()->getPendingOp(), LOBBY_OP_NONE);
        EXPECT_TRUE(inputOn());
        promptOk(prompt(dialog))->activate();
        step();
        EXPECT_EQ(prompt(dialog), nullptr);
        EXPECT_NE(screen_->getChildByTag(AmendBankPassword::kTag), nullptr);
    }
    // An old password of any form goes out as its digest; the server refuses it.
    const Digest16 before = kept();
    enter(dialog, "\xC3\xA4 _", "abcdefZ", "abcdefZ");
    EXPECT_NE(dialog->getChildByTag(AmendBankPassword::kTagProtect), nullptr);
    ASSERT_TRUE(answered(dialog));
    EXPECT_EQ(promptText(prompt(dialog)), "The old password is wrong.");
    EXPECT_FALSE(dialog->passwordChanged());
    EXPECT_EQ(kept(), before);
    promptOk(prompt(dialog))->activate();
    step();
    EXPECT_NE(screen_->getChildByTag(AmendBankPassword::kTag), nullptr);
    EXPECT_EQ(dialog->newPasswordBox()->getText(), "abcdefZ");
}

TEST_F(Amend, AVisitorsChangeReplacesTheStoredDigestAndClosesOnOk) {
    AmendBankPassword* dialog = open();
    enter(dialog, kBankPassword, kNew, kNew);
    EXPECT_FALSE(inputOn());
    ASSERT_TRUE(answered(dialog));
    EXPECT_EQ(promptText(prompt(dialog)), "The password is changed.");
    EXPECT_EQ(dialog->getChildByTag(AmendBankPassword::kTagProtect), nullptr);
    EXPECT_TRUE(inputOn());
    EXPECT_TRUE(dialog->passwordChanged());
    EXPECT_EQ(store().getData("VisitorBankPassword"), shell::digestToData(passwordDigest(kNew)));
    EXPECT_EQ(store().getString("VisitorPasswordASCII"), asciiDigest(kNew));
    EXPECT_EQ(kept(), passwordDigest(kNew));
    EXPECT_EQ(accounts.findByUserId(account_.userId)->bankPassword, asciiDigest(kNew));
    promptOk(prompt(dialog))->activate();
    step();
    EXPECT_EQ(screen_->getChildByTag(AmendBankPassword::kTag), nullptr);
    EXPECT_EQ(*closed_, 1);
}

TEST_F(Amend, AnAccountsChangeStoresNothing) {
    AmendBankPassword* dialog = open();
    store().setBool("UserOrVisitorSinin", true);
    const auto storedBefore = store().getData("VisitorBankPassword");
    const Digest16 before = kept();
    enter(dialog, kBankPassword, kNew, kNew);
    ASSERT_TRUE(answered(dialog));
    EXPECT_TRUE(dialog->passwordChanged());
    EXPECT_EQ(store().getData("VisitorBankPassword"), storedBefore);
    EXPECT_FALSE(store().contains("VisitorPasswordASCII"));
    EXPECT_EQ(kept(), before);
}

TEST_F(Amend, AServerCloseWhileTheChangeIsOutEndsIt) {
    AmendBankPassword* dialog = open();
    kovitest::ScriptedPeer peer;
    LobbyAddress::set("127.0.0.1", peer.port());
    enter(dialog, kBankPassword, kNew, kNew);
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(peer.expectValidation());
    ASSERT_TRUE(peer.recvPacket());
    peer.close();
    ASSERT_TRUE(stepUntil([&] { return prompt(dialog) != nullptr; }));
    EXPECT_EQ(promptText(prompt(dialog)), bank::stringsText("Disconect"));
    EXPECT_EQ(dialog->getChildByTag(AmendBankPassword::kTagProtect), nullptr);
    EXPECT_TRUE(inputOn());
    EXPECT_FALSE(dialog->passwordChanged());
    EXPECT_EQ(kept(), passwordDigest(kBankPassword));
}

}  // namespace

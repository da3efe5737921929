// The first bank password of a visitor who signs in with the default
// password: opened from the bottom bar's safety reminder or from another
// screen, its checks, the server setting it, the digest stored for the next
// sign-in, the verification that opens the bank, refusals and lost
// connections.
#include "BankFixture.h"
#include "ShellText.h"

namespace {

using namespace banktest;

constexpr const char* kFirst = "First123";

class FirstPassword : public BankFixture {
protected:
    // The bar's way: the bank button, the reminder, its modify button.
    AgainSetNewBankPassword* openFromBar() {
        account_ = signIn();
        bar_ = openHall();
        bar_->botBankButtonTo();
        step();
        eng::Node* tips = bar_->getChildByTag(BottomFunction::kTagSafetyTips);
        EXPECT_NE(tips, nullptr);
        if (tips == nullptr) {
            return nullptr;
        }
        const eng::Size s = tips->getContentSize();
        tap(tips->convertToWorldSpace({s.width / 2 + 60, s.height / 5.8f}));
        step();
        return dialogOn(bar_, BottomFunction::kTagNewBankPassword);
    }
    static AgainSetNewBankPassword* dialogOn(eng::Node* parent, int tag) {
        return dynamic_cast<AgainSetNewBankPassword*>(parent->getChildByTag(tag));
    }
    static eng::Node* prompt(AgainSetNewBankPassword* d) {
        return d->getChildByTag(AgainSetNewBankPassword::kTagPrompt);
    }
    void enter(AgainSetNewBankPassword* d, const std::string& n, const std::string& c) {
        d->newPasswordBox()->setText(n);
        d->confirmationBox()->setText(c);
        d->onGotoModifyPasswordBtn();
    }
    Digest16 kept() {
        Digest16 d;
        LobbyEngine::getInstance()->getPasswordUniCode(d.data);
        return d;
    }

    kovi::server::Account account_;
    BottomFunction* bar_ = nullptr;
};

TEST_F(FirstPassword, TheRemindersModifyButtonOpensTheDialogInItsPlace) {
    AgainSetNewBankPassword* dialog = openFromBar();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getLocalZOrder(), 6);
    EXPECT_EQ(bar_->getChildByTag(BottomFunction::kTagSafetyTips), nullptr);
    EXPECT_EQ(SingleClass::singleClass()->openBankAfterNewPassword, 1);
    EXPECT_TRUE(backend().drewPictureAt("SetPresonInformation/amendBankPasswordTitle.png",
                                        {200, 120 + 100 - 16}))
        << backend().describe();
}

TEST_F(FirstPassword, TheChecksRunInOrderAndSendNothing) {
    AgainSetNewBankPassword* dialog = openFromBar();
    ASSERT_NE(dialog, nullptr);
    struct Case {
        const char* n;
        const char* c;
        const char* key;
    } cases[] = {
        {"", "", "bankPasswordPrompt-6"},
        {"abcdef", "", "bankPasswordPrompt-11"},
        {"abc12", "abcdef", "bankPasswordPrompt-3"},
        {"abcdef", "abc12", "bankPasswrodPrompt-12"},
        {"abc de", "abc de", "bankPasswordPrompt-4"},
        {"abc_12", "abc_13", "bankPasswordPrompt-4"},
        {"\xC3\xA4"
         "bcde",
         "\xC3\xA4"
         "bcde",
         "bankPasswordPrompt-4"},
        {"Zbcdef", "Zbcdeg", "bankPasswordPrompt-2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.n) + " / " + c.c);
        enter(dialog, c.n, c.c);
        EXPECT_EQ(promptText(prompt(dialog)), bank::rewardText(c.key));
        EXPECT_TRUE(inputOn());
        EXPECT_EQ(dialog->getChildByTag(AgainSetNewBankPassword::kTagFrame)
                      ->getChildByTag(AgainSetNewBankPassword::kTagCheckSpinner),
                  nullptr);
        EXPECT_EQ(LobbyEngine::getInstance()->getPendingOp(), LOBBY_OP_NONE);
        // Its OK removes only the prompt.
        promptOk(prompt(dialog))->activate();
        step();
        EXPECT_EQ(prompt(dialog), nullptr);
        EXPECT_NE(dialogOn(bar_, BottomFunction::kTagNewBankPassword), nullptr);
    }
}

TEST_F(FirstPassword, SetFromTheBarItOpensTheBankAndTheNextSignInUsesIt) {
    AgainSetNewBankPassword* dialog = openFromBar();
    ASSERT_NE(dialog, nullptr);
    const Digest16 expected = passwordDigest(kFirst);
    enter(dialog, kFirst, kFirst);
    EXPECT_FALSE(inputOn());
    ASSERT_TRUE(settled([&] { return prompt(dialog) != nullptr; }));
    EXPECT_EQ(promptText(prompt(dialog)), "The password is changed.");
    EXPECT_TRUE(inputOn());
    // Stored in both forms, kept as the sign-in digest, known to the server.
    EXPECT_EQ(store().getData("VisitorBankPassword"), shell::digestToData(expected));
    EXPECT_EQ(store().getData("VisitorBankPassword").size(), 66u);
    EXPECT_EQ(store().getString("VisitorPasswordASCII"), asciiDigest(kFirst));
    EXPECT_EQ(kept(), expected);
    EXPECT_EQ(accounts.findByUserId(account_.userId)->bankPassword, asciiDigest(kFirst));
    EXPECT_EQ(accounts.findByUserId(account_.userId)->password, asciiDigest(kFirst));

    // OK: the server checks the new password, then the bank takes the place.
    promptOk(prompt(dialog))->activate();
    EXPECT_TRUE(dialog->verifyingNewPassword());
    EXPECT_FALSE(inputOn());
    ASSERT_TRUE(stepUntil([&] { return bar_->getChildByTag(BankClass::kTag) != nullptr; }));
    EXPECT_EQ(bar_->getChildByTag(BankClass::kTag)->getLocalZOrder(), 4);
    EXPECT_EQ(bar_->getChildByTag(BottomFunction::kTagNewBankPassword), nullptr);
    EXPECT_EQ(SingleClass::singleClass()->bankPassword, kFirst);
    EXPECT_TRUE(inputOn());

    // Closed, the bank now asks for the password instead of a new one.
    dynamic_cast<BankClass*>(bar_->getChildByTag(BankClass::kTag))->bankCloseBtn();
    ASSERT_TRUE(transportFree());
    bar_->botBankButtonTo();
    step();
    EXPECT_NE(bar_->getChildByTag(BottomFunction::kTagBankPassword), nullptr);
    EXPECT_EQ(bar_->getChildByTag(BottomFunction::kTagSafetyTips), nullptr);

    // The next automatic sign-in sends the new digest, and the server takes it.
    EXPECT_EQ(visitorLogonDigest(store()), expected);
    bar_->removeChildByTag(BottomFunction::kTagBankPassword);
    LobbyEngine* lobby = LobbyEngine::getInstance();
    bool accepted = false;
    bool done = false;
    lobby->registRegistOrLogonCallback([&](CMD_MB_LogonRsp r) { accepted = r.accepted(); });
    lobby->registListFinCallback([&] { done = true; });
    lobby->registDiscCallback([&](ENUM_DISC_REASON) { done = true; });
    CMD_MB_LogonOtherPlatform req;
    fillVisitorLogonRequest(req, "bank-phone", "bank-uuid", AndroidClass().getMachineID().c_str(),
                            7, visitorLogonDigest(store()));
    ASSERT_TRUE(lobby->vistorRegist(req, LobbyAddress::host(), LobbyAddress::port()));
    ASSERT_TRUE(stepUntil([&] { return done; }));
    EXPECT_TRUE(accepted);
}

TEST_F(FirstPassword, FromAnotherScreenWithoutTheBankItOnlyCloses) {
    account_ = signIn();
    bar_ = openHall();
    SingleClass::singleClass()->openBankAfterNewPassword = 0;
    auto* dialog = AgainSetNewBankPassword::create();
    int closed = 0;
    dialog->onClosed = [&] { ++closed; };
    bar_->getParent()->addChild(dialog, 6, 205);
    step();
    enter(dialog, kFirst, kFirst);
    ASSERT_TRUE(settled([&] { return prompt(dialog) != nullptr; }));
    EXPECT_EQ(kept(), passwordDigest(kFirst));
    promptOk(prompt(dialog))->activate();
    step();
    EXPECT_EQ(bar_->getParent()->getChildByTag(205), nullptr);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(LobbyEngine::getInstance()->getPendingOp(), LOBBY_OP_NONE);
    EXPECT_EQ(bar_->getChildByTag(BankClass::kTag), nullptr);
    EXPECT_TRUE(SingleClass::singleClass()->bankPassword.empty());
}

TEST_F(FirstPassword, ARefusalStoresNothing) {
    AgainSetNewBankPassword* dialog = openFromBar();
    ASSERT_NE(dialog, nullptr);
    const Digest16 before = kept();
    const auto storedBefore = store().getData("VisitorBankPassword");
    // The server no longer has the default as this player's bank password.
    accounts.update(account_.userId, [](kovi::server::Account& a) {
        a.bankPassword = asciiDigest("Elsewhere1");
        return true;
    });
    enter(dialog, kFirst, kFirst);
    ASSERT_TRUE(settled([&] { return prompt(dialog) != nullptr; }));
    EXPECT_EQ(promptText(prompt(dialog)), "The old password is wrong.");
    EXPECT_EQ(kept(), before);
    EXPECT_EQ(store().getData("VisitorBankPassword"), storedBefore);
    EXPECT_EQ(dialog->newPasswordBox()->getText(), kFirst);
    // The back key takes the prompt, then the dialog.
    backend().pressBack();
    step();
    EXPECT_EQ(prompt(dialog), nullptr);
    EXPECT_NE(dialogOn(bar_, BottomFunction::kTagNewBankPassword), nullptr);
    backend().pressBack();
    step();
    EXPECT_EQ(dialogOn(bar_, BottomFunction::kTagNewBankPassword), nullptr);
}

TEST_F(FirstPassword, AConnectionLostDuringTheVerificationClosesTheDialogOnOk) {
    AgainSetNewBankPassword* dialog = openFromBar();
    ASSERT_NE(dialog, nullptr);
    enter(dialog, kFirst, kFirst);
    ASSERT_TRUE(settled([&] { return prompt(dialog) != nullptr; }));
    kovitest::ScriptedPeer peer;
    LobbyAddress::set("127.0.0.1", peer.port());
    promptOk(prompt(dialog))->activate();
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(peer.expectValidation());
    ASSERT_TRUE(peer.recvPacket());
    peer.close();  // closed by the server while the query is out
    ASSERT_TRUE(stepUntil([&] { return !dialog->verifyingNewPassword(); }));
    EXPECT_EQ(dialog->getChildByTag(AgainSetNewBankPassword::kTagVerificationSpinner), nullptr);
    ASSERT_NE(prompt(dialog), nullptr);
    EXPECT_EQ(promptText(prompt(dialog)), bank::loginText("isBankConnect"));
    EXPECT_TRUE(inputOn());
    promptOk(prompt(dialog))->activate();
    step();
    EXPECT_EQ(dialogOn(bar_, BottomFunction::kTagNewBankPassword), nullptr);
    // The new password stays set and stored.
    EXPECT_EQ(kept(), passwordDigest(kFirst));
}

}  // namespace

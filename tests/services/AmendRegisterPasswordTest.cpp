// The login password dialog against the local lobby server: its checks in
// order, an accepted change stored in both forms of the current sign-in, and a
// refusal that keeps the dialog open.
#include <gtest/gtest.h>

#include "Bank/BankShared.h"
#include "KoviClientConfig.h"
#include "Services/AmendRegisterPassword.h"
#include "ServicesFixture.h"

namespace {

// Several rows break more than one rule, and the expected key shows which rule is tested first.
// "abc 123" with the confirmation "different" must report the forbidden character, so characters
// are checked before the two entries are compared.
TEST(AmendRegisterPasswordChecks, FirstFailingCheckGivesItsMessage) {
    struct Case {
        const char* oldPassword;
        const char* newPassword;
        const char* confirmation;
        const char* key;
    };
    // The accepted length is 6 to 16: "abc12" has 5 characters and "abcdefghij1234567" has 17, and
    // both give the length message, while "abc123" gets as far as the comparison. The accented row
    // is split into pieces because a hex escape takes in all hex digits that follow, so "\xA9" and
    // "12" in one literal would be read as a single escape.
    const std::vector<Case> cases = {
        {"", "", "", "bankPasswordPrompt-8"},
        {"old", "", "", "bankPasswordPrompt-9"},
        {"old", "abc123", "", "bankPasswordPrompt-10"},
        {"old", "abc12", "abc12", "bankPasswordPrompt-3"},
        {"old", "abcdefghij1234567", "x", "bankPasswordPrompt-3"},
        {"old", "abc 123", "different", "registerPasswordPrompt-4"},
        {"old", "abc!123", "abc!123", "registerPasswordPrompt-4"},
        {"old",
         "abc\xC3\xA9"
         "12",
         "abc\xC3\xA9"
         "12",
         "registerPasswordPrompt-4"},
        {"old", "abc123", "abc124", "bankPasswordPrompt-2"},
        {"x", "Zz09AzazAZ123456", "Zz09AzazAZ123456", ""},
    };
    for (const Case& c : cases) {
        // STREQ compares the characters of the keys; EXPECT_EQ on two char pointers would compare
        // addresses.
        EXPECT_STREQ(
            AmendRegisterPassword::firstFailedCheck(c.oldPassword, c.newPassword, c.confirmation),
            c.key)
            << c.newPassword;
    }
}

class AmendRegisterPasswordTest : public servicetest::ServicesFixture {
protected:
    // The scene has to be running before the dialog is added, and the step then gives the dialog a
    // frame. A test that reads the dialog after it has left the scene must keep its own reference.
    AmendRegisterPassword* open() {
        auto* scene = eng::Scene::create();
        world.run(scene);
        auto* dialog = AmendRegisterPassword::create();
        scene->addChild(dialog, 5);
        world.session.step();
        return dialog;
    }
    // The new password goes into both boxes, so the comparison check cannot be what stops these
    // changes.
    void fill(AmendRegisterPassword* d, const std::string& o, const std::string& n) {
        d->oldPasswordBox()->setText(o);
        d->newPasswordBox()->setText(n);
        d->confirmPasswordBox()->setText(n);
    }
    // The dispatcher belongs to the director, so this tells whether input is on for the whole
    // application, not just for the dialog.
    bool inputOn() { return eng::Director::getInstance()->getEventDispatcher().isEnabled(); }
};

TEST_F(AmendRegisterPasswordTest, AcceptedChangeStoresBothFormsAndTheOkButtonCloses) {
    signInVisitor();
    const std::string oldPassword = kovi_config::kDefaultVisitorPassword;
    AmendRegisterPassword* dialog = open();
    // Closing the prompt takes the dialog off its parent, and the last line still reads the
    // dialog, so this reference has to outlive the removal.
    eng::RefPtr<AmendRegisterPassword> keep(dialog);
    fill(dialog, oldPassword, "Secret99");
    dialog->confirmMenuCallBack();
    ASSERT_TRUE(
        stepUntil([&] { return dialog->getChildByTag(AmendRegisterPassword::kTagPrompt); }));
    EXPECT_TRUE(dialog->passwordChanged());
    EXPECT_TRUE(inputOn());
    EXPECT_TRUE(backend().drewText("The password is changed."));

    const Digest16 digest = passwordDigest("Secret99");
    EXPECT_EQ(account().password, digest.toUtf8());
    // The visitor's one digest, in both its stored forms: the avatar change sends the data form.
    EXPECT_EQ(shell::digestFromData(store().getData("VisitorBankPassword")), digest);
    EXPECT_EQ(store().getString("VisitorPasswordASCII"), digest.toUtf8());
    EXPECT_EQ(keptDigest(), digest);
    EXPECT_FALSE(bank::signsInWithDefaultPassword());

    dialog->closePromptLayer();
    EXPECT_EQ(dialog->getParent(), nullptr);
}

TEST_F(AmendRegisterPasswordTest, AccountChangeWritesTheAccountsForms) {
    signInVisitor();
    // This flag moves the writes from the visitor's keys to "password" and "UserPasswordASCII".
    // The session itself is still the visitor's, which is why the old password is the visitor
    // default.
    store().setBool("UserOrVisitorSinin", true);
    AmendRegisterPassword* dialog = open();
    fill(dialog, kovi_config::kDefaultVisitorPassword, "Other123");
    dialog->confirmMenuCallBack();
    ASSERT_TRUE(stepUntil([&] { return dialog->passwordChanged(); }));
    const Digest16 digest = passwordDigest("Other123");
    EXPECT_EQ(shell::digestFromData(store().getData("password")), digest);
    EXPECT_EQ(store().getString("UserPasswordASCII"), digest.toUtf8());
}

TEST_F(AmendRegisterPasswordTest, RefusalKeepsTheDialogAndStoresNothing) {
    signInVisitor();
    AmendRegisterPassword* dialog = open();
    // The old password is wrong but not empty and the new one keeps the rules, so the local checks
    // pass and the refusal comes from the server.
    fill(dialog, "notTheOld1", "Secret99");
    dialog->confirmMenuCallBack();
    ASSERT_TRUE(
        stepUntil([&] { return dialog->getChildByTag(AmendRegisterPassword::kTagPrompt); }));
    EXPECT_FALSE(dialog->passwordChanged());
    EXPECT_TRUE(backend().drewText("The old password is wrong."));
    EXPECT_TRUE(inputOn());
    EXPECT_TRUE(bank::signsInWithDefaultPassword());
    dialog->closePromptLayer();
    // After an accepted change the same call removes the dialog; here it may only take away the
    // prompt, and the typed text stays.
    EXPECT_NE(dialog->getParent(), nullptr);
    EXPECT_EQ(dialog->newPasswordBox()->getText(), "Secret99");

    // A failed check: its message, input on, nothing sent.
    dialog->newPasswordBox()->setText("short");
    // "short" has 5 characters. The confirmation box still holds "Secret99", yet the length
    // message comes first, as in the table of checks.
    dialog->confirmMenuCallBack();
    world.session.step();
    EXPECT_TRUE(backend().drewText(
        servicetest::text("getReward/getRewardStrings.xml", "bankPasswordPrompt-3")));
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(dialog->getChildByTag(AmendRegisterPassword::kTagProtect), nullptr);
}

}  // namespace

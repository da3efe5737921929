// Every way a request of the bank's password dialogs can end gives input
// back and removes the busy sign: a refusal without a text (which shows the
// dialog's own fallback, never the bank's text about balances), an answer of
// a kind the request does not expect, and a close by the server before any
// answer. A lobby that says only what the test tells it.
#include "BankFixture.h"
#include "Protocol/RecordCodec.h"

namespace {

using namespace banktest;

// How the lobby ends the request that is out: with an answer of `sub`
// carrying an empty message, or (sub 0) by closing the connection.
struct Ending {
    const char* what;
    int sub;
};

// The three endings, for a request refused with `refusal` and answered
// otherwise with `otherKind`.
std::vector<Ending> endings(int refusal, int otherKind) {
    return {{"refusal without a text", refusal},
            {"an answer of another kind", otherKind},
            {"a close by the server", 0}};
}

class RequestEnds : public BankFixture {
protected:
    void toPeer() { LobbyAddress::set("127.0.0.1", peer.port()); }
    // Waits for the request, then ends it as `e` says.
    void end(const Ending& e) {
        ASSERT_TRUE(peer.accept());
        ASSERT_TRUE(peer.expectValidation());
        ASSERT_TRUE(peer.recvPacket().has_value());
        if (e.sub == 0) {
            peer.close();
            return;
        }
        const auto bytes = rec::encode(CMD_GP_OperateResult{});
        ASSERT_TRUE(peer.sendPacket(MDM_GP_USER_SERVICE, static_cast<uint16_t>(e.sub),
                                    std::vector<uint8_t>(bytes.begin(), bytes.end())));
    }
    // The text a case's prompt must show: the dialog's fallback for an
    // answer, its lost-connection text for a close.
    static std::string expected(const Ending& e, const char* fallbackKey, const std::string& lost) {
        EXPECT_NE(bank::loginText(fallbackKey), bank::loginText(bank::kNoMessageKey));
        return e.sub == 0 ? lost : bank::loginText(fallbackKey);
    }
    kovitest::ScriptedPeer peer;
};

TEST_F(RequestEnds, TheGatesCheck) {
    signIn(kBankPassword);
    BottomFunction* bar = openHall();
    bar->botBankButtonTo();
    step();
    auto* gate = dynamic_cast<BankPasswordClass*>(bar->getChildByTag(BankPasswordClass::kTag));
    ASSERT_NE(gate, nullptr);
    eng::Node* frame = gate->getChildren().front();
    toPeer();
    for (const Ending& e : endings(SUB_GP_USER_INSURE_FAILURE, SUB_GP_OPERATE_SUCCESS)) {
        SCOPED_TRACE(e.what);
        gate->passwordBox()->setText(kBankPassword);
        gate->confirmBtn();
        end(e);
        ASSERT_TRUE(
            settled([&] { return gate->getChildByTag(BankPasswordClass::kTagPrompt) != nullptr; }));
        EXPECT_EQ(promptText(gate->getChildByTag(BankPasswordClass::kTagPrompt)),
                  expected(e, bank::kCheckNoMessageKey, bank::loginText("isBankConnect")));
        EXPECT_TRUE(inputOn());
        EXPECT_FALSE(gate->checking());
        EXPECT_EQ(frame->getChildByTag(BankPasswordClass::kTagSpinner), nullptr);
        EXPECT_EQ(bar->getChildByTag(BankClass::kTag), nullptr);
        gate->removeChildByTag(BankPasswordClass::kTagPrompt);
    }
}

TEST_F(RequestEnds, TheFirstBankPasswordsChange) {
    signIn();
    BottomFunction* bar = openHall();
    SingleClass::singleClass()->openBankAfterNewPassword = 1;
    auto* dialog = AgainSetNewBankPassword::create();
    bar->addChild(dialog, 6, BottomFunction::kTagNewBankPassword);
    step();
    const auto storedBefore = store().getData("VisitorBankPassword");
    toPeer();
    for (const Ending& e : endings(SUB_GP_OPERATE_FAILURE, SUB_GP_USER_INSURE_FAILURE)) {
        SCOPED_TRACE(e.what);
        dialog->newPasswordBox()->setText("First123");
        dialog->confirmationBox()->setText("First123");
        dialog->onGotoModifyPasswordBtn();
        end(e);
        const auto prompt = [&] {
            return dialog->getChildByTag(AgainSetNewBankPassword::kTagPrompt);
        };
        ASSERT_TRUE(settled([&] { return prompt() != nullptr; }));
        EXPECT_EQ(promptText(prompt()),
                  expected(e, bank::kPasswordNotSetKey, bank::loginText("isBankConnect")));
        EXPECT_TRUE(inputOn());
        EXPECT_EQ(dialog->getChildByTag(AgainSetNewBankPassword::kTagFrame)
                      ->getChildByTag(AgainSetNewBankPassword::kTagCheckSpinner),
                  nullptr);
        EXPECT_EQ(store().getData("VisitorBankPassword"), storedBefore);
        // Its OK leaves the dialog open for another try.
        promptOk(prompt())->activate();
        step();
        EXPECT_EQ(prompt(), nullptr);
        ASSERT_EQ(bar->getChildByTag(BottomFunction::kTagNewBankPassword), dialog);
    }
    dialog->newPasswordBox()->setText("First123");
    dialog->confirmationBox()->setText("First123");
    dialog->onGotoModifyPasswordBtn();
    end({"success without a text", SUB_GP_OPERATE_SUCCESS});
    ASSERT_TRUE(settled(
        [&] { return dialog->getChildByTag(AgainSetNewBankPassword::kTagPrompt) != nullptr; }));
    EXPECT_EQ(promptText(dialog->getChildByTag(AgainSetNewBankPassword::kTagPrompt)),
              bank::loginText(bank::kPasswordSetKey));
}

TEST_F(RequestEnds, TheChangeOfTheBankPassword) {
    signIn(kBankPassword);
    auto* scene = eng::Scene::create();
    auto* screen = eng::Layer::create();
    scene->addChild(screen);
    world.run(scene);
    auto* dialog = AmendBankPassword::create();
    screen->addChild(dialog, 0, AmendBankPassword::kTag);
    step();
    toPeer();
    const auto prompt = [&]() -> eng::Node* {
        eng::Node* layer = dialog->getChildByTag(AmendBankPassword::kTagPrompt);
        return layer && !layer->getChildren().empty() ? layer->getChildren().front() : nullptr;
    };
    const auto change = [&] {
        dialog->oldPasswordBox()->setText(kBankPassword);
        dialog->newPasswordBox()->setText("Changed99");
        dialog->confirmationBox()->setText("Changed99");
        dialog->confirmMenuCallBack();
    };
    for (const Ending& e : endings(SUB_GP_OPERATE_FAILURE, SUB_GP_USER_INSURE_FAILURE)) {
        SCOPED_TRACE(e.what);
        change();
        end(e);
        ASSERT_TRUE(settled([&] { return prompt() != nullptr; }));
        EXPECT_EQ(promptText(prompt()),
                  expected(e, bank::kPasswordNotChangedKey, bank::stringsText("Disconect")));
        EXPECT_TRUE(inputOn());
        EXPECT_EQ(dialog->getChildByTag(AmendBankPassword::kTagProtect), nullptr);
        EXPECT_FALSE(dialog->passwordChanged());
        promptOk(prompt())->activate();
        step();
        ASSERT_EQ(screen->getChildByTag(AmendBankPassword::kTag), dialog);
    }
    // A change confirmed without a text says so in the dialog's own words.
    change();
    end({"success without a text", SUB_GP_OPERATE_SUCCESS});
    ASSERT_TRUE(settled([&] { return prompt() != nullptr; }));
    EXPECT_EQ(promptText(prompt()), bank::loginText(bank::kPasswordChangedKey));
    EXPECT_TRUE(dialog->passwordChanged());
}

}  // namespace

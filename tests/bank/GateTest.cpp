// The bank password gate between the bottom bar and the bank: the form
// checks, the server's acceptance and refusal, a lost connection, a query
// that cannot start and the wait for a free transport.
#include "BankFixture.h"
#include "Protocol/RecordCodec.h"

namespace {

using namespace banktest;

// Each test opens the gate through openGate, drives it through its password box and OK, and
// watches the children of bar_ to see which dialog is up. The bank and the gate both hang on bar_
// under their own tags, so a finished check shows as one tag replacing the other.
class Gate : public BankFixture {
protected:
    // Signs in, presses the bar's bank button and steps a frame before looking for the gate. The
    // result is null when no gate came up, so callers assert on it before use. bar_ is kept
    // because it outlives the gate.
    BankPasswordClass* openGate() {
        signIn(kBankPassword);
        bar_ = openHall();
        bar_->botBankButtonTo();
        step();
        return dynamic_cast<BankPasswordClass*>(bar_->getChildByTag(BankPasswordClass::kTag));
    }
    eng::Node* prompt(BankPasswordClass* gate) {
        return gate->getChildByTag(BankPasswordClass::kTagPrompt);
    }
    // The spinner sits on the gate's first child, while the prompt is a direct child of the gate.
    // Adding another child in front of that one would break this look-up.
    eng::Node* spinner(BankPasswordClass* gate) {
        return gate->getChildren().front()->getChildByTag(BankPasswordClass::kTagSpinner);
    }
    BottomFunction* bar_ = nullptr;
};

TEST_F(Gate, RightPasswordOpensTheBankInItsPlace) {
    BankPasswordClass* gate = openGate();
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->getLocalZOrder(), 5);
    EXPECT_EQ(bar_->getChildByTag(BottomFunction::kTagSafetyTips), nullptr);
    type(gate->passwordBox(), kBankPassword);
    // The OK button as a player presses it.
    auto* menu = gate->getChildren().front()->getChildByTag(BankPasswordClass::kTagMenu);
    tapNode(menu->getChildByTag(BankPasswordClass::kTagOk));
    EXPECT_FALSE(inputOn());
    EXPECT_NE(spinner(gate), nullptr);
    // The bank's arrival removes the gate, so from here on the test goes through bar_ and no
    // longer touches the gate pointer.
    ASSERT_TRUE(stepUntil([&] { return bar_->getChildByTag(BankClass::kTag) != nullptr; }));
    auto* bank = dynamic_cast<BankClass*>(bar_->getChildByTag(BankClass::kTag));
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->getLocalZOrder(), 4);
    EXPECT_EQ(bar_->getChildByTag(BankPasswordClass::kTag), nullptr);
    EXPECT_TRUE(inputOn());
    // The singleton takes the password once the server has accepted it; the refusal test below
    // expects it to stay empty.
    EXPECT_EQ(SingleClass::singleClass()->bankPassword, kBankPassword);
    // The balances of the bank query.
    step();
    // Amounts are grouped by four digits: 50000 is drawn as 5,0000 and 30000 as 3,0000.
    EXPECT_TRUE(backend().drewText("5,0000"));
    EXPECT_TRUE(backend().drewText("3,0000"));
}

TEST_F(Gate, WrongPasswordShowsTheServersTextAndKeepsTheBox) {
    BankPasswordClass* gate = openGate();
    ASSERT_NE(gate, nullptr);
    // This password has a valid form, so the refusal comes from the server and not from the gate's
    // own check.
    type(gate->passwordBox(), "Wrong123");
    gate->confirmBtn();
    ASSERT_TRUE(stepUntil([&] { return prompt(gate) != nullptr; }));
    EXPECT_EQ(promptText(prompt(gate)), "The bank password is wrong.");
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(spinner(gate), nullptr);
    // The typed text survives a refusal, so the player can correct it.
    EXPECT_EQ(gate->passwordBox()->getText(), "Wrong123");
    EXPECT_TRUE(SingleClass::singleClass()->bankPassword.empty());
    EXPECT_EQ(bar_->getChildByTag(BankClass::kTag), nullptr);

    // The back key: the prompt first, then the gate.
    ASSERT_TRUE(transportFree());
    backend().pressBack();
    step();
    EXPECT_EQ(prompt(gate), nullptr);
    EXPECT_NE(bar_->getChildByTag(BankPasswordClass::kTag), nullptr);
    backend().pressBack();
    step();
    EXPECT_EQ(bar_->getChildByTag(BankPasswordClass::kTag), nullptr);
}

TEST_F(Gate, PasswordsOfTheWrongFormAreRefusedWithoutAQuery) {
    BankPasswordClass* gate = openGate();
    ASSERT_NE(gate, nullptr);
    // The cases mark out the accepted form: 6 to 16 ASCII letters and digits. Five and seventeen
    // characters fail, six and sixteen pass, and an underscore, a space or a non-ASCII letter
    // fails at a valid length. The non-ASCII literal is split because the hex escape would
    // otherwise swallow the b and c that follow it.
    struct Case {
        const char* typed;
        bool passes;
    } cases[] = {
        {"", false},
        {"abc12", false},
        {"abc_123", false},
        {"abc 123", false},
        {"\xC3\xA4"
         "bc123",
         false},
        {"abcdefghijklmnopq", false},
        {"Zz0000", true},
        {"abcdefghijklmnop", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        gate->passwordBox()->setText(c.typed);
        gate->confirmBtn();
        if (!c.passes) {
            ASSERT_NE(prompt(gate), nullptr);
            EXPECT_EQ(promptText(prompt(gate)), bank::stringsText("passwordError"));
            // No pending operation shows that the form check stopped the press before a request
            // began.
            EXPECT_EQ(LobbyEngine::getInstance()->getPendingOp(), LOBBY_OP_NONE);
            EXPECT_TRUE(inputOn());
        } else {
            // Sent: the server refuses this one.
            ASSERT_TRUE(stepUntil([&] { return prompt(gate) != nullptr; }));
            EXPECT_EQ(promptText(prompt(gate)), "The bank password is wrong.");
            // The next case may send a query of its own, so the transport must be free again
            // first.
            ASSERT_TRUE(transportFree());
        }
        // A prompt left over would satisfy the next case's wait before its own answer came.
        gate->removeChildByTag(BankPasswordClass::kTagPrompt);
    }
}

TEST_F(Gate, TheQueryWaitsForAFreeTransportFrameByFrame) {
    BankPasswordClass* gate = openGate();
    ASSERT_NE(gate, nullptr);
    kovitest::ScriptedPeer other;
    // Held before the press, so the query finds the transport taken and has to wait.
    holdTransport(other);
    gate->passwordBox()->setText(kBankPassword);
    gate->confirmBtn();
    // Frames go on while the transport is held; nothing is sent yet.
    step(5);
    EXPECT_EQ(LobbyEngine::getInstance()->getPendingOp(), LOBBY_OP_NONE);
    // Input goes off at the press, not when the query is finally sent. After the release the
    // waiting query goes out without a second press.
    EXPECT_FALSE(inputOn());
    releaseTransport();
    ASSERT_TRUE(stepUntil([&] { return bar_->getChildByTag(BankClass::kTag) != nullptr; }));
}

TEST_F(Gate, APressWhileARequestIsUnderWayDoesNothingAndInputComesBack) {
    BankPasswordClass* gate = openGate();
    ASSERT_NE(gate, nullptr);
    kovitest::ScriptedPeer lobby;
    // The scripted peer stands in for the lobby, so the test decides when the answer comes and can
    // press OK in between.
    LobbyAddress::set("127.0.0.1", lobby.port());
    gate->passwordBox()->setText(kBankPassword);
    gate->confirmBtn();
    ASSERT_TRUE(stepUntil([&] { return gate->checking(); }));
    ASSERT_TRUE(lobby.accept());
    ASSERT_TRUE(lobby.expectValidation());
    ASSERT_TRUE(lobby.recvPacket());
    // Pressed again while the query is out: nothing more is sent.
    gate->confirmBtn();
    EXPECT_TRUE(gate->checking());

    // Accepted, but the transport stays held, so the gate waits to open the
    // bank with input on; a press of OK then must not take input away.
    const auto bytes = rec::encode(CMD_GP_UserInsureInfo{});
    ASSERT_TRUE(lobby.sendPacket(MDM_GP_USER_SERVICE, SUB_GP_USER_INSURE_INFO,
                                 std::vector<uint8_t>(bytes.begin(), bytes.end())));
    ASSERT_TRUE(transportFree());  // the answer waits in the main-thread queue
    kovitest::ScriptedPeer other;
    // The transport is taken before another frame runs. The gate therefore handles the acceptance
    // with the transport already held and cannot go on to the bank.
    holdTransport(other);
    ASSERT_TRUE(stepUntil([&] { return !gate->checking(); }));
    // checking() covers the query alone, while busy() also covers the wait to open the bank. Here
    // the first is false and the second still true.
    EXPECT_TRUE(gate->busy());
    EXPECT_TRUE(inputOn());
    auto* menu = gate->getChildren().front()->getChildByTag(BankPasswordClass::kTagMenu);
    tapNode(menu->getChildByTag(BankPasswordClass::kTagOk));
    step(5);
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(bar_->getChildByTag(BankClass::kTag), nullptr);
    releaseTransport();
    ASSERT_TRUE(stepUntil([&] { return bar_->getChildByTag(BankClass::kTag) != nullptr; }));
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(bar_->getChildByTag(BankPasswordClass::kTag), nullptr);
}

TEST_F(Gate, AQueryThatCannotStartShowsDisconect) {
    BankPasswordClass* gate = openGate();
    ASSERT_NE(gate, nullptr);
    // With this address the query fails to start, and the gate must undo the press itself: prompt
    // up, input on, spinner gone.
    LobbyAddress::set("", port);
    gate->passwordBox()->setText(kBankPassword);
    gate->confirmBtn();
    ASSERT_TRUE(stepUntil([&] { return prompt(gate) != nullptr; }));
    EXPECT_EQ(promptText(prompt(gate)), bank::stringsText("Disconect"));
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(spinner(gate), nullptr);
}

TEST_F(Gate, AServerThatClosesDuringTheCheckEndsIt) {
    BankPasswordClass* gate = openGate();
    ASSERT_NE(gate, nullptr);
    kovitest::ScriptedPeer silent;
    LobbyAddress::set("127.0.0.1", silent.port());
    gate->passwordBox()->setText(kBankPassword);
    gate->confirmBtn();
    ASSERT_TRUE(stepUntil([&] { return gate->checking(); }));
    ASSERT_TRUE(silent.accept());
    ASSERT_TRUE(silent.expectValidation());
    // Reading the request before closing makes this a check cut off midway and not a failed start,
    // which has a different text.
    ASSERT_TRUE(silent.recvPacket());
    silent.close();  // closed by the server, no answer
    ASSERT_TRUE(stepUntil([&] { return prompt(gate) != nullptr; }));
    EXPECT_EQ(promptText(prompt(gate)), bank::loginText("isBankConnect"));
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(spinner(gate), nullptr);
    EXPECT_EQ(gate->passwordBox()->getText(), kBankPassword);
}

}  // namespace

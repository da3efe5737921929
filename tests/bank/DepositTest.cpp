// The bank dialog and its deposit and withdrawal tab against the local lobby
// server: the checks of the typed amount, gold moved and shown, refusals,
// the refresh, lost connections, the tabs, the back key and the close.
#include "BankFixture.h"
#include "Protocol/RecordCodec.h"

namespace {

using namespace banktest;

class Bank : public BankFixture {
protected:
    BankClass* open(int64_t gold = 50000, int64_t bankGold = 30000) {
        account_ = signIn(kBankPassword, gold, bankGold);
        bar_ = openHall();
        return openBank(bar_);
    }
    std::string shown(BankClass* bank, int tag) {
        return dynamic_cast<eng::Label*>(bank->frame()->getChildByTag(tag))->getString();
    }
    eng::Node* bankPrompt(BankClass* bank) { return bank->getChildByTag(BankClass::kTagPrompt); }
    eng::Node* panelPrompt(BankClass* bank) {
        return bank->depositPanel()->getChildByTag(DepositRemove::kTagPrompt);
    }
    // Waits for the answer's prompt and for the transport to be free again.
    bool answered(BankClass* bank) {
        return settled([&] { return bankPrompt(bank) != nullptr; });
    }
    void setAmount(BankClass* bank, const std::string& raw) {
        DepositRemove* panel = bank->depositPanel();
        panel->editBoxTextChanged(panel->amountBox(), raw);
    }
    kovi::server::Account server() { return *accounts.findByUserId(account_.userId); }

    kovi::server::Account account_;
    BottomFunction* bar_ = nullptr;
};

TEST_F(Bank, OpensOnTheDepositTabWithBothBalances) {
    BankClass* bank = open();
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->depositTabShown(), 1);
    auto* menu = bank->frame()->getChildByTag(BankClass::kTagMenu);
    auto toggle = [&](int tag) {
        return dynamic_cast<eng::MenuItemToggle*>(menu->getChildByTag(tag))->getSelectedIndex();
    };
    EXPECT_EQ(toggle(BankClass::kTagDepositToggle), 0u);
    EXPECT_EQ(toggle(BankClass::kTagGiftToggle), 1u);
    EXPECT_TRUE(bank->depositPanel()->isVisible());
    EXPECT_FALSE(bank->giftPanel()->isVisible());
    EXPECT_EQ(shown(bank, BankClass::kTagCarriedValue), "5,0000");
    EXPECT_EQ(shown(bank, BankClass::kTagBankValue), "3,0000");
    EXPECT_EQ(SingleClass::singleClass()->carriedGold, 50000);

    // The gift tab, then the active tab pressed again: nothing changes.
    bank->giveShow();
    EXPECT_EQ(bank->depositTabShown(), 0);
    EXPECT_EQ(toggle(BankClass::kTagDepositToggle), 1u);
    EXPECT_EQ(toggle(BankClass::kTagGiftToggle), 0u);
    EXPECT_TRUE(bank->giftPanel()->isVisible());
    bank->giveShow();
    EXPECT_EQ(toggle(BankClass::kTagGiftToggle), 0u);
    EXPECT_FALSE(bank->depositPanel()->isVisible());
    bank->depositRemoveShow();
    EXPECT_EQ(bank->depositTabShown(), 1);
    EXPECT_TRUE(bank->depositPanel()->isVisible());
}

TEST_F(Bank, AmountsAreCheckedBeforeAnythingIsSent) {
    BankClass* bank = open();
    ASSERT_NE(bank, nullptr);
    struct Case {
        bool deposit;
        const char* raw;
        const char* key;  // of "fonts/strings.xml", or of "fonts/loginStr.xml" when empty
    } cases[] = {
        {true, "", nullptr},
        {true, "0", "smalldep"},
        {true, "-5", "smalldep"},
        {true, "1999", "smalldep"},
        {true, "50001", "largedep"},
        {true, "12a4", "smalldep"},
        {true, "-", "smalldep"},
        {true, "99999999999999999999", "largedep"},
        {true, "-99999999999999999999", "smalldep"},
        {false, "", nullptr},
        {false, "0", "removeGold"},
        {false, "-5", "smalldep"},
        {false, "30001", "largedep"},
        {false, "abc", "removeGold"},
        {false, "9223372036854775808", "largedep"},
        {false, "-9223372036854775809", "smalldep"},
    };
    DepositRemove* panel = bank->depositPanel();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.deposit ? "deposit " : "withdrawal ") + "'" + c.raw + "'");
        setAmount(bank, c.raw);
        if (c.deposit) {
            panel->onSaveScoreClick();
        } else {
            panel->onTakeScoreClick();
        }
        const std::string expected =
            c.key ? bank::stringsText(c.key) : bank::loginText("bankGoldNull");
        EXPECT_EQ(promptText(panelPrompt(bank)), expected);
        EXPECT_EQ(bank->pendingRequest(), BankClass::Request::None);
        EXPECT_EQ(LobbyEngine::getInstance()->getPendingOp(), LOBBY_OP_NONE);
        EXPECT_EQ(panel->getChildByTag(DepositRemove::kTagSpinner), nullptr);
        EXPECT_TRUE(inputOn());
        panel->removeChildByTag(DepositRemove::kTagPrompt);
    }
    EXPECT_EQ(server().gold, 50000);
    EXPECT_EQ(server().bankGold, 30000);
}

TEST_F(Bank, DepositAndWithdrawalMoveGoldAndTheBarFollowsOnClose) {
    BankClass* bank = open();
    ASSERT_NE(bank, nullptr);
    DepositRemove* panel = bank->depositPanel();
    // Typed as a player types: the box shows the money text once editing ends.
    type(panel->amountBox(), "2000");
    EXPECT_EQ(panel->rawAmount(), "2000");
    EXPECT_EQ(panel->amountBox()->getText(), "2000");
    setAmount(bank, "123456");
    panel->editBoxEditingDidEnd(panel->amountBox());
    EXPECT_EQ(panel->amountBox()->getText(), "12,3456");
    panel->editBoxEditingDidBegin(panel->amountBox());
    EXPECT_EQ(panel->amountBox()->getText(), "123456");

    setAmount(bank, "2000");  // the smallest deposit
    panel->onSaveScoreClick();
    EXPECT_FALSE(inputOn());
    EXPECT_NE(panel->getChildByTag(DepositRemove::kTagSpinner), nullptr);
    ASSERT_TRUE(answered(bank));
    EXPECT_EQ(promptText(bankPrompt(bank)), "The gold is in the bank.");
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(panel->getChildByTag(DepositRemove::kTagSpinner), nullptr);
    EXPECT_EQ(server().gold, 48000);
    EXPECT_EQ(server().bankGold, 32000);
    EXPECT_EQ(shown(bank, BankClass::kTagCarriedValue), "4,8000");
    EXPECT_EQ(shown(bank, BankClass::kTagBankValue), "3,2000");
    EXPECT_EQ(panel->rawAmount(), "2000");  // the typed amount stays
    bank->removeChildByTag(BankClass::kTagPrompt);

    // All of the bank gold: the withdrawal carries the bank password's digest.
    setAmount(bank, "32000");
    panel->onTakeScoreClick();
    ASSERT_TRUE(answered(bank));
    EXPECT_EQ(promptText(bankPrompt(bank)), "The gold is taken out.");
    EXPECT_EQ(server().gold, 80000);
    EXPECT_EQ(server().bankGold, 0);
    EXPECT_EQ(SingleClass::singleClass()->carriedGold, 80000);

    // The back key: the bank's prompt first, then the bank itself.
    backend().pressBack();
    step();
    EXPECT_EQ(bankPrompt(bank), nullptr);
    ASSERT_NE(bar_->getChildByTag(BankClass::kTag), nullptr);
    EXPECT_EQ(bar_->goldLabel()->getString(), "5,0000");
    backend().pressBack();
    step();
    EXPECT_EQ(bar_->getChildByTag(BankClass::kTag), nullptr);
    EXPECT_EQ(bar_->goldLabel()->getString(), "8,0000");
    EXPECT_TRUE(SingleClass::singleClass()->bankPassword.empty());
}

TEST_F(Bank, ARefusalShowsTheServersTextAndKeepsTheBalances) {
    BankClass* bank = open();
    ASSERT_NE(bank, nullptr);
    // The bank emptied elsewhere since the bank query.
    accounts.update(account_.userId, [](kovi::server::Account& a) {
        a.bankGold = 0;
        return true;
    });
    setAmount(bank, "1000");
    bank->depositPanel()->onTakeScoreClick();
    ASSERT_TRUE(answered(bank));
    EXPECT_EQ(promptText(bankPrompt(bank)), "Not enough gold in the bank.");
    EXPECT_EQ(shown(bank, BankClass::kTagBankValue), "3,0000");
    EXPECT_EQ(bank->depositPanel()->rawAmount(), "1000");
    EXPECT_TRUE(inputOn());

    // The refresh shows what the server holds.
    bank->rershBtn();
    EXPECT_NE(bank->frame()->getChildByTag(BankClass::kTagRefreshSpinner), nullptr);
    ASSERT_TRUE(settled(
        [&] { return bank->frame()->getChildByTag(BankClass::kTagRefreshSpinner) == nullptr; }));
    EXPECT_EQ(shown(bank, BankClass::kTagBankValue), "0");
    EXPECT_TRUE(inputOn());
    // A refresh the server refuses: its text, the balances as they were.
    accounts.update(account_.userId, [](kovi::server::Account& a) {
        a.bankPassword = "changed elsewhere";
        a.gold = 1;
        return true;
    });
    bank->removeChildByTag(BankClass::kTagPrompt);
    bank->rershBtn();
    ASSERT_TRUE(answered(bank));
    EXPECT_EQ(promptText(bankPrompt(bank)), "The bank password is wrong.");
    EXPECT_EQ(shown(bank, BankClass::kTagCarriedValue), "5,0000");
    EXPECT_EQ(bank->frame()->getChildByTag(BankClass::kTagRefreshSpinner), nullptr);
}

TEST_F(Bank, ClosingWritesTheCarriedGoldOnlyIntoABottomBar) {
    BankClass* bank = open();
    ASSERT_NE(bank, nullptr);
    bar_->setScoreCreate(777);
    SingleClass::singleClass()->carriedGold = -1;
    bank->bankCloseBtn();
    EXPECT_EQ(bar_->goldLabel()->getString(), "777");

    bank = openBank(bar_);
    ASSERT_NE(bank, nullptr);
    SingleClass::singleClass()->carriedGold = 0;
    bank->bankCloseBtn();
    EXPECT_EQ(bar_->goldLabel()->getString(), "0");

    // Over another parent: no label written; a BankHost hears of it.
    struct Host : eng::Layer, BankHost {
        long long heard = -2;
        void onBankClosed(long long gold) override { heard = gold; }
    };
    auto* host = eng::createObject<Host>();
    bar_->addChild(host, 9);
    SingleClass::singleClass()->bankPassword = kBankPassword;
    auto* other = BankClass::create();
    host->addChild(other, BankClass::kZ, BankClass::kTag);
    step();
    SingleClass::singleClass()->carriedGold = 1234567;
    other->bankCloseBtn();
    EXPECT_EQ(host->heard, 1234567);
    EXPECT_EQ(bar_->goldLabel()->getString(), "0");
    EXPECT_TRUE(SingleClass::singleClass()->bankPassword.empty());
}

TEST_F(Bank, TheBankPasswordGoesWhenTheSceneGoes) {
    BankClass* bank = open();
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(SingleClass::singleClass()->bankPassword, kBankPassword);
    eng::Director::getInstance()->replaceScene(eng::Scene::create());
    step(2);
    EXPECT_TRUE(SingleClass::singleClass()->bankPassword.empty());
}

// A lobby that says only what the test tells it.
class SilentBank : public Bank {
protected:
    // The bank's requests go to `peer` from now on.
    void toPeer() { LobbyAddress::set("127.0.0.1", peer.port()); }
    // True once a request has arrived there.
    bool peerGotRequest() {
        return peer.accept() && peer.expectValidation() && peer.recvPacket().has_value();
    }
    kovitest::ScriptedPeer peer;
};

TEST_F(SilentBank, AServerCloseDuringADepositEndsIt) {
    BankClass* bank = open();
    ASSERT_NE(bank, nullptr);
    setAmount(bank, "5000");
    toPeer();
    bank->depositPanel()->onSaveScoreClick();
    ASSERT_TRUE(peerGotRequest());
    peer.close();
    ASSERT_TRUE(stepUntil([&] { return bankPrompt(bank) != nullptr; }));
    EXPECT_EQ(promptText(bankPrompt(bank)), bank::loginText("isBankConnect"));
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(bank->depositPanel()->getChildByTag(DepositRemove::kTagSpinner), nullptr);
    EXPECT_EQ(bank->pendingRequest(), BankClass::Request::None);
}

TEST_F(SilentBank, AMissingTextAndAnUnexpectedAnswerStillEndTheRequest) {
    BankClass* bank = open();
    ASSERT_NE(bank, nullptr);
    setAmount(bank, "5000");
    // A refusal with no text.
    toPeer();
    bank->depositPanel()->onSaveScoreClick();
    ASSERT_TRUE(peerGotRequest());
    CMD_GP_OperateResult refusal;
    const auto bytes = rec::encode(refusal);
    ASSERT_TRUE(peer.sendPacket(MDM_GP_USER_SERVICE, SUB_GP_USER_INSURE_FAILURE,
                                std::vector<uint8_t>(bytes.begin(), bytes.end())));
    ASSERT_TRUE(answered(bank));
    EXPECT_EQ(promptText(bankPrompt(bank)), bank::loginText(bank::kNoMessageKey));
    EXPECT_TRUE(inputOn());
    bank->removeChildByTag(BankClass::kTagPrompt);

    // An answer of a kind no deposit gets.
    bank->depositPanel()->onSaveScoreClick();
    ASSERT_TRUE(peerGotRequest());
    ASSERT_TRUE(peer.sendPacket(MDM_GP_USER_SERVICE, SUB_GP_OPERATE_SUCCESS,
                                std::vector<uint8_t>(bytes.begin(), bytes.end())));
    ASSERT_TRUE(answered(bank));
    EXPECT_EQ(promptText(bankPrompt(bank)), bank::loginText(bank::kNoMessageKey));
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(bank->depositPanel()->getChildByTag(DepositRemove::kTagSpinner), nullptr);
    EXPECT_EQ(shown(bank, BankClass::kTagCarriedValue), "5,0000");
}

TEST_F(SilentBank, ARequestThatCannotStartShowsIsBankConnect) {
    BankClass* bank = open();
    ASSERT_NE(bank, nullptr);
    LobbyAddress::set("", port);
    setAmount(bank, "5000");
    bank->depositPanel()->onSaveScoreClick();
    ASSERT_TRUE(stepUntil([&] { return panelPrompt(bank) != nullptr; }));
    EXPECT_EQ(promptText(panelPrompt(bank)), bank::loginText("isBankConnect"));
    EXPECT_TRUE(inputOn());
    bank->rershBtn();
    ASSERT_TRUE(stepUntil([&] { return bankPrompt(bank) != nullptr; }));
    EXPECT_EQ(promptText(bankPrompt(bank)), bank::loginText("isBankConnect"));
    EXPECT_EQ(bank->frame()->getChildByTag(BankClass::kTagRefreshSpinner), nullptr);
    EXPECT_TRUE(inputOn());
}

}  // namespace

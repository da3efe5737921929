// The award shop, the award details with the exchange against the local
// lobby server, and the shop's back-key chain.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Bank/AgainSetNewBankPassword.h"
#include "Bank/BankClass.h"
#include "BottomFunction.h"
#include "ModeScene.h"
#include "Rewards/AwardInformation.h"
#include "Rewards/GetAward.h"
#include "Rewards/RewardKit.h"
#include "RewardsFixture.h"
#include "SingleClass.h"
#include "engine/EditBox.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/SettingsStore.h"
#include "engine/Sprite.h"
#include "engine/TableView.h"

namespace {

using rewards::rewardText;
using rewardstest::RewardsFixture;

// The first MenuItem of a prompt (its OK).
eng::MenuItem* okOf(const eng::Node* prompt) {
    // Looks at direct children alone: a Menu must sit right under the prompt and the item right
    // under that Menu. A Menu without items is passed over and the search goes on, and nullptr
    // comes back when no Menu holds one.
    for (const eng::Node* child : prompt->getChildren()) {
        if (const auto* menu = dynamic_cast<const eng::Menu*>(child)) {
            for (eng::Node* item : menu->getChildren()) {
                if (auto* ok = dynamic_cast<eng::MenuItem*>(item)) {
                    return ok;
                }
            }
        }
    }
    return nullptr;
}

// Tests here sign in, open the shop and, where they need the details, touch a row. The details
// hang under the shop by tag, and the dialogs hang under the details in the same way, so looking
// up a tag tells whether something is open. A server exchange is waited out in two steps, first
// its visible result and then transportFree(), before the next request is made.
class AwardShop : public RewardsFixture {
protected:
    GetAward* open() {
        world.run(GetAward::createScene());
        return shelltest::runningScreen<GetAward>();
    }
    // Gives nullptr when no child carries the tag, because a dynamic_cast of a null pointer is
    // null. The tests rely on this to see that the details have closed.
    AwardInformation* details(GetAward* shop) {
        return dynamic_cast<AwardInformation*>(shop->getChildByTag(GetAward::kTagDetails));
    }
    AwardInformation* touchRow(GetAward* shop, long row) {
        eng::TableView* table = shop->table();
        // The table holds cells just for the rows in sight, so the wanted row is scrolled in
        // before its cell is asked for. Each row moves the content 85 units to the left: row 3
        // sets the offset to -255.
        table->setContentOffset({-85.0f * static_cast<float>(row), 0});
        eng::TableViewCell* cell = table->cellAtIndex(row);
        // An ASSERT needs a function returning void, and this one returns the details. So the
        // failure is recorded by EXPECT and the null check then leaves before the cell is used.
        EXPECT_NE(cell, nullptr);
        if (cell == nullptr) {
            return nullptr;
        }
        tap(cell->getChildByTag(GetAward::kTagCellPicture));
        return details(shop);
    }
    std::string promptText(AwardInformation* d) {
        eng::Node* prompt = d->getChildByTag(AwardInformation::kTagPrompt);
        return prompt ? firstText(prompt) : std::string("<no prompt>");
    }
    // Types `text` into the details' bank password box and presses sure.
    void typePassword(AwardInformation* d, const std::string& text) {
        // Typing adds to what the box already holds, so a second attempt has to empty the box
        // first. The step runs between typing and the end of editing, and the password is
        // confirmed last. A failed ASSERT leaves just this helper; the calling test goes on.
        eng::EditBox* box = d->passwordInput();
        ASSERT_NE(box, nullptr);
        box->beginEditing();
        backend().typeText(text);
        world.session.step();
        box->endEditing();
        d->confirmMenuCallBack();
    }
};

TEST_F(AwardShop, TenRowsWhoseReusedCellsShowTheirNewRow) {
    signIn();
    GetAward* shop = open();
    ASSERT_NE(shop, nullptr);
    eng::TableView* table = shop->table();
    EXPECT_EQ(shop->numberOfCellsInTableView(table), 10);
    const size_t firstSight = table->cellsInSight().size();
    // With all ten rows in sight no cell would ever be reused and the checks after scrolling would
    // prove nothing.
    ASSERT_LT(firstSight, 10u);
    // Row i takes its name from key 2i+1 and its price from key 2i+2: row 4 must show labelAward_9
    // and labelMoney_10. It runs after each scroll, over whatever cells are in sight then.
    auto check = [&] {
        for (eng::TableViewCell* cell : table->cellsInSight()) {
            const long i = cell->getIdx();
            SCOPED_TRACE("row " + std::to_string(i));
            EXPECT_EQ(labelText(cell->getChildByTag(GetAward::kTagCellName)),
                      rewardText("labelAward_" + std::to_string(2 * i + 1)));
            EXPECT_EQ(labelText(cell->getChildByTag(GetAward::kTagCellPrice)),
                      rewardText("labelMoney_" + std::to_string(2 * i + 2)));
            EXPECT_EQ(pictures(cell, "getReward/awardPicture-" + std::to_string(i) + ".png"), 1);
            // Looks for pictures left behind by reuse. Rows 0 and 9 show one of these two pictures
            // themselves, so the sum is 1 there; in rows 1 to 8 it must be 0, and a cell that kept
            // its old picture would raise it.
            EXPECT_EQ(pictures(cell, "getReward/awardPicture-0.png") +
                          pictures(cell, "getReward/awardPicture-9.png"),
                      i == 0 || i == 9 ? 1 : 0);
        }
    };
    check();
    // The minimum offset is the far end of this sideways table: row 9 has a cell there and row 0
    // has lost its own. Going back to 0 afterwards makes the cells change rows in the other
    // direction too.
    table->setContentOffset(table->minContentOffset());
    EXPECT_NE(table->cellAtIndex(9), nullptr);
    EXPECT_EQ(table->cellAtIndex(0), nullptr);
    check();
    table->setContentOffset({0, 0});
    check();
    // Built once each time, then reused: no more cells than fit in sight.
    EXPECT_LE(table->getContainer()->getChildrenCount(), firstSight + 1);
}

// The local server charges what the shop prints, and from the bank, as it says.
TEST_F(AwardShop, TheServerChargesWhatTheShopPrintsFromTheBank) {
    EXPECT_EQ(rewardText("awardSignIn_2"), "Paid from bank gold.");
    const auto& prizes = kovi::server::LobbyService::kPrizes;
    ASSERT_EQ(std::size(prizes), 10u);
    // The server's prizes stand in the order of the shop's rows. Prize 0 is compared with
    // labelMoney_2 and prize 9 with labelMoney_20, so a price changed on one side alone fails here
    // under its row number.
    for (size_t i = 0; i < std::size(prizes); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        const std::string cost = std::to_string(prizes[i].cost);
        EXPECT_EQ(rewardText("labelMoney_" + std::to_string(2 * i + 2)), cost + " gold");
    }
}

TEST_F(AwardShop, TouchingAPrizeOpensItsDetailsAndKeepsItsNumber) {
    signIn();
    GetAward* shop = open();
    struct Case {
        long row;
        const char* stem;
        const char* description;
    };
    // The first row, one between and the last. Rows 0 and 3 share one description text while row 9
    // has its own, so both ways of choosing the description are covered.
    for (const Case& c : {Case{0, "tenDollarAward", "telephoneCharge"},
                          Case{3, "oneHundredDollarAward", "telephoneCharge"},
                          Case{9, "goldMedalAward", "goldMedalAward_4"}}) {
        SCOPED_TRACE(c.stem);
        AwardInformation* d = touchRow(shop, c.row);
        ASSERT_NE(d, nullptr);
        // The stored number counts from 1 and awardIndex from 0: touching row 3 stores 4 and
        // leaves the index at 3. The exchange later reads the stored number, so the two must not
        // be mixed up.
        EXPECT_EQ(store().getInt("awardNumber"), c.row + 1);
        EXPECT_EQ(d->awardIndex, c.row);
        EXPECT_EQ(d->awardNameText, rewardText(std::string(c.stem) + "_1"));
        EXPECT_EQ(d->awardConditionText, rewardText(std::string(c.stem) + "_2"));
        EXPECT_EQ(d->awardRequestText, rewardText(std::string(c.stem) + "_3"));
        EXPECT_EQ(d->awardDescriptionText, rewardText(c.description));
        EXPECT_TRUE(backend().drewText(d->awardNameText));
        // The expected point is given inside the first child of the details and then converted to
        // world coordinates: 400 * 3 / 16 = 75 across and 240 * 11 / 16 = 165 up.
        EXPECT_TRUE(backend().drewPictureAt(
            "getReward/awardPicture-" + std::to_string(c.row) + ".png",
            d->getChildren().front()->convertToWorldSpace({400.0f * 3 / 16, 240.0f * 11 / 16}), 2));
        // Closed before the next case, so that details() cannot hand back the previous prize's
        // layer after the next touch.
        d->backMenuCallBack();
        EXPECT_EQ(details(shop), nullptr);
    }
}

TEST_F(AwardShop, DefaultPasswordGetsTheSafetyReminderInsteadOfTheBankPassword) {
    signIn();
    GetAward* shop = open();
    AwardInformation* d = touchRow(shop, 0);
    // Cleared first, so the 1 seen below must have been set by asking for the award.
    SingleClass::singleClass()->openBankAfterNewPassword = 0;
    d->getAwardMenuCallBack();
    EXPECT_NE(d->getChildByTag(AwardInformation::kTagSafetyTips), nullptr);
    EXPECT_EQ(d->getChildByTag(AwardInformation::kTagPasswordBox), nullptr);
    EXPECT_EQ(SingleClass::singleClass()->openBankAfterNewPassword, 1);
    // The back key closes only the reminder.
    back();
    EXPECT_EQ(d->getChildByTag(AwardInformation::kTagSafetyTips), nullptr);
    EXPECT_EQ(details(shop), d);
    // "Modify" puts the first bank password dialog over the details.
    d->getAwardMenuCallBack();
    // The callback is given the reminder itself. It takes the reminder down and puts the new
    // password dialog up under the details, which is why both tags are checked.
    d->onGotoModifyPasswordBtn(d->getChildByTag(AwardInformation::kTagSafetyTips));
    EXPECT_EQ(d->getChildByTag(AwardInformation::kTagSafetyTips), nullptr);
    EXPECT_NE(dynamic_cast<AgainSetNewBankPassword*>(
                  d->getChildByTag(AwardInformation::kTagNewBankPassword)),
              nullptr);
    back();
    EXPECT_EQ(d->getChildByTag(AwardInformation::kTagNewBankPassword), nullptr);
    EXPECT_EQ(details(shop), d);
}

TEST_F(AwardShop, ABankOpenedOverTheDetailsClosesByItsOwnPathIntoTheShopsBar) {
    signIn();
    GetAward* shop = open();
    AwardInformation* d = touchRow(shop, 0);
    d->getAwardMenuCallBack();
    d->onGotoModifyPasswordBtn(d->getChildByTag(AwardInformation::kTagSafetyTips));
    auto* dialog = dynamic_cast<AgainSetNewBankPassword*>(
        d->getChildByTag(AwardInformation::kTagNewBankPassword));
    ASSERT_NE(dialog, nullptr);
    // Both boxes get the same text, so the new password and its confirmation agree and the request
    // can go out to the server.
    dialog->newPasswordBox()->setText("First123");
    dialog->confirmationBox()->setText("First123");
    dialog->onGotoModifyPasswordBtn();
    ASSERT_TRUE(stepUntil(
        [&] { return dialog->getChildByTag(AgainSetNewBankPassword::kTagPrompt) != nullptr; }));
    ASSERT_TRUE(transportFree());
    // Pressing OK on the dialog's prompt brings up the bank in place of the dialog. The bank is a
    // child of the details here, not of the shop's bar as in the back-key test, so closing it has
    // to find its way to the bar from another parent.
    okOf(dialog->getChildByTag(AgainSetNewBankPassword::kTagPrompt))->activate();
    ASSERT_TRUE(stepUntil([&] { return d->getChildByTag(BankClass::kTag) != nullptr; }));
    ASSERT_TRUE(transportFree());
    EXPECT_EQ(d->getChildByTag(AwardInformation::kTagNewBankPassword), nullptr);
    EXPECT_EQ(SingleClass::singleClass()->bankPassword, "First123");
    // The bank keeps the lobby's answers while it is open: its refresh is
    // its own, not a bank password check of the details.
    auto* bank = dynamic_cast<BankClass*>(d->getChildByTag(BankClass::kTag));
    ASSERT_NE(bank, nullptr);
    bank->rershBtn();
    ASSERT_TRUE(stepUntil([&] { return inputOn(); }));
    ASSERT_TRUE(transportFree());
    EXPECT_EQ(d->getChildByTag(AwardInformation::kTagConfirm), nullptr);

    // The back key closes the bank by its own close: the typed password is
    // forgotten and the carried gold reaches the shop's bar, not the details.
    SingleClass::singleClass()->carriedGold = 4321;
    back();
    EXPECT_EQ(d->getChildByTag(BankClass::kTag), nullptr);
    EXPECT_TRUE(SingleClass::singleClass()->bankPassword.empty());
    auto* bar = dynamic_cast<BottomFunction*>(shop->getChildByTag(GetAward::kTagBottom));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->goldLabel()->getString(), BottomFunction::getPutMoneyStringByInt(4321));
    EXPECT_EQ(details(shop), d);

    // The exchange now asks for the new bank password, and the server's
    // answer reaches the details again.
    d->getAwardMenuCallBack();
    typePassword(d, "wrong-pw");
    ASSERT_TRUE(
        stepUntil([&] { return d->getChildByTag(AwardInformation::kTagPrompt) != nullptr; }));
    ASSERT_TRUE(transportFree());
    // Three layers are open after the wrong password: the prompt, the password box below it and
    // the details. Each press takes one away, so the shop is bare after the third.
    back();
    back();
    back();
    EXPECT_EQ(details(shop), nullptr);
}

TEST_F(AwardShop, ExchangeChecksTheBankPasswordConfirmsAndSpendsTheStoredPrize) {
    signIn("bank-pw-1");
    // Carried gold and bank gold get different amounts, so that the checks after the exchange can
    // tell which of the two paid.
    accounts.update(userId, [](kovi::server::Account& a) {
        a.gold = 100000;
        a.bankGold = 1000000;
        return true;
    });
    GetAward* shop = open();
    AwardInformation* d = touchRow(shop, 0);
    ASSERT_NE(d, nullptr);
    d->getAwardMenuCallBack();
    ASSERT_NE(d->passwordInput(), nullptr);
    EXPECT_EQ(d->getChildByTag(AwardInformation::kTagSafetyTips), nullptr);

    // Empty: the prompt, nothing sent.
    d->confirmMenuCallBack();
    EXPECT_EQ(promptText(d), rewardText("bankPasswordPrompt-3"));
    EXPECT_FALSE(d->waiting());
    d->closePromptLayer();

    // Wrong: the server's text over the still open box.
    typePassword(d, "wrong-password");
    // Checked before stepping: if no request had gone out, the wait below would end at once and
    // the test would go on without an answer.
    EXPECT_TRUE(d->waiting());
    ASSERT_TRUE(stepUntil([&] { return !d->waiting(); }));
    EXPECT_NE(promptText(d), "<no prompt>");
    EXPECT_NE(d->getChildByTag(AwardInformation::kTagPasswordBox), nullptr);
    d->closePromptLayer();
    ASSERT_TRUE(transportFree());

    // Right: the box goes and the confirmation names the stored prize.
    d->passwordInput()->setText("");
    typePassword(d, "bank-pw-1");
    ASSERT_TRUE(stepUntil([&] { return !d->waiting(); }));
    ASSERT_TRUE(transportFree());
    EXPECT_EQ(d->getChildByTag(AwardInformation::kTagPasswordBox), nullptr);
    eng::Node* confirm = d->getChildByTag(AwardInformation::kTagConfirm);
    ASSERT_NE(confirm, nullptr);
    // The text is put together from three strings with the prize's name in the middle. Row 0 was
    // touched, so the name is labelAward_1.
    EXPECT_EQ(firstText(confirm), rewardText("sureBuyAward") + rewardText("labelAward_1") +
                                      rewardText("sureBuyAward_1"));

    // The exchange spends the prize the settings name, not the details' own.
    store().setInt("awardNumber", 3);
    d->getAwardInforSure();
    EXPECT_TRUE(d->waiting());
    ASSERT_TRUE(stepUntil([&] { return !d->waiting(); }));
    EXPECT_EQ(d->getChildByTag(AwardInformation::kTagConfirm), nullptr);
    EXPECT_EQ(promptText(d), "The prize is yours.");
    EXPECT_EQ(accounts.findByUserId(userId)->bankGold,
              1000000 - kovi::server::LobbyService::kPrizes[2].cost);
    EXPECT_EQ(gold(), 100000);
    d->closePromptLayer();
    ASSERT_TRUE(transportFree());

    // Too dear: the server's refusal, the details stay.
    accounts.update(userId, [](kovi::server::Account& a) {
        a.gold = 100000000;
        a.bankGold = 1000;
        return true;
    });
    store().setInt("awardNumber", 10);
    // The password box went away with the earlier success, so a further exchange starts again from
    // the award button and asks for the password once more.
    d->getAwardMenuCallBack();
    typePassword(d, "bank-pw-1");
    ASSERT_TRUE(stepUntil([&] { return !d->waiting(); }));
    ASSERT_TRUE(transportFree());
    d->getAwardInforSure();
    ASSERT_TRUE(stepUntil([&] { return !d->waiting(); }));
    EXPECT_EQ(promptText(d), "Too little bank gold: the prize costs 80000000.");
    EXPECT_EQ(accounts.findByUserId(userId)->bankGold, 1000);
    EXPECT_EQ(details(shop), d);
}

TEST_F(AwardShop, BackKeyWalksTheDetailsThenTheShopAndClosesTheBarsBankByItsOwnPath) {
    signIn("bank-pw-2");
    GetAward* shop = open();
    AwardInformation* d = touchRow(shop, 1);
    d->getAwardMenuCallBack();
    ASSERT_NE(d->passwordInput(), nullptr);
    back();
    EXPECT_EQ(d->getChildByTag(AwardInformation::kTagPasswordBox), nullptr);
    back();
    EXPECT_EQ(details(shop), nullptr);

    // The bar's bank closes by its own close too; the shop stays.
    auto* bar = dynamic_cast<BottomFunction*>(shop->getChildByTag(GetAward::kTagBottom));
    ASSERT_NE(bar, nullptr);
    // No dialog has filled in the password on this path, so it is set by hand; otherwise finding
    // it empty after the close would prove nothing.
    SingleClass::singleClass()->bankPassword = "bank-pw-2";
    bar->addChild(BankClass::create(), BankClass::kZ, BankClass::kTag);
    SingleClass::singleClass()->carriedGold = 777;
    back();
    EXPECT_EQ(bar->getChildByTag(BankClass::kTag), nullptr);
    EXPECT_TRUE(SingleClass::singleClass()->bankPassword.empty());
    EXPECT_EQ(bar->goldLabel()->getString(), BottomFunction::getPutMoneyStringByInt(777));
    // The same object as before, so the back key closed the bank without leaving the shop or
    // building it anew.
    EXPECT_EQ(shelltest::runningScreen<GetAward>(), shop);

    // The claim form: its prompt, then the form, then the lobby hall.
    shop->PerfectInformationMenuCallback();
    // Waits until the form is up and its child 1116 is gone, so that the next back key meets the
    // form itself.
    ASSERT_TRUE(stepUntil([&] {
        auto* form = shop->getChildByTag(GetAward::kTagClaimForm);
        return form && !form->getChildByTag(1116);
    }));
    ASSERT_TRUE(transportFree());
    back();
    EXPECT_EQ(shop->getChildByTag(GetAward::kTagClaimForm), nullptr);
    back();
    // The change of scene needs a step before the lobby hall is the running screen.
    world.session.step();
    EXPECT_NE(shelltest::runningScreen<ModeScene>(), nullptr);
}

TEST_F(AwardShop, WithoutANetworkHelpAndTheClaimFormShowTheNotice) {
    signIn();
    // The variable belongs to the whole process and stays off until it is set again. It is turned
    // back on below, both for the second half of this test and for tests that run later in the
    // same process.
    setenv("KOVI_NETWORK", "off", 1);
    GetAward* shop = open();
    shop->HelpMenu();
    EXPECT_NE(shop->getChildByTag(GetAward::kTagNoNetwork), nullptr);
    back();
    EXPECT_EQ(shop->getChildByTag(GetAward::kTagNoNetwork), nullptr);
    shop->PerfectInformationMenuCallback();
    EXPECT_EQ(shop->getChildByTag(GetAward::kTagClaimForm), nullptr);
    EXPECT_NE(shop->getChildByTag(GetAward::kTagNoNetwork), nullptr);
    // Neither button may reach the host while the network is off, so the single entry expected
    // further down belongs to the second press of help.
    EXPECT_TRUE(host.journal().empty());
    setenv("KOVI_NETWORK", "on", 1);
    back();
    shop->HelpMenu();
    ASSERT_EQ(host.journal().size(), 1u);
    EXPECT_EQ(host.journal().front().method, "changeHelp");
}

}  // namespace

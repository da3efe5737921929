// The recharge screen: its tabs and rows, and the host calls of every buy
// button, read back from the desktop host's journal.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "KoviClientConfig.h"
#include "ModeScene.h"
#include "Rewards/RechargeScene.h"
#include "RewardsFixture.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/TableView.h"

namespace {

using rewardstest::RewardsFixture;

std::string stringsText(const std::string& key) {
    return shell::stringsText(key);
}

// Opens the screen and reads back what its buttons asked of the host. The host keeps a journal of
// calls, so a purchase is judged by method name and arguments.
class Recharge : public RewardsFixture {
protected:
    RechargeScene* open() {
        world.run(RechargeScene::createScene());
        return shelltest::runningScreen<RechargeScene>();
    }
    // Finds the real button, so that tests can tap it as a player would instead of calling its
    // handler.
    eng::MenuItem* tab(RechargeScene* screen, int tag) {
        auto* menu = screen->getChildByTag(RechargeScene::kTagMenu);
        return dynamic_cast<eng::MenuItem*>(menu->getChildByTag(tag));
    }
    // The journal entry's arguments as text: numbers as digits, texts as they are.
    static std::vector<std::string> args(const DesktopHost::Call& call) {
        std::vector<std::string> out;
        for (const auto& a : call.args) {
            if (const auto* s = std::get_if<std::string>(&a)) {
                out.push_back(*s);
            } else if (const auto* n = std::get_if<int32_t>(&a)) {
                out.push_back(std::to_string(*n));
            }
        }
        return out;
    }
};

TEST_F(Recharge, OpensOnAlipayWithSevenRowsAndSwitchesToThirteenCarrierRows) {
    signIn();
    RechargeScene* screen = open();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->chosenTab(), RechargeScene::kTagPayPal);
    EXPECT_EQ(labelText(screen->getChildByTag(RechargeScene::kTagTitle)), stringsText("payPal"));
    EXPECT_EQ(screen->numberOfCellsInTableView(screen->table()), 7);
    EXPECT_TRUE(backend().drewText(stringsText("tableView11")));
    EXPECT_TRUE(backend().drewText(stringsText("tableView13")));

    tap(tab(screen, RechargeScene::kTagPhoneCalls));
    EXPECT_EQ(screen->chosenTab(), RechargeScene::kTagPhoneCalls);
    EXPECT_EQ(labelText(screen->getChildByTag(RechargeScene::kTagTitle)),
              stringsText("phoneCalls"));
    EXPECT_EQ(screen->numberOfCellsInTableView(screen->table()), 13);
    EXPECT_TRUE(backend().drewText(stringsText("phoneCalls11")));

    // Scrolled down, then any other tab: seven rows again, from the top.
    eng::TableView* carrierTable = screen->table();
    // The maximum offset is the bottom of this list, where the last of the 13 rows has a cell.
    // Starting from there shows that changing tabs returns to the top, as row 0 must then have
    // one.
    carrierTable->setContentOffset(carrierTable->maxContentOffset());
    ASSERT_NE(carrierTable->cellAtIndex(12), nullptr);
    tap(tab(screen, RechargeScene::kTagBankCard));
    EXPECT_EQ(screen->chosenTab(), RechargeScene::kTagBankCard);
    // The table is asked for again after the change of tab, and the earlier pointer is not used
    // any more.
    EXPECT_EQ(screen->numberOfCellsInTableView(screen->table()), 7);
    EXPECT_NE(screen->table()->cellAtIndex(0), nullptr);

    // The chosen tab pressed again stays chosen.
    tap(tab(screen, RechargeScene::kTagBankCard));
    EXPECT_EQ(screen->chosenTab(), RechargeScene::kTagBankCard);
}

TEST_F(Recharge, EachBuyButtonMakesItsChannelsCallWithTheRowsArguments) {
    signIn();
    RechargeScene* screen = open();
    ASSERT_NE(screen, nullptr);
    const std::string user = std::to_string(userId);
    const std::string order = kovi_config::kAlipayOrderText;
    // The handlers in the order of the rows, so row 1 is entry 0. The same thirteen serve every
    // tab: the chosen tab decides which payment call a handler makes.
    const std::vector<std::function<void()>> rows = {
        [screen] { screen->buyFiveHundredCallback(); },
        [screen] { screen->buyThreeHundredCallback(); },
        [screen] { screen->buyOneHundredCallback(); },
        [screen] { screen->buyFiftyCallback(); },
        [screen] { screen->buyThirtyCallback(); },
        [screen] { screen->buyTwentyCallback(); },
        [screen] { screen->buyTenCallback(); },
        [screen] { screen->buy8Callback(); },
        [screen] { screen->buy9Callback(); },
        [screen] { screen->buy10Callback(); },
        [screen] { screen->buy11Callback(); },
        [screen] { screen->buy12Callback(); },
        [screen] { screen->buy13Callback(); },
    };
    const int amounts[] = {500, 300, 100, 50, 30, 20, 10};
    struct Tab {
        int tag;
        void (RechargeScene::*choose)();
    };
    // The carrier tab comes last and is the one with 13 rows; on the other three the handlers of
    // rows 8 to 13 are not pressed.
    for (const Tab& t : {Tab{RechargeScene::kTagPayPal, &RechargeScene::payPalButtonTo},
                         Tab{RechargeScene::kTagRecharCard, &RechargeScene::recharCardButtonTo},
                         Tab{RechargeScene::kTagBankCard, &RechargeScene::bankCardButtonTo},
                         Tab{RechargeScene::kTagPhoneCalls, &RechargeScene::phoneCallsButtonTo}}) {
        (screen->*t.choose)();
        const int count = t.tag == RechargeScene::kTagPhoneCalls ? 13 : 7;
        for (int row = 1; row <= count; ++row) {
            SCOPED_TRACE("tab " + std::to_string(t.tag) + " row " + std::to_string(row));
            // Emptied before each press, so the single entry expected next can only come from this
            // row.
            host.clearJournal();
            rows[static_cast<size_t>(row - 1)]();
            ASSERT_EQ(host.journal().size(), 1u);
            const auto& call = host.journal().front();
            // The amounts end at row 7, and the check keeps rows 8 to 13 from reading past the
            // array. The goods text uses the row number followed by 1: row 3 reads tableView31.
            const std::string amount = row <= 7 ? std::to_string(amounts[row - 1]) : "";
            const std::string goods =
                row <= 7 ? stringsText("tableView" + std::to_string(row) + "1") : "";
            if (t.tag == RechargeScene::kTagPayPal) {
                EXPECT_EQ(call.method, "invokeAliPay");
                EXPECT_EQ(args(call), (std::vector<std::string>{amount, goods, order, user}));
            } else if (t.tag == RechargeScene::kTagRecharCard) {
                EXPECT_EQ(call.method, "invokeYeePay");
                EXPECT_EQ(args(call), (std::vector<std::string>{amount, goods, user}));
            } else if (t.tag == RechargeScene::kTagBankCard) {
                EXPECT_EQ(call.method, "invokeUpPay");
                EXPECT_EQ(args(call), (std::vector<std::string>{amount, user}));
            } else if (row <= 6) {
                // Carrier items count down as the rows go up: row 1 gives 06 and row 6 gives 01.
                // Three characters hold the two digits and the closing zero.
                char item[3];
                std::snprintf(item, sizeof item, "%02d", 7 - row);
                EXPECT_EQ(call.method, "MMPay");
                EXPECT_EQ(args(call),
                          (std::vector<std::string>{
                              std::string(kovi_config::kCarrierBillingAppId) + item, user}));
            } else {
                EXPECT_EQ(call.method, "invokeUUPay");
                // The count goes down here too, without a leading zero: row 7 sends 6 and row 13
                // sends 0.
                EXPECT_EQ(args(call), (std::vector<std::string>{std::to_string(13 - row), user}));
            }
        }
    }
}

TEST_F(Recharge, ATappedBuyButtonReachesTheHostAndTheOrderTextIsNeverLogged) {
    signIn();
    std::vector<std::string> lines;
    // Gathers the log lines from before the screen opens, so those written while it is built are
    // searched as well.
    eng::setLogSink([&](eng::LogLevel, const std::string& tag, const std::string& text) {
        lines.push_back(tag + ": " + text);
    });
    RechargeScene* screen = open();
    ASSERT_NE(screen, nullptr);
    eng::TableViewCell* row = screen->table()->cellAtIndex(0);
    ASSERT_NE(row, nullptr);
    auto* menu = shelltest::childOf<eng::Menu>(row);
    ASSERT_NE(menu, nullptr);
    tap(menu->getChildren().front());
    // A touch on the row beside its button buys nothing.
    const eng::Rect r = row->getBoundingBoxInWorld();
    // This point lies near the row's corner, away from the button. The journal is counted after
    // both touches, so a purchase started here would make it two entries.
    backend().tap({r.minX() + 5, r.minY() + 28});
    world.session.step();
    // The sink writes into a local vector, so it is removed before that vector goes out of scope.
    eng::setLogSink({});
    ASSERT_EQ(host.journal().size(), 1u);
    EXPECT_EQ(host.journal().front().method, "invokeAliPay");
    // The absence of the order text would mean little if the call were not logged at all. So one
    // line must also show the call with its amount of 500 and the user id.
    bool logged = false;
    for (const auto& line : lines) {
        EXPECT_EQ(line.find(kovi_config::kAlipayOrderText), std::string::npos) << line;
        logged = logged ||
                 line.find("invokeAliPay(500, \"" + std::to_string(userId)) != std::string::npos;
    }
    EXPECT_TRUE(logged);
}

TEST_F(Recharge, BackKeyReturnsToTheLobbyHall) {
    signIn();
    open();
    back();
    // The lobby hall becomes the running screen in a step after the key press.
    world.session.step();
    EXPECT_NE(shelltest::runningScreen<ModeScene>(), nullptr);
}

}  // namespace

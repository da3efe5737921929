#pragma once
// The recharge screen: four payment channels as tabs over a table of
// packages, each with a buy button that hands the package to the host
// activity's payment service. Nothing comes back here: bought gold reaches
// the player through the lobby server's ordinary answers.
#include <string>

#include "engine/Node.h"
#include "engine/TableView.h"

namespace eng {
class KeyListener;
class MenuItemToggle;
}  // namespace eng

class RechargeScene : public eng::Layer,
                      public eng::TableViewDataSource,
                      public eng::TableViewDelegate {
public:
    static constexpr int kTagMenu = 200;
    static constexpr int kTagPayPal = 201;
    static constexpr int kTagBankCard = 202;
    static constexpr int kTagRecharCard = 203;
    static constexpr int kTagTitle = 204;
    static constexpr int kTagPhoneCalls = 205;
    static constexpr int kRows = 7;
    static constexpr int kCarrierRows = 13;

    static eng::Scene* createScene();
    static RechargeScene* create();
    ~RechargeScene() override;
    void onEnter() override;
    void onKeyReleased();

    void payPalButtonTo();
    void bankCardButtonTo();
    void recharCardButtonTo();
    void phoneCallsButtonTo();
    void backButtonTo();

    void buyFiveHundredCallback() { buy(1); }
    void buyThreeHundredCallback() { buy(2); }
    void buyOneHundredCallback() { buy(3); }
    void buyFiftyCallback() { buy(4); }
    void buyThirtyCallback() { buy(5); }
    void buyTwentyCallback() { buy(6); }
    void buyTenCallback() { buy(7); }
    void buy8Callback() { buy(8); }
    void buy9Callback() { buy(9); }
    void buy10Callback() { buy(10); }
    void buy11Callback() { buy(11); }
    void buy12Callback() { buy(12); }
    void buy13Callback() { buy(13); }

    // eng::TableViewDelegate / eng::TableViewDataSource
    void scrollViewDidScroll(eng::TableView*) override {}
    void scrollViewDidZoom(eng::TableView*) override {}
    void tableCellTouched(eng::TableView*, eng::TableViewCell*) override {}
    eng::Size tableCellSizeForIndex(eng::TableView* table, long idx) override;
    eng::TableViewCell* tableCellAtIndex(eng::TableView* table, long idx) override;
    long numberOfCellsInTableView(eng::TableView* table) override;

    // Tests.
    eng::TableView* table() const { return packageTable; }
    // The chosen channel's tab tag.
    int chosenTab() const;
    // The carrier pay code of a carrier item (1 to 6).
    static std::string carrierPayCode(int item);

private:
    void chooseTab(eng::MenuItemToggle* pressed, const char* titleKey);
    void makeTable();
    // The buy button of row r (1 to 13).
    void buy(int row);

    eng::TableView* packageTable = nullptr;
    eng::MenuItemToggle* payPalTab = nullptr;
    eng::MenuItemToggle* bankCardTab = nullptr;
    eng::MenuItemToggle* recharCardTab = nullptr;
    eng::MenuItemToggle* phoneCallsTab = nullptr;
    eng::KeyListener* backKey_ = nullptr;
    bool built_ = false;
};

#include "Rewards/RechargeScene.h"

#include <cstdio>

#include "Android/AndroidClass.h"
#include "KoviClientConfig.h"
#include "LobbyEngine.h"
#include "LobbyLayout.h"
#include "ModeScene.h"
#include "ShellText.h"
#include "VisibleRect.h"
#include "engine/Dictionary.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"

namespace {

using lobby::addPicture;
using lobby::button;

// A channel tab: state 0 its plain picture, state 1 the tab background with
// the "-1" picture laid on it.
eng::MenuItemToggle* makeTab(const char* plain, const char* lit, eng::Vec2 at, int tag,
                             std::function<void()> handler) {
    auto* off = eng::MenuItemImage::create(plain, plain);
    auto* on = eng::MenuItemImage::create("rechargePage/buttonBg.png", "rechargePage/buttonBg.png");
    for (eng::Node* state : {on->getNormalImage(), on->getSelectedImage()}) {
        if (state != nullptr) {
            addPicture(state, lit, {0, 0}, 1, {0, 0});
        }
    }
    auto* tab = eng::MenuItemToggle::create([handler](eng::MenuItem*) { handler(); }, {off, on});
    tab->setPosition(at);
    tab->setTag(tag);
    return tab;
}

std::string keyText(const eng::Dictionary& strings, const char* format, int row) {
    char key[32];
    std::snprintf(key, sizeof key, format, row);
    return strings.valueForKey(key);
}

}  // namespace

eng::Scene* RechargeScene::createScene() {
    return shell::sceneWith<RechargeScene>();
}

RechargeScene* RechargeScene::create() {
    return eng::createObject<RechargeScene>();
}

RechargeScene::~RechargeScene() = default;

void RechargeScene::onEnter() {
    eng::Layer::onEnter();
    if (built_) {
        return;
    }
    built_ = true;
    const auto strings = eng::Dictionary::createWithContentsOfFile("fonts/strings.xml");
    const eng::Vec2 center = VisibleRect::center();
    const eng::Vec2 top = VisibleRect::top();
    const eng::Vec2 left = VisibleRect::left();
    const eng::Vec2 right = VisibleRect::right();
    const eng::Vec2 leftTop = VisibleRect::leftTop();

    addPicture(this, "common/blackBg.png", center, 0);
    addPicture(this, "common/titleBg.png", {top.x, top.y - 19}, 1);
    auto* back = button("common/titleBackNormal.png", "common/titleBackSelected.png",
                        {leftTop.x + 27, leftTop.y - 17}, [this] { backButtonTo(); });

    auto* title = eng::Label::create(strings.valueForKey("payPal"), "", 10);
    title->setAnchorPoint({0.5f, 0.5f});
    title->setPosition(top.x - 5, top.y - 44);
    addChild(title, 1, kTagTitle);

    payPalTab = makeTab("rechargePage/payPal.png", "rechargePage/payPal-1.png",
                        {left.x + 132, top.y - 17}, kTagPayPal, [this] { payPalButtonTo(); });
    recharCardTab =
        makeTab("rechargePage/recharCard.png", "rechargePage/recharCard-1.png",
                {top.x + 6, top.y - 17}, kTagRecharCard, [this] { recharCardButtonTo(); });
    phoneCallsTab =
        makeTab("rechargePage/mobileFee.png", "rechargePage/mobileFee-1.png",
                {top.x + 80, top.y - 17}, kTagPhoneCalls, [this] { phoneCallsButtonTo(); });
    bankCardTab = makeTab("rechargePage/bankCard.png", "rechargePage/bankCard-1.png",
                          {right.x - 46, top.y - 17}, kTagBankCard, [this] { bankCardButtonTo(); });
    payPalTab->setSelectedIndex(1);

    auto* menu = eng::Menu::create({back, payPalTab, bankCardTab, recharCardTab, phoneCallsTab});
    menu->setPosition(0, 0);
    addChild(menu, 2, kTagMenu);

    makeTable();

    backKey_ = eng::KeyListener::create();
    backKey_->onKeyReleased = [this](eng::KeyCode key, eng::Event*) {
        if (key == eng::KeyCode::Back) {
            onKeyReleased();
        }
    };
    eventDispatcher().addListener(backKey_, this);
}

void RechargeScene::onKeyReleased() {
    backButtonTo();
}

void RechargeScene::backButtonTo() {
    eng::Director::getInstance()->replaceScene(ModeScene::createScene());
}

int RechargeScene::chosenTab() const {
    for (eng::MenuItemToggle* tab : {payPalTab, recharCardTab, bankCardTab, phoneCallsTab}) {
        if (tab != nullptr && tab->getSelectedIndex() == 1) {
            return tab->getTag();
        }
    }
    return 0;
}

void RechargeScene::chooseTab(eng::MenuItemToggle* pressed, const char* titleKey) {
    for (eng::MenuItemToggle* tab : {payPalTab, recharCardTab, bankCardTab, phoneCallsTab}) {
        tab->setSelectedIndex(tab == pressed ? 1 : 0);
    }
    if (auto* title = dynamic_cast<eng::Label*>(getChildByTag(kTagTitle))) {
        title->setString(shell::stringsText(titleKey));
    }
    if (packageTable != nullptr) {
        removeChild(packageTable);
        packageTable = nullptr;
    }
    makeTable();
}

void RechargeScene::payPalButtonTo() {
    chooseTab(payPalTab, "payPal");
}
void RechargeScene::bankCardButtonTo() {
    chooseTab(bankCardTab, "bankCard");
}
void RechargeScene::recharCardButtonTo() {
    chooseTab(recharCardTab, "rechargeCard");
}
void RechargeScene::phoneCallsButtonTo() {
    chooseTab(phoneCallsTab, "phoneCalls");
}

void RechargeScene::makeTable() {
    packageTable = eng::TableView::create(this, {400, 186});
    packageTable->setDirection(eng::TableView::Direction::Vertical);
    packageTable->setVerticalFillOrder(eng::TableView::VerticalFillOrder::TopDown);
    packageTable->setDelegate(this);
    packageTable->setPosition(0, 0);
    addChild(packageTable, 2);
    packageTable->reloadData();
}

eng::Size RechargeScene::tableCellSizeForIndex(eng::TableView*, long) {
    return {400, 31};
}

long RechargeScene::numberOfCellsInTableView(eng::TableView*) {
    return phoneCallsTab != nullptr && phoneCallsTab->getSelectedIndex() == 1 ? kCarrierRows
                                                                              : kRows;
}

eng::TableViewCell* RechargeScene::tableCellAtIndex(eng::TableView*, long idx) {
    const int row = static_cast<int>(idx) + 1;
    const bool carrier = phoneCallsTab->getSelectedIndex() == 1;
    const auto strings = eng::Dictionary::createWithContentsOfFile("fonts/strings.xml");
    const eng::Vec2 left = VisibleRect::left();
    const eng::Vec2 center = VisibleRect::center();
    const eng::Vec2 right = VisibleRect::right();

    auto* cell = eng::TableViewCell::create();
    addPicture(cell, "rechargePage/reBg.png", {0, 0}, 1, {0, 0});
    const char* prefix = carrier ? "phoneCalls%d" : "tableView%d";
    struct Column {
        const char* suffix;
        float size;
        eng::Color3B color;
        eng::Vec2 carrierAt;
        eng::Vec2 otherAt;
    };
    const Column columns[] = {
        {"1", 12, {254, 185, 0}, {left.x + 80, 15}, {left.x + 60, 15}},
        {"2", 10, {255, 228, 170}, {center.x - 10, 14}, {center.x - 30, 14}},
        {"3", 12, {255, 228, 170}, {center.x + 80, 15}, {center.x + 80, 15}},
    };
    for (const Column& c : columns) {
        const std::string format = std::string(prefix) + c.suffix;
        auto* label = eng::Label::create(keyText(strings, format.c_str(), row), "", c.size);
        label->setAnchorPoint({0.5f, 0.5f});
        label->setColor(c.color);
        label->setPosition(carrier ? c.carrierAt : c.otherAt);
        cell->addChild(label, 2);
    }
    auto* buyMenu = eng::Menu::create({button("rechargePage/buyBt.png", "rechargePage/buyBt-1.png",
                                              {right.x - 45, 13}, [this, row] { buy(row); })});
    buyMenu->setPosition(0, 0);
    cell->addChild(buyMenu, 2);
    return cell;
}

std::string RechargeScene::carrierPayCode(int item) {
    char code[24];
    std::snprintf(code, sizeof code, "%s%02d", kovi_config::kCarrierBillingAppId, item);
    return code;
}

void RechargeScene::buy(int row) {
    static constexpr int kAmounts[kRows] = {500, 300, 100, 50, 30, 20, 10};
    char userId[16];
    std::snprintf(userId, sizeof userId, "%d",
                  static_cast<int>(LobbyEngine::getInstance()->getUserId()));
    AndroidClass android;
    if (row > kRows) {
        // Rows 8 to 13 exist on the carrier tab only, all UU pay.
        android.uuPay(kCarrierRows - row, userId);
        return;
    }
    const int amount = kAmounts[row - 1];
    const std::string goods = keyText(
        eng::Dictionary::createWithContentsOfFile("fonts/strings.xml"), "tableView%d1", row);
    if (payPalTab->getSelectedIndex() == 1) {
        android.aliPay(amount, goods.c_str(), userId);
    } else if (recharCardTab->getSelectedIndex() == 1) {
        android.yeePay(amount, goods.c_str(), userId);
    } else if (bankCardTab->getSelectedIndex() == 1) {
        android.upPay(amount, userId);
    } else if (phoneCallsTab->getSelectedIndex() == 1) {
        if (row == kRows) {
            android.uuPay(6, userId);
        } else {
            android.mmPay(carrierPayCode(kRows - row).c_str(), userId);
        }
    }
}

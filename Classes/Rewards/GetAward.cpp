/*
 * Builds the shop screen once, on first entry, and feeds the horizontal table of prizes. A touched
 * cell turns its row into text keys, fills a details layer with the texts and lays it over the
 * shop; the buttons replace the scene, call the Android host or open the claim form. Layers opened
 * here are told apart by tag: a tag already present blocks a second copy, and the Back key looks
 * the tags up to decide what to close.
 */
#include "Rewards/GetAward.h"

#include <cstdio>

#include "Android/AndroidClass.h"
#include "BottomFunction.h"
#include "LobbyLayout.h"
#include "ModeScene.h"
#include "Rewards/AwardInformation.h"
#include "Rewards/GetAwardRecord.h"
#include "Rewards/PerfectAwardInformation.h"
#include "Rewards/RewardKit.h"
#include "ShellText.h"
#include "VisibleRect.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/SettingsStore.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"

namespace {

using lobby::addPicture;
using lobby::button;

// Indexed by table row, so the order must match the numbered pictures and shop texts. The first
// four entries must stay the telephone-charge prizes, because detailKeys gives indexes 0 to 3
// their shared description.
constexpr const char* kDetailStems[GetAward::kAwards] = {
    "tenDollarAward",   "thirtyDollarAward", "fiftyDollarAward",  "oneHundredDollarAward",
    "SAMSUNGMegaAward", "SAMSUNGS4Award",    "SAMSUNGNote2Award", "iPadMiniAward",
    "iPhone5Award",     "goldMedalAward"};

std::string numbered(const char* format, long n) {
    char text[48];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

std::string awardPicture(long index) {
    return numbered("getReward/awardPicture-%ld.png", index);
}

eng::Label* cellLabel(const std::string& text, float size, eng::Color3B color, eng::Vec2 at) {
    auto* label = eng::Label::create(text, "", size);
    label->setAnchorPoint({0.5f, 0.5f});
    label->setColor(color);
    label->setPosition(at);
    return label;
}

}  // namespace

// awardIndex is used unchecked, so callers must keep it within 0 to 9. Index 2 gives
// fiftyDollarAward_1 to _3 with telephoneCharge; index 9 gives goldMedalAward_1 to _4.
GetAward::DetailKeys GetAward::detailKeys(int awardIndex) {
    const std::string stem = kDetailStems[awardIndex];
    // The four telephone-charge prizes share one description.
    return {stem + "_1", stem + "_2", stem + "_3",
            awardIndex < 4 ? std::string("telephoneCharge") : stem + "_4"};
}

eng::Scene* GetAward::createScene() {
    return shell::sceneWith<GetAward>();
}

GetAward* GetAward::create() {
    return eng::createObject<GetAward>();
}

GetAward::~GetAward() = default;

void GetAward::onEnter() {
    eng::Layer::onEnter();
    // onEnter runs again if the layer re-enters a scene; without this the pictures, table and key
    // listener would be added twice.
    if (built_) {
        return;
    }
    built_ = true;
    auto* bg = addPicture(this, "common/blackBg.png", VisibleRect::center(), 0);
    bg->setTag(kTagBackground);
    const float w = bg->getContentSize().width;
    const float h = bg->getContentSize().height;
    addPicture(bg, "common/titleBg.png", {w / 2, 11 * h / 12}, 0);
    auto* menu = eng::Menu::create(
        {button("common/titleBackNormal.png", "common/titleBackSelected.png",
                {w / 15, 11 * h / 12 + 2}, [this] { BackMenu(); }),
         button("getReward/rewardRecord.png", "getReward/rewardRecord-1.png",
                {7 * w / 10, 11 * h / 12 + 2}, [this] { RecordMenu(); }),
         button("getReward/rewardHelp.png", "getReward/rewardHelp-1.png",
                {9 * w / 10, 11 * h / 12 + 2}, [this] { HelpMenu(); }),
         button("getReward/perfectInformationMenu.png", "getReward/perfectInformationMenu-1.png",
                {w / 2, 11 * h / 50}, [this] { PerfectInformationMenuCallback(); })});
    menu->setPosition(0, 0);
    bg->addChild(menu, 1);

    auto* frame = addPicture(bg, "getReward/getRewardFrame.png", {w / 2, 9 * h / 16}, 0);
    for (auto [key, y] : {std::pair{"awardSignIn_1", 24 * h / 100 + 2},
                          std::pair{"awardSignIn_2", 21 * h / 100 - 2}}) {
        bg->addChild(cellLabel(rewards::rewardText(key), 7, {154, 154, 154}, {45 * w / 64, y}));
    }
    const float fw = frame->getContentSize().width;
    const float fh = frame->getContentSize().height;
    frame->addChild(cellLabel(rewards::rewardText("moreAward"), 10, {255, 0, 0}, {fw / 2, fh / 5}));
    auto* strip = addPicture(frame, "getReward/colorLayer.png", {fw / 2, 3 * fh / 5}, 0);

    // The window is 343 wide and a cell 85, so about four of the ten prizes show at once. Data
    // source and delegate must be set before reloadData asks for cells.
    table_ = eng::TableView::create(this, {343, 76});
    table_->setDirection(eng::TableView::Direction::Horizontal);
    table_->setDelegate(this);
    table_->setPosition(2, 0);
    strip->addChild(table_);
    table_->reloadData();

    // Depth 2 puts the bar above the background at 0 and below the details, added at 3.
    addChild(BottomFunction::create(), 2, kTagBottom);

    backKey_ = eng::KeyListener::create();
    backKey_->onKeyReleased = [this](eng::KeyCode key, eng::Event*) {
        if (key == eng::KeyCode::Back) {
            onKeyReleased();
        }
    };
    eventDispatcher().addListener(backKey_, this);
}

long GetAward::numberOfCellsInTableView(eng::TableView*) {
    return kAwards;
}

eng::Size GetAward::tableCellSizeForIndex(eng::TableView*, long) {
    return {85, 65};
}

// Names and prices share one running number, two per row: row 0 reads labelAward_1 and
// labelMoney_2, row 9 reads labelAward_19 and labelMoney_20.
eng::TableViewCell* GetAward::tableCellAtIndex(eng::TableView* table, long idx) {
    const std::string name = rewards::rewardText(numbered("labelAward_%ld", 2 * idx + 1));
    const std::string price = rewards::rewardText(numbered("labelMoney_%ld", 2 * idx + 2));
    eng::TableViewCell* cell = table->dequeueCell();
    if (cell == nullptr) {
        cell = eng::TableViewCell::create();
        auto* picture = eng::Sprite::create(awardPicture(idx));
        picture->setPosition(35, 50);
        cell->addChild(picture, 0, kTagCellPicture);
        cell->addChild(cellLabel(name, 8, {180, 180, 180}, {35, 23}), 0, kTagCellName);
        cell->addChild(cellLabel(price, 9, {255, 221, 0}, {35, 10}), 0, kTagCellPrice);
        return cell;
    }
    // A reused cell still shows another prize. Its picture is replaced under the same tag, while
    // the labels only get new strings and keep their size, colour and place.
    cell->removeChildByTag(kTagCellPicture);
    auto* picture = eng::Sprite::create(awardPicture(idx));
    picture->setPosition(35, 50);
    cell->addChild(picture, 0, kTagCellPicture);
    if (auto* label = dynamic_cast<eng::Label*>(cell->getChildByTag(kTagCellName))) {
        label->setString(name);
    }
    if (auto* label = dynamic_cast<eng::Label*>(cell->getChildByTag(kTagCellPrice))) {
        label->setString(price);
    }
    return cell;
}

// A touch does nothing while details are open or when the cell's index is outside 0 to 9, which
// also keeps the lookup in detailKeys within its array.
void GetAward::tableCellTouched(eng::TableView*, eng::TableViewCell* cell) {
    const long row = cell->getIdx();
    if (row < 0 || row >= kAwards || getChildByTag(kTagDetails) != nullptr) {
        return;
    }
    const DetailKeys keys = detailKeys(static_cast<int>(row));
    auto* details = AwardInformation::create();
    details->awardIndex = static_cast<int>(row);
    details->awardNameText = rewards::rewardText(keys.name);
    details->awardConditionText = rewards::rewardText(keys.condition);
    details->awardRequestText = rewards::rewardText(keys.request);
    details->awardDescriptionText = rewards::rewardText(keys.description);
    auto& store = eng::SettingsStore::instance();
    // Stored counting from 1, so row 0 becomes 1 and row 9 becomes 10, while awardIndex counts
    // from 0. It is set before addChild, so the value is in place when the details enter.
    store.setInt("awardNumber", static_cast<int>(row) + 1);
    addChild(details, 3, kTagDetails);
    shell::swallowTouches(details);
    store.flush();
}

void GetAward::BackMenu() {
    eng::Director::getInstance()->replaceScene(ModeScene::createScene());
}

void GetAward::RecordMenu() {
    eng::Director::getInstance()->replaceScene(GetAwardRecord::createScene());
}

void GetAward::HelpMenu() {
    AndroidClass android;
    if (android.hasNetwork()) {
        android.changeHelp();
    } else {
        NoNetworkConnection();
    }
}

// The network is checked first, so offline the notice appears even if the form is already open.
void GetAward::PerfectInformationMenuCallback() {
    if (!AndroidClass().hasNetwork()) {
        NoNetworkConnection();
        return;
    }
    if (getChildByTag(kTagClaimForm) == nullptr) {
        addChild(PerfectAwardInformation::create(), 2, kTagClaimForm);
    }
}

// Both the help and the claim button can lead here; the tag check keeps repeated taps from
// stacking notices.
void GetAward::NoNetworkConnection() {
    if (getChildByTag(kTagNoNetwork) == nullptr) {
        lobby::disconnectPrompt(this, 7, kTagNoNetwork, -40,
                                [this](eng::Node* picture) { removeNetWork(picture); });
    }
}

void GetAward::removeNetWork(eng::Node* picture) {
    picture->removeFromParent();
}

// Closes one thing per press and returns: the notice, then the claim form, the details, the bar's
// dialogs and bank, and at last the shop itself. A new dialog needs its place in this order, or
// Back would pass it by and act on what lies beneath.
void GetAward::onKeyReleased() {
    if (eng::Node* notice = getChildByTag(kTagNoNetwork)) {
        removeChild(notice);
        return;
    }
    if (ModeScene::closePromptOrDialog(this, kTagClaimForm, kTagClaimFormPrompt)) {
        return;
    }
    if (eng::Node* details = getChildByTag(kTagDetails)) {
        // A bank opened over the details closes by its own path, which also
        // forgets the typed bank password.
        if (eng::Node* bank = details->getChildByTag(AwardInformation::kTagBank)) {
            ModeScene::bankBackKey(bank);
            return;
        }
        // Only the first tag found is removed, so open dialogs go one per press in this order, and
        // the details go once none is left.
        for (int tag : {AwardInformation::kTagSafetyTips, AwardInformation::kTagNewBankPassword,
                        AwardInformation::kTagPasswordBox, AwardInformation::kTagConfirm,
                        AwardInformation::kTagPrompt}) {
            if (eng::Node* dialog = details->getChildByTag(tag)) {
                details->removeChild(dialog);
                return;
            }
        }
        removeChild(details);
        return;
    }
    if (eng::Node* bar = getChildByTag(kTagBottom)) {
        if (ModeScene::closePromptOrDialog(bar, BottomFunction::kTagBankPassword,
                                           BottomFunction::kTagBankPasswordPrompt) ||
            ModeScene::closePromptOrDialog(bar, BottomFunction::kTagNewBankPassword,
                                           BottomFunction::kTagNewBankPasswordPrompt)) {
            return;
        }
        for (int tag : {BottomFunction::kTagSafetyTips, BottomFunction::kTagRanking}) {
            if (eng::Node* dialog = bar->getChildByTag(tag)) {
                bar->removeChild(dialog);
                return;
            }
        }
        // The bank comes after the bar's dialogs: with both open, this press closes the dialog and
        // the next reaches the bank.
        if (eng::Node* bank = bar->getChildByTag(BottomFunction::kTagBank)) {
            ModeScene::bankBackKey(bank);
            return;
        }
    }
    BackMenu();
}

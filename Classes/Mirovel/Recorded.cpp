#include "Mirovel/Recorded.h"

#include <algorithm>
#include <cstdio>

#include "Betting/RecordModel.h"
#include "Game/ZarnikGameRoom.h"
#include "SingleClass.h"
#include "VisibleRect.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"

namespace {

eng::Sprite* placed(eng::Node* parent, const char* file, eng::Vec2 at, float scale = 1, int z = 0,
                    int tag = eng::kInvalidTag) {
    auto* s = eng::Sprite::create(file);
    s->setPosition(at);
    s->setScale(scale);
    parent->addChild(s, z, tag);
    return s;
}

}  // namespace

Recorded* Recorded::create() {
    return eng::createObject<Recorded>();
}

bool Recorded::init() {
    if (!eng::Layer::init()) {
        return false;
    }
    auto* box = eng::Sprite::create("common/popBox.png");
    box->setPosition(VisibleRect::center());
    addChild(box, 0, kTagBox);
    const eng::Size b = box->getContentSize();
    const eng::Vec2 bp = box->getPosition();
    placed(box, "Recorded/reName.png", {b.width / 2, b.height - 15});

    auto* ok = eng::MenuItemImage::create("common/sureItem.png", "common/sureItem-1.png",
                                          [this](eng::MenuItem*) { menuSureCallBack(); });
    ok->setPosition(bp.x, bp.y - 55);
    auto* close = eng::MenuItemImage::create("common/close.png", "common/close-1.png",
                                             [this](eng::MenuItem*) { menuCancelCallBack(); });
    close->setPosition(bp.x + b.width / 2 - 7, bp.y + b.height / 2 - 6);
    auto* menu = eng::Menu::create({ok, close});
    menu->setPosition(0, 0);
    addChild(menu, 1);

    auto* left = eng::MenuItemImage::create("Recorded/left.png", "Recorded/left-1.png",
                                            [this](eng::MenuItem*) { leftItemCallBack(); });
    left->setPosition(47, 110);
    left->setScale(1.2f);
    auto* right = eng::MenuItemImage::create("Recorded/right.png", "Recorded/right-1.png",
                                             [this](eng::MenuItem*) { rightItemCallBack(); });
    right->setPosition(245, 110);
    right->setScale(1.2f);
    auto* arrows = eng::Menu::create({left, right});
    arrows->setPosition(0, 0);
    box->addChild(arrows, 1);
    leftEnd_ = placed(box, "Recorded/left-1.png", {47, 110}, 1.2f, 10);
    rightEnd_ = placed(box, "Recorded/right-1.png", {245, 110}, 1.2f, 10);
    rightEnd_->setVisible(false);
    auto* little = placed(box, "Recorded/box.png", {28, 130}, 1.2f);
    const eng::Size lb = little->getContentSize();
    placed(little, "Recorded/little.png", {lb.width / 2, lb.height / 2});
    auto* big = placed(box, "Recorded/box.png", {28, 90}, 1.2f);
    placed(big, "Recorded/big.png", {lb.width / 2, lb.height / 2});

    onShowRecordsClick();
    return true;
}

eng::Node* Recorded::strip() const {
    eng::Node* box = getChildByTag(kTagBox);
    return box ? box->getChildByTag(kTagStrip) : nullptr;
}

void Recorded::onShowRecordsClick() {
    eng::Node* box = getChildByTag(kTagBox);
    if (box == nullptr) {
        return;
    }
    box->removeChildByTag(kTagStrip);
    std::vector<tagServerGameRecord> records;
    ZarnikGameRoom::getInstance()->getGameRecords(records);
    SingleClass* single = SingleClass::singleClass();
    areas_ = betting::recordAreas(records, single->roundPhase == 2, betting::RecordRule{});

    auto* strip = eng::Node::create();
    strip->setContentSize({kStripWidth, kStripHeight});
    strip->setClippingToBounds(true);
    strip->setPosition(57, 75);
    box->addChild(strip, 2, kTagStrip);
    content_ = eng::Node::create();
    strip->addChild(content_);
    const char* format = single->currentGame == 2 ? "Recorded/pic%d.png" : "Recorded/%d.png";
    for (size_t i = 0; i < areas_.size(); ++i) {
        auto* cell = eng::Node::create();
        cell->setContentSize({kCellWidth, kStripHeight});
        cell->setPosition(static_cast<float>(i) * kCellWidth, 0);
        content_->addChild(cell);
        auto* upper = placed(cell, "Recorded/box.png", {15, 55}, 1.2f, 0, 8);
        auto* lower = placed(cell, "Recorded/box.png", {15, 15}, 1.2f, 0, 16);
        const int a = areas_[i];
        if (a < 0 || a > 7) {
            continue;  // a record without a winning area: an empty column
        }
        char path[48];
        std::snprintf(path, sizeof path, format, a);
        eng::Node* row = a > 3 ? upper : lower;
        const eng::Size s = row->getContentSize();
        placed(row, path, {s.width / 2, s.height / 2});
    }
    // Opens at the newest end.
    setOffset(-1800);
}

void Recorded::setOffset(float x) {
    const float width = static_cast<float>(areas_.size()) * kCellWidth;
    const float lowest = std::min(0.0f, kStripWidth - width);
    offset_ = std::clamp(x, lowest, 0.0f);
    if (content_ != nullptr) {
        content_->setPosition(offset_, 0);
    }
    if (areas_.empty()) {
        return;  // the marks keep their first look
    }
    // The marks show that an end of the strip is in view.
    leftEnd_->setVisible(offset_ >= 0);
    rightEnd_->setVisible(offset_ <= lowest);
}

bool Recorded::leftEndShown() const {
    return leftEnd_ && leftEnd_->isVisible();
}
bool Recorded::rightEndShown() const {
    return rightEnd_ && rightEnd_->isVisible();
}

void Recorded::leftItemCallBack() {
    setOffset(offset_ + kStripWidth);
}
void Recorded::rightItemCallBack() {
    setOffset(offset_ - kStripWidth);
}
void Recorded::menuSureCallBack() {
    removeFromParent();
}
void Recorded::menuCancelCallBack() {
    removeFromParent();
}

/*
 * Shows the outcomes of past rounds as columns on a sideways strip. init lays out the box, the
 * arrows and the end marks, then onShowRecordsClick fetches the records, reduces them to area
 * numbers in areas_ and loads a new table, which asks this object for its columns. The arrows just
 * move the table's offset, while the end marks change as a side effect of building columns. The
 * marks must therefore exist before the table is loaded, because tableCellAtIndex uses them
 * without a null check.
 */
#include "Mirovel/Recorded.h"

#include <cstdio>

#include "Betting/RecordModel.h"
#include "Game/ZarnikGameRoom.h"
#include "SingleClass.h"
#include "VisibleRect.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"

namespace {

// The position is in the parent's own coordinates. The parent holds the sprite, so the returned
// pointer is good only while the sprite stays attached.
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
    close->setPosition(bp.x + b.width / 2 - 7, b.height - 6);
    // This menu hangs on the layer, so its items are placed from the box's position, while the
    // arrow menu below is a child of the box and uses the box's coordinates.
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
    // Each end mark has the position and scale of its arrow and a z of 10 against the menu's 1, so
    // a visible mark covers the arrow's picture.
    leftEnd_ = placed(box, "Recorded/left-1.png", {47, 110}, 1.2f, 10);
    rightEnd_ = placed(box, "Recorded/right-1.png", {245, 110}, 1.2f, 10);
    rightEnd_->setVisible(false);
    auto* little = placed(box, "Recorded/box.png", {28, 130}, 1.2f);
    const eng::Size lb = little->getContentSize();
    placed(little, "Recorded/little.png", {lb.width / 2, lb.height / 2});
    auto* big = placed(box, "Recorded/box.png", {28, 90}, 1.2f);
    // lb serves here too, since both frames use the same picture.
    placed(big, "Recorded/big.png", {lb.width / 2, lb.height / 2});

    onShowRecordsClick();
    return true;
}

// Looked up by tag on each call, so it finds the current table after a rebuild and gives null when
// the box or the table is absent.
eng::TableView* Recorded::strip() const {
    eng::Node* box = getChildByTag(kTagBox);
    return box ? dynamic_cast<eng::TableView*>(box->getChildByTag(kTagStrip)) : nullptr;
}

void Recorded::onShowRecordsClick() {
    eng::Node* box = getChildByTag(kTagBox);
    if (box == nullptr) {
        return;
    }
    // The old table goes first, as the new one takes the same tag and strip() must find just one.
    box->removeChildByTag(kTagStrip);
    std::vector<tagServerGameRecord> records;
    ZarnikGameRoom::getInstance()->getGameRecords(records);
    // The phase is kept with the areas made from it, so columns built later use the same phase
    // even if roundPhase has moved on.
    resultPhase_ = SingleClass::singleClass()->roundPhase == 2;
    areas_ = betting::recordAreas(records, resultPhase_, betting::RecordRule{});

    auto* strip = eng::TableView::create(this, {kStripWidth, kStripHeight});
    strip->setDirection(eng::TableView::Direction::Horizontal);
    strip->setDelegate(this);
    strip->setPosition(57, 75);
    box->addChild(strip, 2, kTagStrip);
    strip->reloadData();
    // Set after the load, when the column count is known. With 20 columns the content is 600 wide
    // and its newest end lies at 180 - 600 = -420, well inside -1800.
    strip->setContentOffset({kOpenOffset, 0});
}

eng::Size Recorded::tableCellSizeForIndex(eng::TableView*, long) {
    return {kCellWidth, kStripHeight};
}

long Recorded::numberOfCellsInTableView(eng::TableView*) {
    return static_cast<long>(areas_.size());
}

eng::TableViewCell* Recorded::tableCellAtIndex(eng::TableView* table, long idx) {
    lastCell_ = idx;
    // Columns 1 to 5 leave the mark as it was: six columns fill the strip, so they can be built
    // both at the oldest end and away from it.
    if (idx == 0) {
        leftEnd_->setVisible(true);
    } else if (idx > 5) {
        leftEnd_->setVisible(false);
    }
    // While a result is shown the newest column is one short of the kept
    // records, so the one before it counts as the end too.
    const long n = static_cast<long>(areas_.size());
    // Set anew for each column, so the last one built decides. With n = 10, column 9 shows the
    // mark, column 8 shows it only in the result phase, and column 3 hides it.
    rightEnd_->setVisible((resultPhase_ && n == idx + 2) || n == idx + 1);

    eng::TableViewCell* cell = table->dequeueCell();
    if (cell == nullptr) {
        cell = eng::TableViewCell::create();
    }
    // A reused cell still carries the boxes and icon of the column it showed before.
    cell->removeAllChildren();
    cell->setContentSize({kCellWidth, kStripHeight});
    auto* upper = placed(cell, "Recorded/box.png", {15, 55}, 1.2f, 0, kTagUpperBox);
    auto* lower = placed(cell, "Recorded/box.png", {15, 15}, 1.2f, 0, kTagLowerBox);
    const int a = idx >= 0 && idx < n ? areas_[static_cast<size_t>(idx)] : -1;
    if (a < 0 || a > 7) {
        return cell;  // a record without a winning area: an empty column
    }
    const char* format =
        SingleClass::singleClass()->currentGame == 2 ? "Recorded/pic%d.png" : "Recorded/%d.png";
    char path[48];
    // The check above leaves one digit, so the longest path, such as "Recorded/pic7.png", is 17
    // characters and fits with its terminator.
    std::snprintf(path, sizeof path, format, a);
    // Areas 4 to 7 go to the upper box and 0 to 3 to the lower; the other box stays empty.
    eng::Node* row = a > 3 ? upper : lower;
    const eng::Size s = row->getContentSize();
    placed(row, path, {s.width / 2, s.height / 2});
    return cell;
}

bool Recorded::leftEndShown() const {
    return leftEnd_ && leftEnd_->isVisible();
}
bool Recorded::rightEndShown() const {
    return rightEnd_ && rightEnd_->isVisible();
}

// A shift of kStripWidth is 180 / 30 = 6 columns, one full view. Does nothing without a strip.
void Recorded::page(float dx) {
    if (eng::TableView* s = strip()) {
        s->setContentOffset(s->getContentOffset() + eng::Vec2(dx, 0));
    }
}

// A positive shift moves the content to the right and brings older columns into view; the right
// arrow does the reverse.
void Recorded::leftItemCallBack() {
    page(kStripWidth);
}
void Recorded::rightItemCallBack() {
    page(-kStripWidth);
}
// Both buttons just close the panel. Removal may end this object's life, so nothing may follow it.
void Recorded::menuSureCallBack() {
    removeFromParent();
}
void Recorded::menuCancelCallBack() {
    removeFromParent();
}

/*
 * Lists the players waiting for the bank in a small scrolling table. refreshTableview fills
 * applicants_ from the game room and replaces the table, whose callbacks then read that vector in
 * reverse order. Row count and row contents thus agree until the next refresh, and queue changes
 * show up only when it is called again.
 */
#include "Mirovel/VillageList.h"

#include "Betting/BankerPanelModel.h"
#include "Game/ZarnikGameRoom.h"
#include "SingleClass.h"
#include "VisibleRect.h"
#include "engine/Label.h"
#include "engine/Sprite.h"

VillageList* VillageList::create() {
    return eng::createObject<VillageList>();
}

bool VillageList::init() {
    if (!eng::Layer::init()) {
        return false;
    }
    auto* bg = eng::Sprite::create("mirovel/villageBg.png");
    // Anchored at its lower left corner, so the offsets below are the gaps from the visible area's
    // left and bottom edges.
    bg->setAnchorPoint({0, 0});
    const eng::Vec2 left = VisibleRect::left();
    const eng::Vec2 bottom = VisibleRect::bottom();
    if (SingleClass::singleClass()->currentGame == 2) {
        bg->setPosition(left.x + 2.5f, bottom.y + 18);
    } else {
        bg->setPosition(left.x + 28, bottom.y + 45);
    }
    addChild(bg, 1, kTagBackground);
    const eng::Size s = bg->getContentSize();
    // Positions are in the background's coordinates; the header pictures are measured down from
    // its top edge.
    auto place = [bg](const char* file, eng::Vec2 at) {
        auto* p = eng::Sprite::create(file);
        p->setPosition(at);
        bg->addChild(p);
    };
    place("mirovel/userHead.png", {30, s.height - 15});
    place("mirovel/nickName.png", {90, s.height - 15});
    place("SetPresonInformation/line.png", {s.width / 2, s.height - 19});
    // Must follow the adding of the background, since refreshTableview finds it by tag and returns
    // without a table if it is missing.
    refreshTableview();
    return true;
}

// Null when the background or the table has not been added.
eng::TableView* VillageList::table() const {
    eng::Node* bg = getChildByTag(kTagBackground);
    return bg ? dynamic_cast<eng::TableView*>(bg->getChildByTag(kTagTable)) : nullptr;
}

void VillageList::refreshTableview() {
    eng::Node* bg = getChildByTag(kTagBackground);
    if (bg == nullptr) {
        return;
    }
    // Removed before the new table takes the same tag, so that table() cannot find the old one.
    bg->removeChildByTag(kTagTable);
    ZarnikGameRoom::getInstance()->getBankerApplicants(applicants_);
    auto* table = eng::TableView::create(this, {kCellWidth, kTableHeight});
    table->setDirection(eng::TableView::Direction::Vertical);
    // Row 0, the newest applicant, at the top.
    table->setVerticalFillOrder(eng::TableView::VerticalFillOrder::TopDown);
    table->setDelegate(this);
    table->setPosition(5, 7);
    bg->addChild(table, 1, kTagTable);
    table->reloadData();
}

eng::Size VillageList::tableCellSizeForIndex(eng::TableView*, long) {
    return {kCellWidth, kCellHeight};
}

long VillageList::numberOfCellsInTableView(eng::TableView*) {
    return static_cast<long>(applicants_.size());
}

eng::TableViewCell* VillageList::tableCellAtIndex(eng::TableView* table, long idx) {
    eng::TableViewCell* cell = table->dequeueCell();
    if (cell == nullptr) {
        cell = eng::TableViewCell::create();
    }
    // A reused cell still holds another applicant's avatar, name and line.
    cell->removeAllChildren();
    cell->setContentSize({kCellWidth, kCellHeight});
    const size_t n = applicants_.size();
    // Also protects the subtraction below, which is unsigned and would wrap around for a row past
    // the end. Such a row stays blank.
    if (idx < 0 || static_cast<size_t>(idx) >= n) {
        return cell;
    }
    // With 5 applicants, row 0 reads index 4 and row 4 reads index 0.
    const CMD_S_ApplyBanker& a = applicants_[n - 1 - static_cast<size_t>(idx)];
    auto* head = eng::Sprite::create(UserClass::avatarPath(a.faceId));
    head->setPosition(25, 8);
    cell->addChild(head, 3);
    const std::string nick =
        user_.interceptString(betting::BankerPanelModel::nickOf(a.nickName), 58);
    auto* label = eng::Label::create(nick, "", 8);
    // Anchored at the middle of its right edge, so every name ends at x = 105 and longer ones grow
    // left towards the avatar.
    label->setAnchorPoint({1, 0.5f});
    label->setPosition(105, 8);
    cell->addChild(label, 3, kTagNickname);
    auto* rule = eng::Sprite::create("SetPresonInformation/line.png");
    // Near the bottom of the 14 unit high cell, so it divides this row from the next.
    rule->setPosition(60, 1);
    cell->addChild(rule);
    return cell;
}

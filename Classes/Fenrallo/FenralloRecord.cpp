/*
 * Turns the room's game records into a column of markers joined by line segments, on a panel that
 * slides while its layer stays put. init() creates the panel and fills it at its hidden place;
 * slideIn() then only moves it. A fill runs in one direction: records become areas, areas become
 * markers and points, and points become the line. The back button slides the panel out and removes
 * the layer.
 */
#include "Fenrallo/FenralloRecord.h"

#include <array>

#include "Game/ZarnikGameRoom.h"
#include "SingleClass.h"
#include "VisibleRect.h"
#include "engine/Actions.h"
#include "engine/DrawNode.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"

namespace {

// Serves both the rule that picks the records and the loop that draws them, so the two limits
// agree.
constexpr int kRowsShown = 9;
constexpr int kPhaseResult = 2;

// Areas 1 and 5, 2 and 6, 3 and 7, 0 and 4 share a column.
constexpr std::array<float, 8> kColumnX = {98, 32, 54, 76, 98, 32, 54, 76};
constexpr std::array<const char*, 8> kMarkers = {
    "FenralloPage/BStar0.png", "FenralloPage/BStar1.png", "FenralloPage/BStar2.png",
    "FenralloPage/BStar3.png", "FenralloPage/Sstar4.png", "FenralloPage/Sstar5.png",
    "FenralloPage/Sstar6.png", "FenralloPage/Sstar7.png"};

}  // namespace

const betting::RecordRule FenralloRecord::kRule{10, kRowsShown};

FenralloRecord* FenralloRecord::create() {
    return eng::createObject<FenralloRecord>();
}

const char* FenralloRecord::markerPicture(int area) {
    return area >= 0 && area < 8 ? kMarkers[static_cast<size_t>(area)] : nullptr;
}

// The 0 for an area off the table looks like a coordinate, so callers test markerPicture() for
// null first, as showRecords() does.
float FenralloRecord::columnX(int area) {
    return area >= 0 && area < 8 ? kColumnX[static_cast<size_t>(area)] : 0;
}

bool FenralloRecord::init() {
    if (!eng::Layer::init()) {
        return false;
    }
    panel_ = eng::Sprite::create("FenralloPage/record.png");
    panel_->setPosition(VisibleRect::right().x + kHiddenDx, VisibleRect::center().y);
    addChild(panel_, 0, kTagPanel);
    onShowRecordsClick();
    return true;
}

void FenralloRecord::slideIn() {
    panel_->runAction(
        eng::MoveTo::create(kSlide, {VisibleRect::right().x + kShownDx, VisibleRect::center().y}));
}

// Clears the two lists but not the panel's children. To run it again, empty the panel first, or
// the old button, markers and line stay beneath the new ones.
void FenralloRecord::onShowRecordsClick() {
    recordAreas_.clear();
    recordPoints_.clear();
    auto* back = eng::MenuItemImage::create("FenralloPage/Button.png", "FenralloPage/Button-1.png",
                                            [this](eng::MenuItem*) { backButtonTo(); });
    back->setPosition(11.5f, panel_->getContentSize().height / 2);
    auto* menu = eng::Menu::create({back});
    menu->setPosition(0, 0);
    panel_->addChild(menu, 1);

    std::vector<tagServerGameRecord> records;
    ZarnikGameRoom::getInstance()->getGameRecords(records);
    const bool result = SingleClass::singleClass()->roundPhase == kPhaseResult;
    recordAreas_ = betting::recordAreas(records, result, kRule);
    if (recordAreas_.empty()) {
        return;  // ten records or fewer: the back button only
    }
    for (int area : recordAreas_) {
        eng::debugLog("----------%d---------------------", area);
    }
    showRecords();
}

void FenralloRecord::showRecords() {
    for (size_t i = 0; i < recordAreas_.size() && i < kRowsShown; ++i) {
        const char* marker = markerPicture(recordAreas_[i]);
        if (marker == nullptr) {
            continue;  // a record that names no area: an empty row, off the line
        }
        // The height comes from the row number, not from the count of markers drawn: row 0 stands
        // at 11 and row 8 at 187. With areas 1, none, 6 the points are (32, 11) and (54, 55), and
        // the line spans the gap.
        const eng::Vec2 at(columnX(recordAreas_[i]), kRowHeight * static_cast<float>(i) + 11);
        auto* s = eng::Sprite::create(marker);
        s->setPosition(at);
        panel_->addChild(s, 1);
        recordPoints_.push_back(at);
    }
    Line();
}

void FenralloRecord::Line() {
    const eng::Color4B brown = eng::colorFromFractions(0.5f, 0.28f, 0.117f, 1.0f);
    // Written as k + 1 < size because size() - 1 would wrap round on an empty list. Nine points
    // give eight segments; none or one gives no line.
    for (size_t k = 0; k + 1 < recordPoints_.size(); ++k) {
        auto* segment = eng::DrawNode::create();
        segment->drawSegment(recordPoints_[k], recordPoints_[k + 1], 0.3f, brown);
        panel_->addChild(segment);
    }
}

void FenralloRecord::backButtonTo() {
    // A second press during the slide drops the first sequence and its callback, then starts again
    // from where the panel is, so onClosed runs once.
    panel_->stopAllActions();
    panel_->runAction(eng::Sequence::create(
        {eng::MoveTo::create(kSlide, {VisibleRect::right().x + kHiddenDx, panel_->getPositionY()}),
         eng::CallFunc::create([this] {
             if (onClosed) {
                 onClosed();
             }
             removeFromParent();
         })}));
}

// The car-emblem scene's two table panels, fed through the betting-game
// client's real dispatch and dragged with the finger: the applicants' popup
// scrolls a queue longer than its three rows, newest on top, and the record
// strip drags and pages over the kept rounds with its end marks.
#include <cmath>
#include <string>
#include <vector>

#include "Mirovel/Recorded.h"
#include "Mirovel/VillageList.h"
#include "PeerSceneFixture.h"
#include "Protocol/Encoding.h"
#include "engine/Label.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"

namespace bettingtest {
namespace {

class CarPanels : public PeerSceneFixture {
protected:
    void SetUp() override {
        PeerSceneFixture::SetUp();
        seat();
        freeScene(10);
        frame();
        ASSERT_TRUE(scene->gameStarted());
    }

    void apply(uint16_t chair, const std::string& nick) {
        CMD_S_ApplyBanker a;
        a.chairId = chair;
        a.faceId = chair;
        a.nickName = UINT16_STRING<32>::fromUtf8(nick);
        feed(MDM_GF_GAME, SUB_S_APPLY_BANKER, a);
        frame();
    }
    void records(const std::vector<int>& areas) {
        feedBytes(MDM_GF_GAME, SUB_S_SEND_RECORD, recordsBody(areas));
        frame();
    }
    // A finger from `from` (in `node`'s space) moved by `by` in steps.
    void drag(eng::Node* node, eng::Vec2 from, eng::Vec2 by) {
        const eng::Vec2 start = node->convertToWorldSpace(from);
        auto& backend = world.backend();
        backend.touchDown(start);
        frame();
        const int steps =
            static_cast<int>(std::ceil(std::max(std::fabs(by.x), std::fabs(by.y)) / 10));
        for (int i = 1; i <= steps; ++i) {
            backend.touchMove(start + by * (static_cast<float>(i) / static_cast<float>(steps)));
            frame();
        }
        backend.touchUp(start + by);
        frame();
    }
};

// The nicknames of the rows in sight, top row first.
std::vector<std::string> rowsInSight(eng::TableView* table) {
    std::vector<std::string> rows;
    for (eng::TableViewCell* cell : table->cellsInSight()) {
        // Only rows wholly inside the window count.
        const float y = cell->getPosition().y + table->getContainer()->getPositionY();
        if (y < -0.5f || y + VillageList::kCellHeight > VillageList::kTableHeight + 0.5f) {
            continue;
        }
        auto* l = dynamic_cast<eng::Label*>(cell->getChildByTag(VillageList::kTagNickname));
        rows.push_back(l ? l->getString() : "?");
    }
    return rows;
}

TEST_F(CarPanels, TheApplicantPopupScrollsAQueueOfTenNewestOnTop) {
    for (uint16_t i = 0; i < 10; ++i) {
        apply(static_cast<uint16_t>(40 + i), "p" + std::to_string(i));
    }
    auto* toggle = dynamic_cast<eng::MenuItemToggle*>(
        scene->layout().node("menu")->getChildByTag(MirovelScene::kTagListToggle));
    ASSERT_NE(toggle, nullptr);
    toggle->activate();
    frame();
    auto* list = dynamic_cast<VillageList*>(scene->getChildByTag(MirovelScene::kTagVillageList));
    ASSERT_NE(list, nullptr);
    eng::TableView* table = list->table();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->getContentSize(), eng::Size(120, 42));
    EXPECT_EQ(table->getPosition(), eng::Vec2(5, 7));
    EXPECT_EQ(rowsInSight(table), (std::vector<std::string>{"p9", "p8", "p7"}));

    // The finger pushes the column up: older applicants come into sight.
    drag(table, {60, 10}, {0, 70});
    EXPECT_EQ(rowsInSight(table), (std::vector<std::string>{"p4", "p3", "p2"}));
    drag(table, {60, 10}, {0, 200});
    EXPECT_EQ(rowsInSight(table), (std::vector<std::string>{"p2", "p1", "p0"}));
    // A touch without a drag scrolls nothing.
    world.backend().tap(table->convertToWorldSpace({60, 20}));
    frame();
    EXPECT_EQ(rowsInSight(table), (std::vector<std::string>{"p2", "p1", "p0"}));

    // A new applicant rebuilds the table with the newest on top again.
    apply(60, "p10");
    table = list->table();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(list->numberOfCellsInTableView(table), 11);
    EXPECT_EQ(rowsInSight(table), (std::vector<std::string>{"p10", "p9", "p8"}));
}

// The picture in cell `index`'s upper (tag 8) or lower (tag 16) box, or "".
std::string iconIn(eng::TableView* strip, long index, int box) {
    eng::TableViewCell* cell = strip->cellAtIndex(index);
    eng::Node* b = cell ? cell->getChildByTag(box) : nullptr;
    if (b == nullptr || b->getChildren().empty()) {
        return "";
    }
    auto* s = dynamic_cast<eng::Sprite*>(b->getChildren().front());
    return s && s->getTexture() ? s->getTexture()->getPath() : "?";
}

std::vector<long> columnsInSight(eng::TableView* strip) {
    std::vector<long> in;
    for (eng::TableViewCell* cell : strip->cellsInSight()) {
        in.push_back(cell->getIdx());
    }
    return in;
}

TEST_F(CarPanels, TheRecordStripDragsAndPagesAndItsEndMarksFollowTheColumnsBuilt) {
    // Twenty rounds: areas 0..7 over and over, the sixth marking none.
    std::vector<int> areas;
    for (int i = 0; i < 20; ++i) {
        areas.push_back(i == 5 ? -1 : i % 8);
    }
    records(areas);
    SingleClass::singleClass()->roundPhase = 3;
    scene->recordButtonTo();
    // Opened in the free phase, it is built again at the next frame.
    frame();
    auto* record = dynamic_cast<Recorded*>(scene->getChildByTag(scene->config().recordTag));
    ASSERT_NE(record, nullptr);
    eng::TableView* strip = record->strip();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->getDirection(), eng::TableView::Direction::Horizontal);
    EXPECT_EQ(strip->getContentSize(), eng::Size(180, 70));

    // It opens at the newest end: six columns, the right end marked.
    EXPECT_EQ(strip->getContentOffset(), eng::Vec2(-420, 0));
    EXPECT_EQ(columnsInSight(strip), (std::vector<long>{14, 15, 16, 17, 18, 19}));
    EXPECT_FALSE(record->leftEndShown());
    EXPECT_TRUE(record->rightEndShown());
    // A small area (index 4 to 7) in the upper row, a big one in the lower.
    EXPECT_EQ(iconIn(strip, 18, Recorded::kTagLowerBox), "Recorded/2.png");
    EXPECT_EQ(iconIn(strip, 16, Recorded::kTagLowerBox), "Recorded/0.png");
    EXPECT_EQ(iconIn(strip, 16, Recorded::kTagUpperBox), "");
    EXPECT_EQ(iconIn(strip, 14, Recorded::kTagUpperBox), "Recorded/6.png");

    // The finger drags it toward older rounds; no bounce past the ends.
    drag(strip, {150, 35}, {100, 0});
    EXPECT_EQ(strip->getContentOffset(), eng::Vec2(-320, 0));
    EXPECT_EQ(record->lastCellIndex(), 10);
    EXPECT_FALSE(record->rightEndShown());
    drag(strip, {20, 35}, {-400, 0});
    EXPECT_EQ(strip->getContentOffset(), eng::Vec2(-420, 0));
    EXPECT_TRUE(record->rightEndShown());

    // The arrows page six columns; the oldest end shows column 0 and its mark.
    for (int i = 0; i < 3; ++i) {
        record->leftItemCallBack();
    }
    EXPECT_EQ(strip->getContentOffset(), eng::Vec2(0, 0));
    EXPECT_TRUE(record->leftEndShown());
    EXPECT_FALSE(record->rightEndShown());
    EXPECT_EQ(iconIn(strip, 5, Recorded::kTagUpperBox), "");
    EXPECT_EQ(iconIn(strip, 5, Recorded::kTagLowerBox), "");
    record->rightItemCallBack();
    EXPECT_EQ(strip->getContentOffset(), eng::Vec2(-180, 0));
    EXPECT_FALSE(record->leftEndShown());

    // In the result phase the round just ended waits: nineteen columns, and
    // building the one before the newest marks the end as well.
    SingleClass::singleClass()->roundPhase = 2;
    record->onShowRecordsClick();
    strip = record->strip();
    EXPECT_EQ(record->numberOfCellsInTableView(strip), 19);
    EXPECT_EQ(strip->getContentOffset(), eng::Vec2(-390, 0));
    EXPECT_TRUE(record->rightEndShown());
    record->leftItemCallBack();
    EXPECT_FALSE(record->rightEndShown());
    drag(strip, {150, 35}, {-140, 0});
    EXPECT_EQ(strip->getContentOffset(), eng::Vec2(-350, 0));
    EXPECT_EQ(record->lastCellIndex(), 17);
    EXPECT_TRUE(record->rightEndShown());

    // Its close button takes the touch over the panel's swallower.
    eng::Node* box = record->getChildByTag(Recorded::kTagBox);
    ASSERT_NE(box, nullptr);
    const eng::Vec2 b = box->getPosition();
    const eng::Size s = box->getContentSize();
    world.backend().tap(record->convertToWorldSpace({b.x + s.width / 2 - 7, s.height - 6}));
    frame();
    EXPECT_EQ(scene->getChildByTag(scene->config().recordTag), nullptr);
}

}  // namespace
}  // namespace bettingtest

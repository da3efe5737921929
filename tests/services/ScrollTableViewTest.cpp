// The scroll view and the table view on the headless frame loop: drags, the
// rubber band, the glide and its bounce, the column snap, the visible range and
// cell reuse. The window is 800 x 480 pixels over 400 x 240 points, so the drag
// threshold (7/160 inch at 160 dpi) is 3.5 points.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ScreenTestUtil.h"
#include "Services/CCCustomTableView.h"
#include "Services/CustomScrollView.h"
#include "engine/Touch.h"

namespace {

constexpr float kCell = 28;

// A strip of equal cells that takes recycled cells back, and a record of what
// the table told it.
struct Strip : CCCustomTableViewDataSource, CCCustomTableViewDelegate {
    long count = 100;
    eng::Size cellSize{kCell, 24};
    int built = 0;
    int reused = 0;
    std::vector<std::string> events;
    std::vector<long> columns;

    long numberOfCellsInTableView(CCCustomTableView*) override { return count; }
    eng::Size tableCellSizeForIndex(CCCustomTableView*, long) override { return cellSize; }
    eng::TableViewCell* tableCellAtIndex(CCCustomTableView* table, long index) override {
        events.push_back("cell " + std::to_string(index));
        if (eng::TableViewCell* cell = table->dequeueCell()) {
            ++reused;
            return cell;
        }
        ++built;
        return eng::TableViewCell::create();
    }
    void scrollViewDidScroll(CustomScrollView*) override { events.push_back("scroll"); }
    void scrollViewDidZoom(CustomScrollView*) override { events.push_back("zoom"); }
    void scrollViewDidReback(CustomScrollView*) override { events.push_back("reback"); }
    void tableCellTouched(CCCustomTableView*, eng::TableViewCell* cell) override {
        events.push_back("touched " + std::to_string(cell->getIdx()));
    }
    void tableCellHighlight(CCCustomTableView*, eng::TableViewCell* cell) override {
        events.push_back("highlight " + std::to_string(cell->getIdx()));
    }
    void tableCellUnhighlight(CCCustomTableView*, eng::TableViewCell* cell) override {
        events.push_back("unhighlight " + std::to_string(cell->getIdx()));
    }
    void tableCellWillRecycle(CCCustomTableView*, eng::TableViewCell* cell) override {
        events.push_back("recycle " + std::to_string(cell->getIdx()));
    }
    void tableCellInVisibleFirst(CCCustomTableView*, long column) override {
        columns.push_back(column);
    }
    size_t countOf(const std::string& what) const {
        size_t n = 0;
        for (const auto& e : events) {
            n += e == what;
        }
        return n;
    }
};

// Records what a plain scroll view tells its listener.
struct Listener : CustomScrollViewDelegate {
    std::vector<std::string> events;
    void scrollViewDidScroll(CustomScrollView*) override { events.push_back("scroll"); }
    void scrollViewDidZoom(CustomScrollView*) override { events.push_back("zoom"); }
    void scrollViewDidReback(CustomScrollView*) override { events.push_back("reback"); }
};

class ScrollViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = eng::Scene::create();
        world.run(scene);
    }

    // A horizontal table of 165 x 24 points with its lower-left corner at `at`.
    CCCustomTableView* horizontalTable(eng::Vec2 at = {50, 50}) {
        auto* table = CCCustomTableView::create(&strip, {165, 24});
        table->setDirection(CustomScrollView::Direction::Horizontal);
        table->setDelegate(&strip);
        table->setPosition(at);
        scene->addChild(table);
        table->reloadData();
        strip.events.clear();
        return table;
    }

    // A scroll view over a 400 x 100 container, 100 x 100 points at (50, 50).
    CustomScrollView* wideView(CustomScrollView::Direction d) {
        auto* view = CustomScrollView::create({100, 100});
        view->setDirection(d);
        view->setContentSize({400, 100});
        view->setPosition(50, 50);
        view->setDelegate(&listener);
        scene->addChild(view);
        return view;
    }

    eng::Touch touch(eng::Vec2 at, int id = 0) {
        eng::Touch t;
        t.begin(id, at);
        return t;
    }
    void moveTo(CustomScrollView* view, eng::Touch& t, eng::Vec2 at) {
        t.moveTo(at);
        view->onTouchMoved(&t);
    }
    // Drags from `from` by `dx` in steps of `step` points and lifts.
    void flick(CustomScrollView* view, eng::Vec2 from, float dx, float step) {
        eng::Touch t = touch(from);
        ASSERT_TRUE(view->onTouchBegan(&t));
        moveTo(view, t, {from.x + (dx > 0 ? 4.f : -4.f), from.y});  // passes the threshold
        const int steps = static_cast<int>(std::fabs(dx) / step);
        for (int i = 1; i <= steps; ++i) {
            moveTo(view, t, {from.x + (dx > 0 ? 4 + i * step : -4 - i * step), from.y});
        }
        view->onTouchEnded(&t);
    }
    void step(int frames = 1) { world.session.step(frames); }

    testsupport::ScreenWorld world;
    eng::Scene* scene = nullptr;
    Strip strip;
    Listener listener;
};

TEST_F(ScrollViewTest, DragStartsPastTheThresholdAndMovesOnlyFromTheNextMove) {
    auto* view = wideView(CustomScrollView::Direction::Horizontal);
    eng::Touch t = touch({100, 100});
    ASSERT_TRUE(view->onTouchBegan(&t));
    moveTo(view, t, {97, 100});  // 3 points: under 3.5
    EXPECT_FALSE(view->isTouchMoved());
    EXPECT_EQ(view->getContentOffset(), eng::Vec2(0, 0));
    moveTo(view, t, {96, 100});  // 4 points from touch-down: the drag starts, nothing moves
    EXPECT_TRUE(view->isTouchMoved());
    EXPECT_EQ(view->getContentOffset(), eng::Vec2(0, 0));
    moveTo(view, t, {86, 110});  // horizontal only: the y travel is dropped
    EXPECT_EQ(view->getContentOffset(), eng::Vec2(-10, 0));
    // Far outside the window the drag goes on.
    moveTo(view, t, {-14, 300});
    EXPECT_EQ(view->getContentOffset(), eng::Vec2(-110, 0));
}

TEST_F(ScrollViewTest, OutsideTheRangeEachAxisFollowsAtItsOwnDamping) {
    auto* view = wideView(CustomScrollView::Direction::Both);
    view->setContentSize({400, 400});
    view->setContentOffset({10, -100});  // x past its start, y inside [-300, 0]
    eng::Touch t = touch({100, 100});
    ASSERT_TRUE(view->onTouchBegan(&t));
    moveTo(view, t, {105, 100});
    moveTo(view, t, {125, 120});
    EXPECT_FLOAT_EQ(view->getContentOffset().x, 10 + 20 * 0.35f);
    EXPECT_FLOAT_EQ(view->getContentOffset().y, -100 + 20);
    // Exactly on the limit counts as inside: 1:1 again.
    view->setContentOffset({0, -100});
    moveTo(view, t, {135, 120});
    EXPECT_FLOAT_EQ(view->getContentOffset().x, 10);
}

TEST_F(ScrollViewTest, GlideDecaysPerFrameThenBouncesBackIntoRange) {
    auto* view = wideView(CustomScrollView::Direction::Horizontal);
    view->setContentSize({4000, 100});
    eng::Touch t = touch({140, 100});
    ASSERT_TRUE(view->onTouchBegan(&t));
    moveTo(view, t, {136, 100});
    moveTo(view, t, {116, 100});  // a step of -20
    view->onTouchEnded(&t);
    ASSERT_EQ(view->getContentOffset().x, -20);
    listener.events.clear();

    step();  // the first glide frame moves by the last step, then decays it
    EXPECT_FLOAT_EQ(view->getContentOffset().x, -40);
    EXPECT_FLOAT_EQ(view->getScrollDistance().x, -20 * 0.95f);
    // The glide frame's notice comes before the frame's scroll notice.
    ASSERT_EQ(listener.events, (std::vector<std::string>{"reback", "scroll"}));
    step();
    EXPECT_FLOAT_EQ(view->getContentOffset().x, -40 - 20 * 0.95f);

    // Until the step is under a point: -20 x 0.95^k <= 1 at k = 59.
    step(80);
    const float rest = view->getContentOffset().x;
    EXPECT_GE(rest, view->minContainerOffset().x);
    EXPECT_LE(std::fabs(view->getScrollDistance().x), 1.0f);
    size_t rebacks = 0;
    for (const auto& e : listener.events) {
        rebacks += e == "reback";
    }
    EXPECT_EQ(rebacks, 59u);

    // A flick past the end runs at most 0.2 x the view beyond the range, then
    // slides back in 0.15 s.
    view->setContentSize({400, 100});
    view->setContentOffset({-290, 0});
    t = touch({140, 100});
    ASSERT_TRUE(view->onTouchBegan(&t));
    moveTo(view, t, {136, 100});
    moveTo(view, t, {96, 100});
    view->onTouchEnded(&t);
    step(3);
    EXPECT_LE(view->getContentOffset().x, view->getMinInset().x + 1);
    EXPECT_LT(view->getContentOffset().x, -300);
    step(12);
    EXPECT_FLOAT_EQ(view->getContentOffset().x, -300);
}

TEST_F(ScrollViewTest, LiftWithoutMoveLeavesTheContentAndANonBounceableViewClamps) {
    auto* view = wideView(CustomScrollView::Direction::Horizontal);
    view->setContentOffset({20, 0});  // past the start, bounceable
    eng::Touch t = touch({100, 100});
    ASSERT_TRUE(view->onTouchBegan(&t));
    view->onTouchEnded(&t);
    step(20);
    EXPECT_EQ(view->getContentOffset(), eng::Vec2(20, 0));

    view->setBounceable(false);
    view->setContentOffset({20, 30});  // a horizontal view clamps y too
    EXPECT_EQ(view->getContentOffset(), eng::Vec2(0, 0));
    view->setContentOffset({-1000, -30});
    EXPECT_EQ(view->getContentOffset(), eng::Vec2(-300, 0));
}

TEST_F(ScrollViewTest, TouchesOutsideTheWindowAndAFourthTouchAreRefused) {
    auto* view = wideView(CustomScrollView::Direction::Both);
    eng::Touch outside = touch({10, 10});
    EXPECT_FALSE(view->onTouchBegan(&outside));
    eng::Touch a = touch({60, 60}, 1), b = touch({80, 80}, 2), c = touch({90, 90}, 3),
               d = touch({70, 70}, 4);
    EXPECT_TRUE(view->onTouchBegan(&a));
    EXPECT_TRUE(view->onTouchBegan(&b));
    EXPECT_TRUE(view->onTouchBegan(&c));
    EXPECT_FALSE(view->onTouchBegan(&d));
    // Three fingers neither drag nor zoom.
    moveTo(view, a, {20, 20});
    EXPECT_EQ(view->getContentOffset(), eng::Vec2(0, 0));
    EXPECT_TRUE(listener.events.empty());
}

TEST_F(ScrollViewTest, PinchNotifiesWithoutScalingAndTwoFingersOnOnePointAreSkipped) {
    auto* view = wideView(CustomScrollView::Direction::Both);
    eng::Touch a = touch({60, 60}, 1), b = touch({80, 80}, 2);
    ASSERT_TRUE(view->onTouchBegan(&a));
    ASSERT_TRUE(view->onTouchBegan(&b));
    EXPECT_FALSE(view->isDragging());
    moveTo(view, b, {100, 100});
    EXPECT_EQ(view->getZoomScale(), 1.0f);  // both limits are 1
    EXPECT_EQ(listener.events, (std::vector<std::string>{"zoom", "scroll"}));
    view->onTouchEnded(&a);
    view->onTouchEnded(&b);

    listener.events.clear();
    eng::Touch c = touch({70, 70}, 3), e = touch({70, 70}, 4);
    ASSERT_TRUE(view->onTouchBegan(&c));
    ASSERT_TRUE(view->onTouchBegan(&e));
    moveTo(view, e, {90, 90});
    EXPECT_EQ(view->getZoomScale(), 1.0f);
    EXPECT_FALSE(std::isnan(view->getContentOffset().x));
    EXPECT_TRUE(listener.events.empty());
}

TEST_F(ScrollViewTest, ViewRectStaysPositiveUnderNegativeScales) {
    auto* holder = eng::Node::create();
    holder->setScale(-2, 1);
    holder->setPosition(300, 0);
    scene->addChild(holder);
    auto* view = CustomScrollView::create({100, 50});
    view->setPosition(10, 20);
    holder->addChild(view);
    const eng::Rect r = view->getViewRect();
    EXPECT_FLOAT_EQ(r.size.width, 200);
    EXPECT_FLOAT_EQ(r.size.height, 50);
    EXPECT_FLOAT_EQ(r.origin.x, 300 - 20 - 200);
    EXPECT_FLOAT_EQ(r.origin.y, 20);
}

TEST_F(ScrollViewTest, BackendDragScrollsThroughTheViewsOwnListener) {
    auto* view = wideView(CustomScrollView::Direction::Horizontal);
    auto& be = world.backend();
    be.touchDown({140, 100});
    step();
    be.touchMove({130, 100});
    step();
    be.touchMove({110, 100});
    step();
    EXPECT_EQ(view->getContentOffset(), eng::Vec2(-20, 0));
    be.touchUp({110, 100});
    step();
    EXPECT_LT(view->getContentOffset().x, -20);  // gliding
}

// ---- table view

TEST_F(ScrollViewTest, TableFillsTheWindowAndReusesRecycledCells) {
    auto* table = horizontalTable();
    // 165 points of 28-point cells from x = 0: cells 0 to 5 (the window's
    // right edge, 165, lies in cell 5).
    EXPECT_EQ(table->usedCellCount(), 6u);
    for (long i = 0; i <= 5; ++i) {
        ASSERT_NE(table->cellAtIndex(i), nullptr) << i;
        EXPECT_FLOAT_EQ(table->cellAtIndex(i)->getPositionX(), i * kCell);
    }
    EXPECT_EQ(table->getContentSize(), eng::Size(100 * kCell, 24));

    const int builtBefore = strip.built;
    table->setContentOffset({-kCell * 10 - 2, 0});  // cells 10 to 15
    EXPECT_EQ(table->cellAtIndex(5), nullptr);
    ASSERT_NE(table->cellAtIndex(10), nullptr);
    ASSERT_NE(table->cellAtIndex(15), nullptr);
    EXPECT_EQ(strip.built, builtBefore);  // every new cell came from the queue
    EXPECT_GT(strip.reused, 0);
    EXPECT_EQ(table->usedCellCount(), 6u);
    EXPECT_LE(table->freeCellCount(), 6u);

    // A reload recycles every used cell before asking for new ones and goes back to the start.
    strip.events.clear();
    table->reloadData();
    ASSERT_GE(strip.events.size(), 7u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(strip.events[i].rfind("recycle ", 0), 0u) << strip.events[i];
    }
    EXPECT_EQ(table->getContentOffset(), eng::Vec2(0, 0));
    EXPECT_NE(table->cellAtIndex(0), nullptr);
}

TEST_F(ScrollViewTest, EmptyTableHasNoCellsAndNoSize) {
    strip.count = 0;
    auto* table = horizontalTable();
    EXPECT_EQ(table->usedCellCount(), 0u);
    EXPECT_EQ(table->getContentSize(), eng::Size(0, 0));
    table->setContentOffset({-50, 0});
    EXPECT_TRUE(strip.countOf("scroll") == 0);
}

TEST_F(ScrollViewTest, BottomUpAndTopDownColumnsPlaceIndexZeroAtOppositeEnds) {
    strip.count = 10;
    strip.cellSize = {100, 20};
    auto* table = CCCustomTableView::create(&strip, {100, 60});
    table->setDelegate(&strip);
    scene->addChild(table);
    // Bottom-up: index 0 at y = 0; the window opens on the top of the content,
    // the last indices.
    EXPECT_FLOAT_EQ(table->getContentOffset().y, -140);
    ASSERT_NE(table->cellAtIndex(9), nullptr);
    EXPECT_FLOAT_EQ(table->cellAtIndex(9)->getPositionY(), 180);
    EXPECT_EQ(table->cellAtIndex(6), nullptr);
    EXPECT_EQ(table->indexFromOffset({0, 45}), 2);
    table->setContentOffset({0, 0});
    ASSERT_NE(table->cellAtIndex(0), nullptr);
    EXPECT_FLOAT_EQ(table->cellAtIndex(0)->getPositionY(), 0);

    table->setVerticalFillOrder(CCCustomTableView::VerticalFillOrder::TopDown);
    table->reloadData();
    // Top-down: index 0 at the top of the 200-point content, shown first.
    EXPECT_FLOAT_EQ(table->getContentOffset().y, -140);
    ASSERT_NE(table->cellAtIndex(0), nullptr);
    EXPECT_FLOAT_EQ(table->cellAtIndex(0)->getPositionY(), 180);
    EXPECT_EQ(table->indexFromOffset({0, 195}), 0);
    EXPECT_EQ(table->indexFromOffset({0, 45}), 7);
    EXPECT_NE(table->cellAtIndex(2), nullptr);
    EXPECT_EQ(table->cellAtIndex(3), nullptr);
}

TEST_F(ScrollViewTest, RemovingACellRenumbersTheLaterOnes) {
    auto* table = horizontalTable();
    strip.count = 99;
    table->removeCellAtIndex(2);
    EXPECT_EQ(table->cellAtIndex(5), nullptr);
    for (long i : {0L, 1L, 2L, 3L, 4L}) {
        ASSERT_NE(table->cellAtIndex(i), nullptr) << i;
    }
    EXPECT_FLOAT_EQ(table->cellAtIndex(4)->getPositionX(), 4 * kCell);
    EXPECT_EQ(table->usedCellCount(), 5u);
}

TEST_F(ScrollViewTest, GlideSnapsToWholeColumnsAndReportsTheFirst) {
    auto* table = horizontalTable();
    flick(table, {200, 60}, -90, 30);  // steps of -30 towards later cells
    strip.columns.clear();
    for (int frame = 0; frame < 40; ++frame) {
        step();
        EXPECT_EQ(std::fmod(table->getContentOffset().x, kCell), 0.0f)
            << "frame " << frame << " x " << table->getContentOffset().x;
    }
    ASSERT_FALSE(strip.columns.empty());
    const float x = table->getContentOffset().x;
    EXPECT_EQ(strip.columns.back(), static_cast<long>(-x / kCell));
    EXPECT_GT(strip.columns.back(), 3);
}

TEST_F(ScrollViewTest, GlideWithoutATableDelegateSkipsTheColumnReport) {
    auto* table = CCCustomTableView::create(&strip, {165, 24});
    table->setDirection(CustomScrollView::Direction::Horizontal);
    table->setPosition(50, 50);
    scene->addChild(table);
    table->reloadData();
    flick(table, {200, 60}, -90, 30);
    step(60);
    EXPECT_EQ(std::fmod(table->getContentOffset().x, kCell), 0.0f);
}

TEST_F(ScrollViewTest, OverDragPastTheFirstCellReportsColumnZeroAfterTheBounce) {
    auto* table = horizontalTable();
    table->setContentOffset({-kCell * 3, 0});
    strip.columns.clear();
    // A flick towards the start that overshoots it.
    flick(table, {100, 60}, 150, 50);
    step(90);
    EXPECT_EQ(table->getContentOffset().x, 0);
    ASSERT_FALSE(strip.columns.empty());
    for (long c : strip.columns) {
        EXPECT_GE(c, 0);
        EXPECT_LE(c, 3);
    }
    // The last word is the column the window shows once it has come to rest.
    EXPECT_EQ(strip.columns.back(), 0);
}

TEST_F(ScrollViewTest, CellTouchHighlightsAndReportsOnlyATapInsideTheTable) {
    auto* table = horizontalTable();
    // A tap on cell 2 (x 56 to 84 in the table, 106 to 134 in the world).
    eng::Touch t = touch({120, 60});
    ASSERT_TRUE(table->onTouchBegan(&t));
    table->onTouchEnded(&t);
    EXPECT_EQ(strip.events,
              (std::vector<std::string>{"highlight 2", "unhighlight 2", "touched 2"}));

    // A drag past the threshold unhighlights and reports no touch.
    strip.events.clear();
    t = touch({120, 60});
    ASSERT_TRUE(table->onTouchBegan(&t));
    moveTo(table, t, {110, 60});
    table->onTouchEnded(&t);
    EXPECT_EQ(strip.countOf("touched 2"), 0u);
    EXPECT_EQ(strip.countOf("unhighlight 2"), 1u);
    step(80);

    // Lifting outside the table's box reports nothing.
    table->setContentOffset({0, 0});
    strip.events.clear();
    t = touch({120, 60});
    ASSERT_TRUE(table->onTouchBegan(&t));
    t.moveTo({120, 200});  // straight up: no horizontal travel, no drag
    table->onTouchMoved(&t);
    table->onTouchEnded(&t);
    EXPECT_EQ(strip.events, (std::vector<std::string>{"highlight 2"}));
}

}  // namespace

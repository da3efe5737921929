// What the 9-slice pictures, progress bars and line drawings put in the frame.
#include <algorithm>
#include <vector>

#include "WidgetFixture.h"
#include "engine/Actions.h"
#include "engine/DrawNode.h"
#include "engine/ProgressTimer.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"

using eng::HeadlessBackend;
using eng::Rect;

namespace {

// One drawn piece: where it lands on the screen and which part of the picture fills it. Equality
// compares both, so whole vectors can go straight into EXPECT_EQ.
struct Quad {
    Rect dest, source;
    bool operator==(const Quad&) const = default;
};

class DrawTest : public WidgetTest {
protected:
    // Keeps the order of drawing, which the comparisons in the tests depend on. A primitive that
    // is not a quad is reported as a failure but still added, so the list that is compared stays
    // complete.
    std::vector<Quad> quadsOf(const eng::Node* node) const {
        std::vector<Quad> out;
        for (const eng::DrawCommand* c : drawnBy(node)) {
            EXPECT_EQ(c->kind, eng::DrawKind::Quad);
            out.push_back({HeadlessBackend::bounds(*c), c->source});
        }
        return out;
    }
};

TEST_F(DrawTest, NineSliceKeepsCornersAndStretchesEdgesAndCentre) {
    picture("box.png", 30, 30);
    auto* box = eng::Scale9Sprite::create("box.png", eng::Insets{10, 10, 10, 10});
    box->setAnchorPoint({0, 0});
    box->setPosition(20, 20);
    box->setContentSize({100, 50});
    scene_->addChild(box);
    session_.step();

    // Screen rows from the bottom; the picture's rows run from the top.
    std::vector<Quad> expected;
    // Each table holds one value per column or row: widths 10 + 80 + 10 fill 100, heights 10 + 30
    // + 10 fill 50. `sy` falls while `dy` rises because the two count from opposite edges. Row 0,
    // column 1 gives dest (30, 20, 80, 10) from source (10, 20, 10, 10).
    const float dx[] = {0, 10, 90}, dw[] = {10, 80, 10}, sx[] = {0, 10, 20};
    const float dy[] = {0, 10, 40}, dh[] = {10, 30, 10}, sy[] = {20, 10, 0};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            expected.push_back({Rect(20 + dx[col], 20 + dy[row], dw[col], dh[row]),
                                Rect(sx[col], sy[row], 10, 10)});
    EXPECT_EQ(quadsOf(box), expected) << session_.backend.describe();
}

TEST_F(DrawTest, NineSliceSmallerThanItsCornersShrinksThemWithoutOverlap) {
    picture("box.png", 60, 60);
    // Insets are in points but source rectangles in pixels, so a cap of 10 points reads 20 pixels
    // of the picture.
    eng::Director::getInstance()->setContentScaleFactor(2);  // 30 x 30 points
    auto* box = eng::Scale9Sprite::create("box.png", eng::Insets{10, 10, 10, 10});
    box->setAnchorPoint({0, 0});
    box->setContentSize({10, 40});
    scene_->addChild(box);
    session_.step();
    // Set back before the ASSERT below, which leaves the test on failure and would skip a later
    // reset of the shared director.
    eng::Director::getInstance()->setContentScaleFactor(1);

    // Width 10 < 20 of caps: two columns of 5, no centre column.
    std::vector<Quad> q = quadsOf(box);
    // Two columns by three rows; the height of 40 still has room for both caps and a middle of 20.
    // The index is row * 2 + column, so 4 and 5 are the top row.
    ASSERT_EQ(q.size(), 6u) << session_.backend.describe();
    EXPECT_EQ(q[0], (Quad{Rect(0, 0, 5, 10), Rect(0, 40, 20, 20)}));
    EXPECT_EQ(q[4], (Quad{Rect(0, 30, 5, 10), Rect(0, 0, 20, 20)}));
    // The right cap starts at pixel 60 - 20 = 40. Its width on screen is halved, yet all 20 pixels
    // are still read: caps are squeezed, not cropped.
    EXPECT_EQ(q[5], (Quad{Rect(5, 30, 5, 10), Rect(40, 0, 20, 20)}));
}

TEST_F(DrawTest, BlankOrMissingNineSliceDrawsNothing) {
    auto* blank = eng::Scale9Sprite::create();
    blank->setContentSize({125, 25});
    auto* missing = eng::Scale9Sprite::create("nowhere.png");
    missing->setContentSize({125, 25});
    scene_->addChild(blank);
    scene_->addChild(missing);
    session_.step();
    // Looks at the whole frame rather than one node, so nothing else in the scene may draw either.
    EXPECT_TRUE(session_.backend.lastFrame().empty()) << session_.backend.describe();
}

TEST_F(DrawTest, ProgressBarShowsThePartOfItsPictureThatThePercentageAsks) {
    picture("bar.png", 100, 20);
    // `midpoint` is the point the bar grows from and `rate` selects the axis that the percentage
    // shortens.
    struct Case {
        eng::Vec2 midpoint, rate;
        float percent;
        std::vector<Quad> expected;  // the bar spans x 150..250, y 110..130
    };
    // At 25 percent with the midpoint on the right, 25 of 100 points remain: x starts at 250 - 25
    // = 225 and the source at 75. The vertical case keeps the lower half, which is source row 10
    // onward because picture rows count from the top. 0 gives no quad at all, not an empty one,
    // and 250 is held at 100.
    const Case cases[] = {
        {{0, 0}, {1, 0}, 50, {{Rect(150, 110, 50, 20), Rect(0, 0, 50, 20)}}},
        {{1, 0}, {1, 0}, 25, {{Rect(225, 110, 25, 20), Rect(75, 0, 25, 20)}}},
        {{0, 0}, {0, 1}, 50, {{Rect(150, 110, 100, 10), Rect(0, 10, 100, 10)}}},
        {{0, 0}, {1, 0}, 0, {}},
        {{0, 0}, {1, 0}, 250, {{Rect(150, 110, 100, 20), Rect(0, 0, 100, 20)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        auto* bar = eng::ProgressTimer::create(eng::Sprite::create("bar.png"));
        bar->setMidpoint(c.midpoint);
        bar->setBarChangeRate(c.rate);
        bar->setPercentage(c.percent);
        bar->setPosition(200, 120);
        scene_->addChild(bar);
        session_.step();
        EXPECT_EQ(quadsOf(bar), c.expected) << session_.backend.describe();
        bar->removeFromParent();
    }
}

TEST_F(DrawTest, ProgressBarFollowsItsActionAndTheSpritesCurrentFrame) {
    picture("strip.png", 100, 60);
    // The strip is hidden; its frame changes show through the bar.
    auto* strip = eng::Sprite::create("strip.png", Rect(0, 20, 100, 20));
    strip->setVisible(false);
    scene_->addChild(strip);
    auto* bar = eng::ProgressTimer::create(strip);
    bar->setMidpoint({0, 0});
    bar->setBarChangeRate({1, 0});
    bar->setAnchorPoint({0, 0});
    scene_->addChild(bar);
    // Runs from 0 to 100 percent over one second, so half a second should land near 50. The exact
    // value depends on how the time is cut into frames, hence the loose bounds.
    bar->runAction(eng::ProgressFromTo::create(1, 0, 100));
    session_.advance(0.5f);
    float percent = bar->getPercentage();
    EXPECT_GT(percent, 40);
    EXPECT_LT(percent, 60);
    // The picture is 100 wide, so the percentage read back is also the expected width in points.
    EXPECT_EQ(quadsOf(bar),
              (std::vector<Quad>{{Rect(0, 0, percent, 20), Rect(0, 20, percent, 20)}}));

    // Nothing is called on the bar: it has to pick up the sprite's new frame by itself when it
    // draws next.
    strip->setTextureRect(Rect(0, 40, 100, 20));
    session_.step();
    ASSERT_EQ(quadsOf(bar).size(), 1u);
    // Only the origin is compared, as the action is still running and the width may have grown in
    // this step.
    EXPECT_EQ(quadsOf(bar)[0].source.origin, eng::Vec2(0, 40));
    EXPECT_FALSE(session_.backend.isDrawn(strip));
}

TEST_F(DrawTest, LinesAndRectanglesFollowTheNodeTransformAndOpacity) {
    auto* d = eng::DrawNode::create();
    d->setPosition(10, 10);
    d->setScale(2);
    d->setOpacity(128);
    // The fractions become bytes by rounding: 0.5 * 255 = 127.5 gives 128, 0.28 gives 71 and 0.117
    // gives 30. The node's opacity of 128 scales the full alpha down to 128.
    d->drawSegment({0, 0}, {5, 5}, 0.3f, eng::colorFromFractions(0.5f, 0.28f, 0.117f, 1));
    // The corners are given in reverse on purpose of the check below: (0, 0)..(4, 2), doubled and
    // moved by 10, must still come out as a rectangle at (10, 10) of 8 x 4.
    d->drawSolidRect({4, 2}, {0, 0}, {0, 0, 0, 255});
    scene_->addChild(d);
    session_.step();

    auto drawn = drawnBy(d);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0]->kind, eng::DrawKind::Line);
    EXPECT_EQ(drawn[0]->corners[0], eng::Vec2(10, 10));
    EXPECT_EQ(drawn[0]->corners[1], eng::Vec2(20, 20));
    EXPECT_FLOAT_EQ(drawn[0]->lineWidth, 1.2f);  // radius 0.3, scaled twice
    EXPECT_EQ(drawn[0]->color, (eng::Color4B{128, 71, 30, 128}));
    EXPECT_EQ(drawn[1]->kind, eng::DrawKind::FilledRect);
    EXPECT_EQ(HeadlessBackend::bounds(*drawn[1]), Rect(10, 10, 8, 4));

    // Drawings stay on the node from frame to frame until they are cleared.
    d->clear();
    session_.step();
    EXPECT_TRUE(drawnBy(d).empty());
}

}  // namespace

// The animal-wheel game's ring of 48 pictures and its result show, on the
// headless engine with the committed pictures.
#include <gtest/gtest.h>

#include "ScreenTestUtil.h"
#include "Tazorin/TazorinRing.h"
#include "Tazorin/TazorinShow.h"
#include "VisibleRect.h"
#include "engine/Sprite.h"

namespace {

using tazorin::RingCell;
using tazorin::TazorinRing;

// The ring is the border of a grid 9 columns wide and 5 rows high, numbered clockwise from the top
// left: 9 + 9 cells in the top and bottom rows and 3 + 3 between them make 24.
TEST(TazorinRingLayout, PositionsRunClockwiseRoundTheGridBorder) {
    struct Case {
        int position;
        int column, row;
        int area;
    };
    // The corners fall at 0, 8, 12 and 20: eight steps along the top, four down, eight back.
    // Position 23 is three steps up from 20, so column 0, row 1. Anything outside 0 to 23 gives -1
    // for column, row and area alike.
    const Case cases[] = {
        {0, 0, 0, 0},   // top left corner: big tiger
        {1, 1, 0, 4},   // small tiger
        {7, 7, 0, 7},   // small snake
        {8, 8, 0, 0},   // top right corner
        {9, 8, 1, 4},   // down the right side
        {12, 8, 4, 2},  // bottom right corner: big horse
        {13, 7, 4, 6},  // small horse, bottom row
        {20, 0, 4, 2},  // bottom left corner: big horse
        {21, 0, 3, 6},  // up the left side
        {23, 0, 1, 7},    {-1, -1, -1, -1},
        {24, -1, -1, -1}, {255, -1, -1, -1},  // the room's "none yet"
    };
    for (const auto& c : cases) {
        const RingCell cell = tazorin::ringCell(c.position);
        EXPECT_EQ(cell.column, c.column) << c.position;
        EXPECT_EQ(cell.row, c.row) << c.position;
        EXPECT_EQ(tazorin::areaAtPosition(c.position), c.area) << c.position;
    }
    // Every cell of the border once, none inside.
    bool seen[9][5] = {};
    // Border cells without a repeat, as many as the border has, mean that none is left out. The
    // table above samples only some positions, so this loop covers the rest.
    for (int k = 0; k < TazorinRing::kPositions; ++k) {
        const RingCell cell = tazorin::ringCell(k);
        ASSERT_FALSE(seen[cell.column][cell.row]) << k;
        seen[cell.column][cell.row] = true;
        EXPECT_TRUE(cell.row == 0 || cell.row == 4 || cell.column == 0 || cell.column == 8) << k;
    }
    EXPECT_STREQ(tazorin::unlitPicture(13), "Tazorin/smallHorseShow.png");
    EXPECT_STREQ(tazorin::litPicture(22), "Tazorin/bigSnakeShow1.png");
    EXPECT_STREQ(tazorin::litPicture(255), "");
}

// Gives each test a bare layer in a running scene, so child counts and indexes on the layer come
// only from the ring or the show under test.
class TazorinRingView : public ::testing::Test {
protected:
    void SetUp() override {
        scene = eng::Scene::create();
        layer = eng::Layer::create();
        scene->addChild(layer);
        world.run(scene);
    }
    testsupport::ScreenWorld world;
    eng::Scene* scene = nullptr;
    eng::Layer* layer = nullptr;
};

TEST_F(TazorinRingView, BuildsUnlitThenHiddenLitPicturesOnTheirCells) {
    TazorinRing ring;
    ring.build(layer, 400, 240);
    ASSERT_EQ(layer->getChildrenCount(), 48u);
    // The lamps are 32 x 36 points; the background 400 x 240 on a 400 x 240 screen.
    const auto& f = ring.frame();
    EXPECT_FLOAT_EQ(f.lampW, 32);
    EXPECT_FLOAT_EQ(f.lampH, 36);
    // The child order is part of the check: the 24 unlit pictures come first, then the 24 lit
    // ones, so the lit picture of position 5 is child 29. Both pictures of a position share one
    // place, and lighting swaps which of them is visible.
    for (int k = 0; k < TazorinRing::kPositions; ++k) {
        eng::Sprite* unlit = ring.unlitPictureAt(k);
        eng::Sprite* lit = ring.litPictureAt(k);
        ASSERT_NE(unlit, nullptr);
        ASSERT_NE(lit, nullptr);
        EXPECT_EQ(layer->getChildren()[static_cast<size_t>(k)], unlit) << k;
        EXPECT_EQ(layer->getChildren()[static_cast<size_t>(24 + k)], lit) << k;
        EXPECT_EQ(unlit->getLocalZOrder(), 2);
        EXPECT_TRUE(unlit->isVisible());
        EXPECT_FALSE(lit->isVisible());
        EXPECT_EQ(unlit->getPosition(), lit->getPosition());
    }
    const float top = VisibleRect::top().y - 240.0f / 11 - 1;
    // 200 - 80 - 0.8 gives 119.2 for column 0. The subtraction is done in double and then
    // narrowed, so the expected value is rounded once, at the end.
    const float left = static_cast<float>(static_cast<double>(200.0f - 80.0f) - 0.8);
    EXPECT_FLOAT_EQ(ring.unlitPictureAt(0)->getPositionX(), left);
    EXPECT_FLOAT_EQ(ring.unlitPictureAt(0)->getPositionY(), top);
    // Position 12 is column 8, row 4: x is 120 + 256 - 0.8 = 375.2, and y lies 4 lamps of 36, or
    // 144 points, below the top row.
    EXPECT_FLOAT_EQ(ring.unlitPictureAt(12)->getPositionX(),
                    static_cast<float>(static_cast<double>(120.0f + 8 * 32.0f) - 0.8));
    EXPECT_FLOAT_EQ(ring.unlitPictureAt(12)->getPositionY(), top - 4 * 36);
    EXPECT_EQ(ring.unlitPictureAt(20)->getPosition(),
              eng::Vec2(left, ring.unlitPictureAt(12)->getPositionY()));
    EXPECT_EQ(world.backend().findPicture("Tazorin/bigTigerShow.png").size(), 0u);  // not drawn yet
    world.session.step();
    // The big tiger sits at positions 0, 8 and 16, hence three draws. Its lit pictures exist as
    // children but are hidden, so they draw nothing.
    EXPECT_EQ(world.backend().findPicture("Tazorin/bigTigerShow.png").size(), 3u);
    EXPECT_EQ(world.backend().findPicture("Tazorin/bigTigerShow1.png").size(), 0u);
}

TEST_F(TazorinRingView, LightsOnlyPositionsOnTheRing) {
    TazorinRing ring;
    // 0 and 5 are valid positions, yet without pictures they must be ignored just like 255.
    for (int p : {0, 5, 255}) {
        ring.light(p);  // before the ring is built: nothing to light
        EXPECT_FALSE(ring.isLit(p));
    }
    ring.build(layer, 400, 240);
    // Takes the values next to both ends of the range, the room's 255 and a far larger one;
    // lighting and unlighting must both ignore them.
    for (int p : {-1, 24, 255, 1000}) {
        ring.light(p);
        ring.unlight(p);
        EXPECT_FALSE(ring.isLit(p)) << p;
        EXPECT_EQ(ring.litPictureAt(p), nullptr) << p;
    }
    ring.light(5);
    EXPECT_TRUE(ring.isLit(5));
    EXPECT_FALSE(ring.unlitPictureAt(5)->isVisible());
    // A blink left running on the lit picture does not bring it back once unlit.
    ring.litPictureAt(5)->runAction(eng::Blink::create(5, 10));
    world.session.advance(0.3f);
    ring.unlight(5);
    world.session.advance(1);
    EXPECT_FALSE(ring.isLit(5));
    EXPECT_TRUE(ring.unlitPictureAt(5)->isVisible());
    for (int k = 0; k < TazorinRing::kPositions; ++k) {
        EXPECT_FALSE(ring.isLit(k)) << k;
    }
}

// The animals repeat every 8 positions, the big ones (kinds 1 to 4) on even positions and the
// small ones (5 to 8) on odd ones. Position 13 is 5 past a multiple of 8, the third odd place, so
// kind 7.
TEST(TazorinShowTables, EachWinningPositionHasItsAnimalAndVoice) {
    struct Case {
        int positions[3];
        int kind;
        const char* voice;
    };
    const Case cases[] = {
        {{0, 8, 16}, 1, "Sound/tigerVoice/bigTiger.ogg"},
        {{2, 10, 18}, 2, "Sound/tigerVoice/bigGrayDog.ogg"},
        {{4, 12, 20}, 3, "Sound/tigerVoice/bigBrownHorse.ogg"},
        {{6, 14, 22}, 4, "Sound/tigerVoice/bigCyanSnake.ogg"},
        {{1, 9, 17}, 5, "Sound/tigerVoice/smallTiger.ogg"},
        {{3, 11, 19}, 6, "Sound/tigerVoice/smallGrayDog.ogg"},
        {{5, 13, 21}, 7, "Sound/tigerVoice/smallBrownHorse.ogg"},
        {{7, 15, 23}, 8, "Sound/tigerVoice/smallCyanSnake.ogg"},
    };
    for (const auto& c : cases) {
        for (int p : c.positions) {
            EXPECT_EQ(tazorin::winAnimalAt(p).kind, c.kind) << p;
            EXPECT_STREQ(tazorin::winAnimalAt(p).voice, c.voice) << p;
        }
    }
    // Kind 0 stands for no animal, which keeps it apart from the kinds 1 to 8.
    for (int p : {-1, 24, 255}) {
        EXPECT_EQ(tazorin::winAnimalAt(p).kind, 0) << p;
    }
    // The first argument picks the strip, with an animal's kind as its strip number, and the
    // second is the frame, counted from 1.
    EXPECT_EQ(tazorin::stripFrame(7, 16), "TigerGif/Small-horse/images/Small-horse_16.png");
    EXPECT_EQ(tazorin::stripFrame(10, 11), "TigerGif/redCurtain/images/redCurtain_11.png");
    EXPECT_EQ(tazorin::stripFrame(11, 1), "");
}

class TazorinShowView : public TazorinRingView {
protected:
    // The picture file a sprite shows now.
    static std::string shown(eng::Node* node) {
        // A missing child arrives as null, which the cast passes through, so a layer that is gone
        // gives an empty path and a failed comparison instead of a crash.
        auto* sprite = dynamic_cast<eng::Sprite*>(node);
        return sprite != nullptr && sprite->getTexture() != nullptr
                   ? sprite->getTexture()->getPath()
                   : std::string();
    }
};

// The animal's 16 frames of 0.1 s end at 1.6 s and the callback is due a second later, at 2.6 s.
// The advances below stop on either side of these moments.
TEST_F(TazorinShowView, BackgroundAnimalAndCurtainThenTheCallbackASecondLater) {
    int done = 0;
    ASSERT_TRUE(tazorin::startShow(layer, 13, [&] { ++done; }));  // small horse
    const eng::Vec2 c = VisibleRect::center();
    struct Layer {
        int tag, z;
        eng::Vec2 at, anchor;
    };
    // Background, animal and curtain stack in that order. The animal is anchored at the middle of
    // its bottom edge, so its y is where it stands, not its centre.
    for (const Layer& l : {Layer{343, 3, {c.x + 49, c.y + 32}, {0.5f, 0.5f}},
                           Layer{344, 4, {c.x + 49, c.y - 15}, {0.5f, 0}},
                           Layer{345, 5, {c.x + 49, c.y + 32}, {0.5f, 0.5f}}}) {
        eng::Node* n = layer->getChildByTag(l.tag);
        ASSERT_NE(n, nullptr) << l.tag;
        EXPECT_EQ(n->getLocalZOrder(), l.z) << l.tag;
        EXPECT_EQ(n->getPosition(), l.at) << l.tag;
        EXPECT_EQ(n->getAnchorPoint(), l.anchor) << l.tag;
    }
    // Read before any frame is stepped: the voice starts with the call itself.
    const auto effects = world.backend().headlessAudio().callsOf("playEffect");
    ASSERT_FALSE(effects.empty());
    EXPECT_EQ(effects.back().path, "Sound/tigerVoice/smallBrownHorse.ogg");

    world.session.step();
    EXPECT_EQ(shown(layer->getChildByTag(344)), "TigerGif/Small-horse/images/Small-horse_1.png");
    world.session.advance(1.2f);  // the curtain has shown its 11 frames and keeps the last
    EXPECT_EQ(shown(layer->getChildByTag(345)), "TigerGif/redCurtain/images/redCurtain_11.png");
    EXPECT_EQ(shown(layer->getChildByTag(343)), "TigerGif/bg-4/images/bg-4_1.png");
    world.session.advance(0.5f);  // 1.7 s: the animal's 16 frames are over
    EXPECT_EQ(shown(layer->getChildByTag(344)), "TigerGif/Small-horse/images/Small-horse_16.png");
    world.session.advance(0.8f);  // 2.5 s
    EXPECT_EQ(done, 0);
    world.session.advance(0.2f);  // 2.7 s: 1 s after the last frame
    EXPECT_EQ(done, 1);
    // Time well past the end shows that the callback fires once and is not repeated.
    world.session.advance(2);
    EXPECT_EQ(done, 1);

    tazorin::removeShowLayers(layer);
    for (int tag : {343, 344, 345}) {
        EXPECT_EQ(layer->getChildByTag(tag), nullptr) << tag;
    }
}

TEST_F(TazorinShowView, NoShowOffTheRingAndNoCallbackOnceRemoved) {
    int done = 0;
    for (int p : {-1, 24, 255}) {
        EXPECT_FALSE(tazorin::startShow(layer, p, [&] { ++done; })) << p;
    }
    // A refused start must leave the layer untouched, with no half-built show behind.
    EXPECT_EQ(layer->getChildrenCount(), 0u);

    ASSERT_TRUE(tazorin::startShow(layer, 0, [&] { ++done; }));
    world.session.advance(1);
    // Removed at 1 s, while the animal still plays. The 3 s that follow pass the 2.6 s mark, so a
    // callback that outlived its layers would be counted.
    tazorin::removeShowLayers(layer);
    world.session.advance(3);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(layer->getChildrenCount(), 0u);
}

}  // namespace

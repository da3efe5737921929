// Pictures and text: sizes from files, clipping, missing pictures, frames,
// frame lists, labels and what the headless backend reports as drawn.
#include <fstream>

#include "EngineTestUtil.h"
#include "engine/Label.h"
#include "engine/Sprite.h"

namespace {

using enginetest::LogCatcher;
using enginetest::PictureFolder;
using enginetest::SceneFixture;

// Creates sprites and labels from files written by the test itself and checks their sizes, then
// what the headless backend recorded as drawn in a frame. A file must be written before the sprite
// that names it is created, because the size is read at that moment. Sizes are in points, pixels
// divided by the content scale factor. A picture that cannot be loaded gives an empty sprite and a
// log line, not a null pointer.
struct Pictures : SceneFixture {
    // Built after the base's session and destroyed before it, so the folder and its search path
    // are gone by the time the session ends.
    PictureFolder pics;
};

TEST_F(Pictures, SpriteSizeFollowsTheContentScaleAndDrawsCentred) {
    pics.png("common/box.png", 200, 100);
    eng::Director::getInstance()->setContentScaleFactor(2);
    auto* s = eng::Sprite::create("common/box.png");
    s->setPosition(200, 120);
    scene->addChild(s, 1);
    EXPECT_EQ(s->getContentSize(), eng::Size(100, 50));
    session.step();
    EXPECT_TRUE(session.backend.drewPictureAt("common/box.png", {200, 120}))
        << session.backend.describe();
    const eng::DrawCommand* c = session.backend.find(s);
    ASSERT_NE(c, nullptr);
    // 200 x 100 pixels at scale 2 make 100 x 50 points, centred on (200, 120): the corner is at
    // (200 - 50, 120 - 25). The source rectangle below stays in pixels.
    EXPECT_EQ(eng::HeadlessBackend::bounds(*c), eng::Rect(150, 95, 100, 50));
    EXPECT_EQ(c->source, eng::Rect(0, 0, 200, 100));
}

TEST_F(Pictures, JpegSizeComesFromItsFrameHeader) {
    // Start of image, an APP0 segment, then a baseline frame of 300 x 120.
    const unsigned char jpeg[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x06, 'J',  'F',  'I',  'F',
                                  0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 0x78, 0x01, 0x2C, 0x03};
    // The stream is a temporary, closed at the end of the statement, so the file is complete when
    // the sprite reads it.
    std::ofstream(pics.path() + "/splash.jpg", std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg), sizeof jpeg);
    // Just the first 8 bytes, which end before the frame header, so there is no size to be found.
    std::ofstream(pics.path() + "/broken.jpg", std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg), 8);
    eng::Director::getInstance()->setContentScaleFactor(2);
    EXPECT_EQ(eng::Sprite::create("splash.jpg")->getContentSize(), eng::Size(150, 60));
    LogCatcher logs;
    EXPECT_EQ(eng::Sprite::create("broken.jpg")->getContentSize(), eng::Size(0, 0));
}

TEST_F(Pictures, RectanglesAreClippedToThePicture) {
    pics.png("strip.png", 40, 60);
    struct Case {
        eng::Rect asked, shown;
    } cases[] = {
        {{0, 10, 40, 10}, {0, 10, 40, 10}},
        {{30, 50, 40, 40}, {30, 50, 10, 10}},  // past the corner
        {{-5, -5, 10, 10}, {0, 0, 5, 5}},
        {{100, 100, 5, 5}, {}},  // outside: empty, draws nothing
    };
    // The rectangle is cut at the edges of the 40 x 60 picture, and the content size follows what
    // is left. From (30, 50) there remain 40 - 30 = 10 across and 60 - 50 = 10 down; from (-5, -5)
    // a width of 10 reaches 5. One that lies wholly outside becomes empty instead of getting a
    // negative size.
    for (const Case& k : cases) {
        auto* s = eng::Sprite::create("strip.png", k.asked);
        EXPECT_EQ(s->getTextureRect(), k.shown);
        EXPECT_EQ(s->getContentSize(), k.shown.size);
    }
}

TEST_F(Pictures, MissingPictureGivesAnEmptySpriteAndOneLogLine) {
    LogCatcher log;
    auto* s = eng::Sprite::create("nowhere/missing.png");
    ASSERT_NE(s, nullptr);
    scene->addChild(s);
    session.step();
    EXPECT_EQ(s->getContentSize(), eng::Size());
    EXPECT_FALSE(session.backend.isDrawn(s));
    // Counted after a frame has been drawn: the sprite does not report the missing picture again
    // when it is visited.
    EXPECT_EQ(log.count("nowhere/missing.png"), 1u);

    pics.text("broken.png", "not a picture");
    s->setTexture("broken.png");
    EXPECT_EQ(log.count("broken.png\" cannot be read"), 1u);
    pics.png("good.png", 8, 8);
    // An empty sprite is not stuck; a readable picture gives it a size again.
    s->setTexture("good.png");
    EXPECT_EQ(s->getContentSize(), eng::Size(8, 8));
}

TEST_F(Pictures, FramesByNameFromCodeAndFromAFrameList) {
    pics.png("chips.png", 64, 32);
    // The two entries use the two forms the loader takes: a "frame" string and separate x, y,
    // width and height numbers. The picture's name comes from the metadata.
    pics.text("chips.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>frames</key><dict>
    <key>chip1.png</key><dict><key>frame</key><string>{{0,0},{32,32}}</string></dict>
    <key>chip2.png</key><dict><key>x</key><integer>32</integer><key>y</key><integer>0</integer>
      <key>width</key><integer>32</integer><key>height</key><integer>32</integer></dict>
  </dict>
  <key>metadata</key><dict><key>textureFileName</key><string>chips.png</string></dict>
</dict></plist>)");
    auto& cache = eng::SpriteFrameCache::instance();
    EXPECT_EQ(cache.addSpriteFramesWithFile("chips.plist"), 2u);
    // The name is a key in the cache; no file called chip2.png exists.
    auto* s = eng::Sprite::createWithSpriteFrameName("chip2.png");
    EXPECT_EQ(s->getTextureRect(), eng::Rect(32, 0, 32, 32));

    cache.addSpriteFrame(eng::SpriteFrame::create("chips.png", {0, 0, 16, 16}), "corner");
    s->setSpriteFrame("corner");
    EXPECT_EQ(s->getContentSize(), eng::Size(16, 16));

    LogCatcher log;
    EXPECT_EQ(eng::Sprite::createWithSpriteFrameName("nope")->getContentSize(), eng::Size());
    EXPECT_EQ(cache.addSpriteFramesWithFile("absent.plist"), 0u);
    // One line for the unknown frame and one for the absent list.
    EXPECT_EQ(log.lines.size(), 2u);
}

TEST_F(Pictures, TexturesAreCachedAndReleasedWithTheirLastUser) {
    pics.png("a.png", 4, 4);
    auto& cache = eng::TextureCache::instance();
    eng::Texture* t = cache.addImage("a.png");
    EXPECT_EQ(cache.addImage("a.png"), t);
    EXPECT_EQ(session.backend.liveTextures(), 1u);
    // No sprite uses the texture, so the cache lets go of it and the backend frees it. t must not
    // be used from here on.
    cache.removeUnusedTextures();
    EXPECT_EQ(session.backend.liveTextures(), 0u);
}

TEST_F(Pictures, LabelsMeasureWrapAndDraw) {
    auto* one = eng::Label::create("Gold 100", "fonts/arial.ttf", 10);
    // The headless backend counts half the font size for a Latin character and all of it for a CJK
    // one: 8 x 5 = 40 here and 2 x 10 = 20 below. Characters count, not UTF-8 bytes.
    EXPECT_EQ(one->getContentSize(), eng::Size(40, 10));
    one->setString("金币");  // two CJK code points
    EXPECT_EQ(one->getContentSize(), eng::Size(20, 10));
    EXPECT_EQ(one->getString(), "金币");

    // A width of 30 holds six letters of 5, so ten letters take two lines of 10. Height 0 lets the
    // label grow; the box below keeps its 150 x 25 whatever its text needs.
    auto* wrapped = eng::Label::create("abcdefghij", "Arial", 10, {30, 0});
    EXPECT_EQ(wrapped->getContentSize(), eng::Size(30, 20));
    auto* boxed = eng::Label::create("x", "Arial", 10, {150, 25}, eng::HAlign::Center);
    EXPECT_EQ(boxed->getContentSize(), eng::Size(150, 25));

    boxed->setPosition(100, 100);
    boxed->setColor({255, 223, 99});
    // The other two labels are never added, so the step below frees them and they cannot be used
    // after it.
    scene->addChild(boxed);
    session.step();
    auto texts = session.backend.findText("x");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->style.hAlign, eng::HAlign::Center);
    EXPECT_EQ(eng::HeadlessBackend::center(*texts[0]), eng::Vec2(100, 100));
    EXPECT_EQ(texts[0]->color, (eng::Color4B{255, 223, 99, 255}));
}

}  // namespace

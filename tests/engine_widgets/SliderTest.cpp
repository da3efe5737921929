// The slider: values set from code notify, a drag follows the finger.
#include <vector>

#include "WidgetFixture.h"
#include "engine/ProgressTimer.h"
#include "engine/Slider.h"
#include "engine/Sprite.h"

namespace {

// A track 100 points wide with a range of 0 to 100 makes one point equal one unit, so the expected
// value is the finger's x minus 150.
class SliderTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        picture("track.png", 100, 10);
        picture("fill.png", 100, 10);
        picture("thumb.png", 10, 10);
        slider_ = eng::Slider::create("track.png", "fill.png", "thumb.png");
        slider_->setMinimumValue(0);
        slider_->setMaximumValue(100);
        slider_->setPosition(200, 120);  // spans x 150..250
        // Set after the range, so `values_` starts with what the tests themselves cause.
        slider_->setValueChangedHandler(
            [this](eng::Slider* s) { values_.push_back(s->getValue()); });
        scene_->addChild(slider_);
        session_.step();
    }

    eng::Slider* slider_ = nullptr;
    std::vector<float> values_;
};

TEST_F(SliderTest, ValueSetFromCodeNotifiesEveryTimeAndIsClamped) {
    slider_->setValue(50);
    slider_->setValue(50);  // unchanged, still heard: screens resync their state on it
    slider_->setValue(150);
    slider_->setValue(-3);
    // The handler hears the clamped value, not the one asked for: 150 arrives as 100 and -3 as 0.
    EXPECT_EQ(values_, (std::vector<float>{50, 50, 100, 0}));
    EXPECT_EQ(slider_->getValue(), 0);
}

TEST_F(SliderTest, DraggingMovesTheValueThumbAndFill) {
    // Touching the track away from the thumb moves the value there at once: 175 - 150 = 25.
    session_.backend.touchDown({175, 120});
    session_.step();
    EXPECT_FLOAT_EQ(slider_->getValue(), 25);

    session_.backend.touchMove({230, 121});
    session_.step();
    EXPECT_FLOAT_EQ(slider_->getValue(), 80);
    EXPECT_FLOAT_EQ(slider_->getProgress()->getPercentage(), 80);
    // The finger was at y 121, but the thumb stays on the track's line at 120.
    EXPECT_TRUE(session_.backend.drewPictureAt("thumb.png", {230, 120}));
    const eng::DrawCommand* fill = session_.backend.find(slider_->getProgress());
    ASSERT_NE(fill, nullptr);
    // The fill is the bar's picture cut to 80 of its 100 points, starting at the left end.
    EXPECT_EQ(eng::HeadlessBackend::bounds(*fill), eng::Rect(150, 115, 80, 10));

    session_.backend.touchMove({400, 120});  // past the end: held at the maximum
    session_.backend.touchUp({400, 120});
    session_.step();
    EXPECT_FLOAT_EQ(slider_->getValue(), 100);
    // Move and release came in one step, yet 100 is heard once: letting go at the same place adds
    // no notification.
    EXPECT_EQ(values_, (std::vector<float>{25, 80, 100}));
}

TEST_F(SliderTest, DisabledOrHiddenSliderIgnoresTouches) {
    slider_->setEnabled(false);
    session_.backend.tap({175, 120});
    session_.step();
    // Enabled again before hiding, so the second tap is stopped by visibility alone.
    slider_->setEnabled(true);
    slider_->setVisible(false);
    session_.backend.tap({175, 120});
    session_.step();
    EXPECT_TRUE(values_.empty());
}

}  // namespace

/*
 * Draws a horizontal slider from three stacked children, a track, a fill bar and a thumb, and
 * turns touches on it into a value. A touch position becomes a value in valueForLocation, setValue
 * clamps and stores it, layoutValue moves the bar and thumb to match, and the handler hears last.
 * The track's size becomes the slider's own size, which both conversions use as their scale.
 */
#include "engine/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "engine/WidgetTouch.h"

namespace eng {

Slider::Slider() {
    setAnchorPoint({0.5f, 0.5f});
}

Slider* Slider::create(const std::string& track, const std::string& progress,
                       const std::string& thumb) {
    return createObject<Slider>(track, progress, thumb);
}

bool Slider::init(const std::string& track, const std::string& progress, const std::string& thumb) {
    if (!Node::init())
        return false;
    track_ = Sprite::create(track);
    Size size = track_->getContentSize();
    setContentSize(size);
    track_->setAnchorPoint({0.5f, 0.5f});
    track_->setPosition(size.width / 2, size.height / 2);
    addChild(track_, 0);

    progress_ = ProgressTimer::create(Sprite::create(progress));
    progress_->setMidpoint({0, 0});
    progress_->setBarChangeRate({1, 0});
    progress_->setAnchorPoint({0, 0.5f});
    progress_->setPosition(0, size.height / 2);
    addChild(progress_, 1);

    thumb_ = Sprite::create(thumb);
    thumb_->setAnchorPoint({0.5f, 0.5f});
    addChild(thumb_, 2);

    // A lifted finger runs the same code as a move, so its last position still counts. A cancelled
    // touch has no callback and leaves the value as it was.
    touch_.setup([this](Touch* t) { return touchBegan(t); }, [this](Touch* t) { touchMoved(t); },
                 [this](Touch* t) { touchMoved(t); }, nullptr);
    layoutValue();
    return true;
}

Slider::~Slider() = default;

void Slider::onEnter() {
    Node::onEnter();
    touch_.attach(this);
}

void Slider::onExit() {
    touch_.detach(this);
    Node::onExit();
}

// Raising the minimum past the maximum drags the maximum along: 0..10 with a new minimum of 15
// becomes 15..15, and the value becomes 15.
void Slider::setMinimumValue(float v) {
    setRange(v, std::max(max_, v));
}
void Slider::setMaximumValue(float v) {
    setRange(std::min(min_, v), v);
}

void Slider::setRange(float lo, float hi) {
    if (!std::isfinite(lo) || !std::isfinite(hi))
        return;
    min_ = lo;
    max_ = hi;
    // A value pushed by the new range changes without a call to the handler; only setValue calls
    // it.
    value_ = std::clamp(value_, min_, max_);
    layoutValue();
}

void Slider::setValue(float v) {
    if (std::isnan(v)) {
        logPrint(LogLevel::Error, "engine", "slider: value is not a number");
        return;
    }
    value_ = std::clamp(v, min_, max_);
    layoutValue();
    if (handler_) {
        // The handler may remove the slider.
        RefPtr<Slider> keep(this);
        // Calling a copy keeps the function object alive even if the handler replaces handler_
        // while it runs.
        Handler handler = handler_;
        handler(this);
    }
}

float Slider::valueForLocation(Vec2 local) const {
    float width = getContentSize().width;
    if (width <= 0)
        return min_;
    // With width 200 and range 10..30, x = 50 gives 0.25 and so 15. Touches beyond either end give
    // the end value.
    float fraction = std::clamp(local.x / width, 0.0f, 1.0f);
    return min_ + fraction * (max_ - min_);
}

void Slider::layoutValue() {
    // An empty range would divide by zero, so it shows as 0.
    float fraction = max_ > min_ ? (value_ - min_) / (max_ - min_) : 0;
    Size size = getContentSize();
    progress_->setPercentage(fraction * 100);
    thumb_->setPosition(fraction * size.width, size.height / 2);
}

bool Slider::touchBegan(Touch* touch) {
    if (!enabled_ || !isShownInTree(this))
        return false;
    Vec2 local = convertTouchToNodeSpace(touch);
    Rect track(0, 0, getContentSize().width, getContentSize().height);
    // The thumb can stick out past the track, so its box, which is in the slider's own
    // coordinates, counts too.
    if (!track.contains(local) && !thumb_->getBoundingBox().contains(local))
        return false;
    setValue(valueForLocation(local));
    return true;
}

void Slider::touchMoved(Touch* touch) {
    if (!enabled_ || !isRunning())
        return;
    float v = valueForLocation(convertTouchToNodeSpace(touch));
    // Moves that leave the value unchanged do not call the handler again, unlike the first touch,
    // which always goes through setValue.
    if (v != value_)
        setValue(v);
}

}  // namespace eng

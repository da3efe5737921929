#pragma once
// A horizontal slider: a track, a fill picture shown up to the value, and a
// thumb.
//
//   auto* s = eng::Slider::create("transparent.png", "colorful.png", "voiceMenuItem.png");
//   s->setMinimumValue(0);
//   s->setMaximumValue(100);
//   s->setValueChangedHandler([this](eng::Slider* s) { volume(s->getValue()); });
//   s->setValue(50);   // calls the handler, as every change does
//
// A touch that begins on the track or the thumb claims and swallows it; the
// value follows the finger. Every setValue calls the handler, also one from
// code and one that does not change the value (screens rely on it to bring
// their state in line). Main thread only.
#include <functional>
#include <string>

#include "engine/Node.h"
#include "engine/WidgetTouch.h"

namespace eng {

class ProgressTimer;
class Sprite;

class Slider : public Node {
public:
    using Handler = std::function<void(Slider* sender)>;

    Slider();
    static Slider* create(const std::string& track, const std::string& progress,
                          const std::string& thumb);
    using Node::init;
    bool init(const std::string& track, const std::string& progress, const std::string& thumb);
    ~Slider() override;

    void setMinimumValue(float v);
    float getMinimumValue() const { return min_; }
    void setMaximumValue(float v);
    float getMaximumValue() const { return max_; }
    // Clamped to the range; calls the handler.
    void setValue(float v);
    float getValue() const { return value_; }
    void setValueChangedHandler(Handler handler) { handler_ = std::move(handler); }

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    Sprite* getTrack() const { return track_; }
    ProgressTimer* getProgress() const { return progress_; }
    Sprite* getThumb() const { return thumb_; }
    // The value a touch at this point of the slider's own space stands for.
    float valueForLocation(Vec2 local) const;

    void onEnter() override;
    void onExit() override;

private:
    bool touchBegan(Touch* touch);
    void touchMoved(Touch* touch);
    void setRange(float lo, float hi);
    void layoutValue();

    Sprite* track_ = nullptr;
    ProgressTimer* progress_ = nullptr;
    Sprite* thumb_ = nullptr;
    WidgetTouch touch_;
    Handler handler_;
    float min_ = 0, max_ = 1, value_ = 0;
    bool enabled_ = true;
};

}  // namespace eng

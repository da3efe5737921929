#pragma once
// A progress bar: the picture of a sprite shown in part, from a percentage.
//
//   auto* bar = eng::ProgressTimer::create(strip);   // strip may be hidden and animated
//   bar->setType(eng::ProgressTimer::Type::Bar);
//   bar->setMidpoint({0, 0});                        // fills from the left
//   bar->setBarChangeRate({1, 0});                   // only the width changes
//   bar->runAction(eng::ProgressFromTo::create(2, 0, 90));
//
// The bar draws the sprite's current texture rectangle each frame, so an
// animation run on the (hidden) sprite shows through the bar. The sprite is
// kept, not added as a child. Main thread only.
#include "engine/Actions.h"
#include "engine/Node.h"
#include "engine/Ref.h"

namespace eng {

class Sprite;

class ProgressTimer : public Node, public PercentageTarget {
public:
    // Only bars are drawn; a radial timer draws as a bar (with a log line).
    enum class Type { Bar, Radial };

    ProgressTimer();
    static ProgressTimer* create(Sprite* sprite);
    using Node::init;
    bool init(Sprite* sprite);

    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return sprite_.get(); }
    void setType(Type type);
    Type getType() const { return type_; }
    // Where the bar grows from, (0, 0) bottom-left .. (1, 1) top-right.
    void setMidpoint(Vec2 midpoint);
    Vec2 getMidpoint() const { return midpoint_; }
    // Per axis, 1 when the percentage changes that extent and 0 when it stays full.
    void setBarChangeRate(Vec2 rate);
    Vec2 getBarChangeRate() const { return rate_; }
    void setReverseDirection(bool reverse) { reverse_ = reverse; }
    bool isReverseDirection() const { return reverse_; }

    // Clamped to 0..100.
    void setPercentage(float percent) override;
    float getPercentage() const override { return percent_; }

    // The shown part of the content, in content points.
    Rect shownRect() const;

    void draw(DrawList& out, const Affine& toWorld, uint8_t opacity) override;

private:
    RefPtr<Sprite> sprite_;
    Type type_ = Type::Bar;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 rate_{1, 1};
    bool reverse_ = false;
    float percent_ = 0;
};

}  // namespace eng

/*
 * Draws part of a sprite's picture as a progress bar. The percentage, midpoint and change rate
 * determine the visible rectangle in content points, and draw maps that rectangle to the matching
 * part of the texture and emits one quad. The sprite supplies texture, frame, tint and extra
 * opacity; it is not added as a child here, so its own position and transform play no part.
 */
#include "engine/ProgressTimer.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Sprite.h"

namespace eng {

namespace {

// The shown span [lo, hi] of one axis (fractions of the content): `extent`
// wide around `mid`, moved back inside 0..1 when it reaches past an edge.
void span(float mid, float extent, float& lo, float& hi) {
    // The shift keeps the width: mid 0.9 and extent 0.4 give 0.7 to 1.1, moved to 0.6 to 1. The
    // last clamp catches a lower end pushed below 0 by rounding.
    lo = mid - extent / 2;
    hi = mid + extent / 2;
    if (lo < 0) {
        hi -= lo;
        lo = 0;
    }
    if (hi > 1) {
        lo -= hi - 1;
        hi = 1;
    }
    lo = std::clamp(lo, 0.0f, 1.0f);
}

}  // namespace

ProgressTimer::ProgressTimer() {
    setAnchorPoint({0.5f, 0.5f});
}

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    return createObject<ProgressTimer>(sprite);
}

bool ProgressTimer::init(Sprite* sprite) {
    if (!Node::init())
        return false;
    setSprite(sprite);
    return true;
}

// The size is taken at this moment, while draw reads the sprite's frame anew: a later frame of
// another size is stretched to this one. Null gives an empty size and draws nothing.
void ProgressTimer::setSprite(Sprite* sprite) {
    sprite_ = sprite;
    setContentSize(sprite ? sprite->getContentSize() : Size());
}

void ProgressTimer::setType(Type type) {
    if (type == Type::Radial)
        logPrint(LogLevel::Warn, "engine", "progress timer: radial bars are drawn as bars");
    type_ = type;
}

void ProgressTimer::setMidpoint(Vec2 midpoint) {
    midpoint_ = {std::clamp(midpoint.x, 0.0f, 1.0f), std::clamp(midpoint.y, 0.0f, 1.0f)};
}

void ProgressTimer::setBarChangeRate(Vec2 rate) {
    rate_ = {std::clamp(rate.x, 0.0f, 1.0f), std::clamp(rate.y, 0.0f, 1.0f)};
}

void ProgressTimer::setPercentage(float percent) {
    // NaN from a bad computation shows as empty rather than spreading into geometry.
    percent_ = percent >= 0 ? std::min(percent, 100.0f) : 0;
}

Rect ProgressTimer::shownRect() const {
    float alpha = percent_ / 100;
    if (reverse_)
        alpha = 1 - alpha;
    float x0, x1, y0, y1;
    // A rate of 0 keeps the axis full at any percentage; a rate of 1 lets it follow fully. At 25
    // percent with rate 1, midpoint 0 shows 0 to 0.25, and midpoint 0.5 shows 0.375 to 0.625.
    span(midpoint_.x, (1 - rate_.x) + rate_.x * alpha, x0, x1);
    span(midpoint_.y, (1 - rate_.y) + rate_.y * alpha, y0, y1);
    Size s = getContentSize();
    return {x0 * s.width, y0 * s.height, (x1 - x0) * s.width, (y1 - y0) * s.height};
}

void ProgressTimer::draw(DrawList& out, const Affine& toWorld, uint8_t opacity) {
    if (!sprite_)
        return;
    Texture* texture = sprite_->getTexture();
    Size size = getContentSize();
    // Also guards the divisions by width and height below.
    if (!texture || size.width <= 0 || size.height <= 0)
        return;
    Rect shown = shownRect();
    if (shown.size.width <= 0 || shown.size.height <= 0)
        return;
    // The sprite's current rectangle in texture pixels (origin top-left).
    float f = Director::getInstance()->getContentScaleFactor();
    Rect frame = sprite_->getTextureRect();
    Rect src(frame.minX() * f, frame.minY() * f, frame.size.width * f, frame.size.height * f);
    // Texture pixels per content point. A frame 200 pixels wide on a width of 100 gives 2, so a
    // shown width of 25 reads 50 pixels.
    float sx = src.size.width / size.width, sy = src.size.height / size.height;

    DrawCommand c;
    c.kind = DrawKind::Quad;
    c.node = this;
    c.picture = texture->getPath();
    c.texture = texture->getId();
    // Content y grows upwards, texture rows downwards.
    c.source = Rect(src.minX() + shown.minX() * sx, src.minY() + (size.height - shown.maxY()) * sy,
                    shown.size.width * sx, shown.size.height * sy);
    corners(toWorld, shown, c.corners);
    Color3B tint = sprite_->getColor();
    c.color = {tint.r, tint.g, tint.b,
               static_cast<uint8_t>(unsigned(opacity) * sprite_->getOpacity() / 255)};
    out.push_back(std::move(c));
}

}  // namespace eng

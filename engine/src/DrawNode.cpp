#include "engine/DrawNode.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

uint8_t channel(float f) {
    return static_cast<uint8_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255));
}

}  // namespace

Color4B colorFromFractions(float r, float g, float b, float a) {
    return {channel(r), channel(g), channel(b), channel(a)};
}

DrawNode* DrawNode::create() {
    return createObject<DrawNode>();
}

void DrawNode::drawLine(Vec2 from, Vec2 to, Color4B color, float width) {
    shapes_.push_back({DrawKind::Line, from, to, color, width});
}

void DrawNode::drawSolidRect(Vec2 origin, Vec2 destination, Color4B color) {
    shapes_.push_back({DrawKind::FilledRect, origin, destination, color, 0});
}

void DrawNode::draw(DrawList& out, const Affine& toWorld, uint8_t opacity) {
    // Widths are in the node's own space, so they scale with it.
    float scale = std::sqrt(std::fabs(toWorld.a * toWorld.d - toWorld.b * toWorld.c));
    for (const Shape& s : shapes_) {
        DrawCommand c;
        c.kind = s.kind;
        c.node = this;
        c.color = s.color;
        c.color.a = static_cast<uint8_t>(s.color.a * opacity / 255);
        if (s.kind == DrawKind::Line) {
            c.corners[0] = toWorld.apply(s.a);
            c.corners[1] = toWorld.apply(s.b);
            c.lineWidth = s.width * scale;
        } else {
            Rect r(std::min(s.a.x, s.b.x), std::min(s.a.y, s.b.y), std::fabs(s.b.x - s.a.x),
                   std::fabs(s.b.y - s.a.y));
            corners(toWorld, r, c.corners);
        }
        out.push_back(std::move(c));
    }
}

}  // namespace eng

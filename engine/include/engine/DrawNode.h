#pragma once
// Lines and filled rectangles drawn in the node's own space.
//
//   auto* d = eng::DrawNode::create();
//   d->drawSegment({10, 10}, {40, 32}, 0.3f, eng::colorFromFractions(0.5f, 0.28f, 0.117f, 1));
//   d->drawSolidRect({0, 0}, {20, 8}, {0, 0, 0, 128});
//
// Shapes stay until clear(). Main thread only.
#include <vector>

#include "engine/Node.h"

namespace eng {

// A colour given as fractions 0..1 of each channel (values outside are clamped).
Color4B colorFromFractions(float r, float g, float b, float a);

class DrawNode : public Node {
public:
    static DrawNode* create();

    // A line `width` points wide in this node's space.
    void drawLine(Vec2 from, Vec2 to, Color4B color, float width = 1);
    // A line whose half-width is `radius`.
    void drawSegment(Vec2 from, Vec2 to, float radius, Color4B color) {
        drawLine(from, to, color, radius * 2);
    }
    // The axis-aligned rectangle between two opposite corners.
    void drawSolidRect(Vec2 origin, Vec2 destination, Color4B color);
    void clear() { shapes_.clear(); }
    size_t shapeCount() const { return shapes_.size(); }

    void draw(DrawList& out, const Affine& toWorld, uint8_t opacity) override;

private:
    struct Shape {
        DrawKind kind;
        Vec2 a, b;
        Color4B color;
        float width;
    };
    std::vector<Shape> shapes_;
};

}  // namespace eng

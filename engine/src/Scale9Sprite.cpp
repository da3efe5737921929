/*
 * Draws a picture stretched to any size while its borders keep their thickness, by cutting it into
 * a three by three grid. init loads the texture and fixes the source rectangle in points; draw
 * cuts each axis separately and emits a quad for each cell that has an area. Columns and rows
 * share their running offsets, so neighbouring cells meet at the same edge.
 */
#include "engine/Scale9Sprite.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Sprite.h"

namespace eng {

namespace {

// Cuts one axis of `total` destination points for a picture of `picture`
// points with caps `lo` and `hi`: the three destination and source lengths.
void cut(float total, float picture, float lo, float hi, float dst[3], float src[3]) {
    // `hi` gets at most what `lo` leaves, so the middle source length cannot turn negative.
    lo = std::clamp(lo, 0.0f, picture);
    hi = std::clamp(hi, 0.0f, picture - lo);
    src[0] = lo;
    src[1] = picture - lo - hi;
    src[2] = hi;
    float caps = lo + hi;
    // Caps that do not fit shrink in proportion. For a picture of 60 with caps of 20, a total of
    // 100 gives 20, 60, 20, while a total of 20 gives 10, 0, 10.
    float shrink = caps > total && caps > 0 ? total / caps : 1;
    dst[0] = lo * shrink;
    dst[2] = hi * shrink;
    dst[1] = std::max(0.0f, total - dst[0] - dst[2]);
}

}  // namespace

Scale9Sprite::Scale9Sprite() {
    setAnchorPoint({0.5f, 0.5f});
}
Scale9Sprite::~Scale9Sprite() = default;

Scale9Sprite* Scale9Sprite::create() {
    return createObject<Scale9Sprite>();
}

Scale9Sprite* Scale9Sprite::create(const std::string& file) {
    return create(file, Insets{});
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, Insets insets) {
    return createObject<Scale9Sprite>(file, static_cast<const Rect*>(nullptr), insets);
}

// init copies the rectangle and keeps no pointer to it, so passing the parameter's address is
// enough.
Scale9Sprite* Scale9Sprite::create(const std::string& file, Rect rectPoints, Insets insets) {
    return createObject<Scale9Sprite>(file, &rectPoints, insets);
}

bool Scale9Sprite::init(const std::string& file, const Rect* rectPoints, Insets insets) {
    if (!Node::init())
        return false;
    insets_ = insets;
    texture_ = TextureCache::instance().addImage(file);
    if (!texture_)
        return true;  // drawn empty; the cache has logged the missing file
    Size whole = texture_->getContentSize();
    // No rectangle means the whole picture.
    Rect r = rectPoints ? *rectPoints : Rect(0, 0, whole.width, whole.height);
    float x0 = std::clamp(r.minX(), 0.0f, whole.width),
          y0 = std::clamp(r.minY(), 0.0f, whole.height);
    // Using x0 and y0 as lower bounds keeps the size at 0 or more. A rectangle wholly outside the
    // picture ends up empty, and draw skips it.
    float x1 = std::clamp(r.maxX(), x0, whole.width), y1 = std::clamp(r.maxY(), y0, whole.height);
    rect_ = Rect(x0, y0, x1 - x0, y1 - y0);
    setContentSize(rect_.size);
    return true;
}

Texture* Scale9Sprite::getTexture() const {
    return texture_.get();
}

void Scale9Sprite::draw(DrawList& out, const Affine& toWorld, uint8_t opacity) {
    Size size = getContentSize();
    if (!texture_ || rect_.size.width <= 0 || rect_.size.height <= 0)
        return;
    Insets in = insets_;
    // Default insets cut the rectangle into equal thirds.
    if (in == Insets{})
        in = {rect_.size.width / 3, rect_.size.height / 3, rect_.size.width / 3,
              rect_.size.height / 3};
    float dstW[3], srcW[3], dstH[3], srcH[3];
    cut(size.width, rect_.size.width, in.left, in.right, dstW, srcW);
    // Rows bottom to top on screen: the picture's bottom cap first.
    cut(size.height, rect_.size.height, in.bottom, in.top, dstH, srcH);

    float f = Director::getInstance()->getContentScaleFactor();
    Color3B tint = getColor();
    float dy = 0;
    // Texture rows run downwards: the screen's bottom row is the picture's last.
    float sy = rect_.maxY();
    for (int row = 0; row < 3; ++row) {
        // Moved before use, because sy must be the top edge of the row's source. A rectangle of
        // height 60 from 0 with caps of 20 gives 40, 20, 0.
        sy -= srcH[row];
        float dx = 0, sx = rect_.minX();
        for (int col = 0; col < 3; ++col) {
            // Empty cells emit nothing, but the offsets below still advance past them.
            if (dstW[col] > 0 && dstH[row] > 0 && srcW[col] > 0 && srcH[row] > 0) {
                DrawCommand c;
                c.kind = DrawKind::Quad;
                c.node = this;
                c.picture = texture_->getPath();
                c.texture = texture_->getId();
                // Lengths here are points; the content scale factor turns them into texture
                // pixels.
                c.source = Rect(sx * f, sy * f, srcW[col] * f, srcH[row] * f);
                corners(toWorld, Rect(dx, dy, dstW[col], dstH[row]), c.corners);
                c.color = {tint.r, tint.g, tint.b, opacity};
                out.push_back(std::move(c));
            }
            dx += dstW[col];
            sx += srcW[col];
        }
        dy += dstH[row];
    }
}

}  // namespace eng

/*
 * Turns the Director's visible origin and size into nine anchor points and the whole rectangle.
 * The accessors refill one shared rectangle through lazyInit() before reading it, so a changed
 * view size shows up at the next call.
 */
#include "VisibleRect.h"

#include "engine/Director.h"

namespace {
eng::Rect gRect;
}

// Despite the name nothing is cached: the rectangle is overwritten on every call. With origin (0,
// 40) and size 480 x 240, top() then gives (240, 280).
void VisibleRect::lazyInit() {
    auto* d = eng::Director::getInstance();
    const eng::Vec2 o = d->getVisibleOrigin();
    const eng::Size s = d->getVisibleSize();
    gRect = eng::Rect(o.x, o.y, s.width, s.height);
}

eng::Rect VisibleRect::getVisibleRect() {
    lazyInit();
    return gRect;
}

eng::Vec2 VisibleRect::left() {
    lazyInit();
    return {gRect.minX(), gRect.midY()};
}

eng::Vec2 VisibleRect::right() {
    lazyInit();
    return {gRect.maxX(), gRect.midY()};
}

eng::Vec2 VisibleRect::top() {
    lazyInit();
    return {gRect.midX(), gRect.maxY()};
}

eng::Vec2 VisibleRect::bottom() {
    lazyInit();
    return {gRect.midX(), gRect.minY()};
}

eng::Vec2 VisibleRect::center() {
    lazyInit();
    return {gRect.midX(), gRect.midY()};
}

eng::Vec2 VisibleRect::leftTop() {
    lazyInit();
    return {gRect.minX(), gRect.maxY()};
}

eng::Vec2 VisibleRect::rightTop() {
    lazyInit();
    return {gRect.maxX(), gRect.maxY()};
}

eng::Vec2 VisibleRect::leftBottom() {
    lazyInit();
    return {gRect.minX(), gRect.minY()};
}

eng::Vec2 VisibleRect::rightBottom() {
    lazyInit();
    return {gRect.maxX(), gRect.minY()};
}

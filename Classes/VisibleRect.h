#pragma once
// Points of the visible part of the design area, read afresh at every call;
// every screen places its pictures from them.
#include "engine/Types.h"

class VisibleRect {
public:
    static void lazyInit();
    static eng::Rect getVisibleRect();
    static eng::Vec2 left();
    static eng::Vec2 right();
    static eng::Vec2 top();
    static eng::Vec2 bottom();
    static eng::Vec2 center();
    static eng::Vec2 leftTop();
    static eng::Vec2 rightTop();
    static eng::Vec2 leftBottom();
    static eng::Vec2 rightBottom();
};

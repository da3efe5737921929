/*
 * Lays out a splash picture, a caption and a progress bar, with a touch listener on the splash
 * that claims every touch. initPic() must follow create(), since init() adds no pictures. Its
 * start value picks one of two forms: zero animates the bar and ends in fun(), anything else shows
 * a still strip.
 */
#include "WaitingLayer.h"

#include "ShellText.h"
#include "VisibleRect.h"
#include "engine/Actions.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"

namespace {

// The strip picture holds this many bands of equal height, one above the other.
constexpr int kBands = 6;

}  // namespace

WaitingLayer* WaitingLayer::create() {
    return eng::createObject<WaitingLayer>();
}

bool WaitingLayer::init() {
    return eng::Layer::init();
}

void WaitingLayer::initPic(const std::string& picture, int from, int to) {
    from_ = from;
    const eng::Vec2 center = VisibleRect::center();
    const eng::Vec2 bottom = VisibleRect::bottom();

    auto* splash = eng::Sprite::create(picture);
    splash->setPosition(center);
    addChild(splash);
    auto* caption = eng::Sprite::create(kCaption);
    caption->setPosition(center.x, bottom.y + 44);
    addChild(caption);

    auto* swallow = eng::TouchListener::create();
    swallow->setSwallowTouches(true);
    swallow->onTouchBegan = [](eng::Touch*, eng::Event*) { return true; };
    eventDispatcher().addListener(swallow, splash);

    if (from != 0) {
        // A game scene's splash: the second band, still.
        auto* strip = eng::Sprite::create(kStrip);
        const eng::Size s = strip->getContentSize();
        // Starts one band down: a strip 120 high gives a cut from y = 20, 20 high.
        strip->setTextureRect(eng::Rect(0, s.height / kBands, s.width - 2, s.height / kBands));
        strip->setPosition(center.x - 1.05f, bottom.y + 52.2f);
        addChild(strip, 3);
        return;
    }

    auto* strip = eng::Sprite::create(kStrip);
    const eng::Size s = strip->getContentSize();
    strip->setTextureRect(eng::Rect(0, 0, s.width, s.height / kBands));
    strip->setPosition(center);
    // The strip is hidden because the bar draws it; it stays a child so that its band animation
    // keeps running.
    strip->setVisible(false);
    addChild(strip);
    strip->runAction(eng::RepeatForever::create(shell::stripAnimation(strip, kBands)));

    auto* bar = eng::ProgressTimer::create(strip);
    bar->setType(eng::ProgressTimer::Type::Bar);
    // Midpoint at the left edge and change along x only, so the bar grows from left to right.
    bar->setMidpoint({0, 0});
    bar->setBarChangeRate({1, 0});
    bar->setPosition(center.x, bottom.y + 66);
    addChild(bar, 2);
    bar->runAction(eng::Sequence::create({eng::ProgressFromTo::create(0.5f, float(from), float(to)),
                                          eng::CallFunc::create([this] { fun(); })}));
}

// The parent is looked up when the bar is full, so the layer must be a direct child of the host;
// under any other parent nothing happens.
void WaitingLayer::fun() {
    if (from_ != 0) {
        return;
    }
    if (auto* host = dynamic_cast<GameEntryHost*>(getParent())) {
        host->EnterGameClick();
    }
}

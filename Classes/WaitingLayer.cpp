#include "WaitingLayer.h"

#include <vector>

#include "VisibleRect.h"
#include "engine/Actions.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"

WaitingLayer* WaitingLayer::create() {
    return eng::createObject<WaitingLayer>();
}

bool WaitingLayer::init() {
    return eng::Layer::init();
}

eng::Action* WaitingLayer::loadingSpriteAction(eng::Sprite* strip) {
    const eng::Size s = strip->getContentSize();
    std::vector<eng::Rect> bands;
    for (int i = 0; i < 6; ++i) {
        bands.emplace_back(0, float(i) * s.height / 6, s.width, s.height / 6);
    }
    auto* animation = eng::Animation::createWithRects(kStrip, bands, 0.1f);
    return eng::RepeatForever::create(eng::Animate::create(animation));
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
        strip->setTextureRect(eng::Rect(0, s.height / 6, s.width - 2, s.height / 6));
        strip->setPosition(center.x - 1.05f, bottom.y + 52.2f);
        addChild(strip, 3);
        return;
    }

    auto* strip = eng::Sprite::create(kStrip);
    const eng::Size s = strip->getContentSize();
    strip->setTextureRect(eng::Rect(0, 0, s.width, s.height / 6));
    strip->setPosition(center);
    strip->setVisible(false);
    addChild(strip);
    strip->runAction(loadingSpriteAction(strip));

    auto* bar = eng::ProgressTimer::create(strip);
    bar->setType(eng::ProgressTimer::Type::Bar);
    bar->setMidpoint({0, 0});
    bar->setBarChangeRate({1, 0});
    bar->setPosition(center.x, bottom.y + 66);
    addChild(bar, 2);
    bar->runAction(eng::Sequence::create({eng::ProgressFromTo::create(0.5f, float(from), float(to)),
                                          eng::CallFunc::create([this] { fun(); })}));
}

void WaitingLayer::fun() {
    if (from_ != 0) {
        return;
    }
    if (auto* host = dynamic_cast<GameEntryHost*>(getParent())) {
        host->EnterGameClick();
    }
}

// Touch and key delivery: topmost first, swallowing, modal layers, removal
// during a touch, the back key and the global input switch.
#include "EngineTestUtil.h"
#include "engine/Touch.h"

namespace {

using enginetest::SceneFixture;

// The layers of a test share one log and append to it in the order their handlers run, so a single
// comparison checks both who heard a touch and in what sequence. GoogleTest builds a new fixture
// for each test, so the log starts empty.
struct Touches : SceneFixture {
    // A full-screen layer at `z` whose listener logs "<name> <phase>".
    eng::TouchListener* layer(const std::string& name, int z, bool swallow, bool claim = true) {
        auto* l = eng::Layer::create();
        scene->addChild(l, z);
        auto* t = eng::TouchListener::create();
        t->setSwallowTouches(swallow);
        // The handlers run after layer() has returned, so name and claim are captured by copy; the
        // fixture is captured for its log. The value returned here decides whether the listener
        // takes the touch: with claim false it hears no moved or ended for it.
        t->onTouchBegan = [=, this](eng::Touch*, eng::Event*) {
            log.push_back(name + " began");
            return claim;
        };
        t->onTouchMoved = [=, this](eng::Touch*, eng::Event*) { log.push_back(name + " moved"); };
        t->onTouchEnded = [=, this](eng::Touch*, eng::Event*) { log.push_back(name + " ended"); };
        l->eventDispatcher().addListener(t, l);
        return t;
    }
    void tap(eng::Vec2 p = {200, 120}) {
        session.backend.tap(p);
        session.step();
    }
    std::vector<std::string> log;
};

TEST_F(Touches, TopmostSwallowerTakesTheTouch) {
    layer("low", 1, true);
    layer("high", 5, true);
    tap();
    EXPECT_EQ(log, (std::vector<std::string>{"high began", "high ended"}));
}

TEST_F(Touches, DecliningOrNotSwallowingPassesItOn) {
    layer("low", 1, true);
    layer("middle", 3, false);
    layer("high", 5, true, /*claim*/ false);
    tap();
    // High declines, so the touch goes on and high gets no ended. Middle claims without
    // swallowing, so low is still asked, and both then hear the end, the upper one first.
    EXPECT_EQ(log, (std::vector<std::string>{"high began", "middle began", "low began",
                                             "middle ended", "low ended"}));
}

TEST_F(Touches, ChildrenAreAboveTheirParentAndLaterSiblingsAboveEarlierOnes) {
    auto* parent = eng::Layer::create();
    scene->addChild(parent, 1);
    auto* first = eng::Node::create();
    auto* second = eng::Node::create();
    parent->addChild(first);
    parent->addChild(second);
    auto* t = eng::TouchListener::create();
    // Returning false passes the tap on, so one tap visits all three nodes, and each logs the tag
    // of the node it was called for.
    t->onTouchBegan = [this](eng::Touch*, eng::Event* e) {
        log.push_back(std::to_string(e->getCurrentTarget()->getTag()));
        return false;
    };
    parent->setTag(0), first->setTag(1), second->setTag(2);
    auto& d = parent->eventDispatcher();
    d.addListener(t, parent);
    d.addListener(t->clone(), first);
    d.addListener(t->clone(), second);
    d.addListener(t, second);  // already registered: refused
    tap();
    EXPECT_EQ(log, (std::vector<std::string>{"2", "1", "0"}));
}

TEST_F(Touches, ModalLayerClaimsEveryTouchWherever) {
    layer("below", 1, true);
    auto* dialog = eng::Layer::create();
    scene->addChild(dialog, 9);
    auto* modal = eng::TouchListener::create();
    modal->setModal(true);
    dialog->eventDispatcher().addListener(modal, dialog);
    tap({3, 3});
    EXPECT_TRUE(log.empty());
    dialog->removeFromParent();
    tap();
    // Taking the dialog out of the scene takes its modal listener along, so the layer below hears
    // began and ended again.
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(Touches, NodeRemovedDuringATouchHearsNoMore) {
    auto* l = eng::Layer::create();
    scene->addChild(l, 2);
    auto* t = eng::TouchListener::create();
    t->setSwallowTouches(true);
    t->onTouchBegan = [&, l](eng::Touch*, eng::Event*) {
        log.push_back("began");
        l->removeFromParent();  // freed once the handler returns
        return true;
    };
    t->onTouchEnded = [&](eng::Touch*, eng::Event*) { log.push_back("ended"); };
    l->eventDispatcher().addListener(t, l);
    layer("below", 1, true);
    // The whole gesture is handed over before the step. The removed layer hears no ended, and the
    // layer below gets no part of it either, since the touch was claimed and swallowed; it hears
    // the next tap.
    session.backend.touchDown({10, 10});
    session.backend.touchMove({20, 10});
    session.backend.touchUp({20, 10});
    session.step();
    EXPECT_EQ(log, (std::vector<std::string>{"began"}));
    tap();
    EXPECT_EQ(log.back(), "below ended");
}

TEST_F(Touches, RemovingAListenerTwiceIsHarmless) {
    auto* t = layer("only", 1, true);
    auto& d = scene->eventDispatcher();
    d.removeListener(t);
    d.removeListener(t);
    EXPECT_FALSE(d.hasListener(t));
    tap();
    EXPECT_TRUE(log.empty());
}

TEST_F(Touches, TouchPointsArriveInDesignPointsAndConvertToNodeSpace) {
    // An 800 x 480 frame: pixels (origin top-left) to points (origin bottom-left).
    session.backend.setFrameSize({800, 480});
    eng::Director::getInstance()->setBackend(&session.backend);
    auto* box = eng::Node::create();
    box->setPosition(100, 50);
    scene->addChild(box);
    eng::Vec2 world, local;
    auto* t = eng::TouchListener::create();
    t->onTouchBegan = [&](eng::Touch* touch, eng::Event* e) {
        world = touch->getLocation();
        local = e->getCurrentTarget()->convertTouchToNodeSpace(touch);
        return true;
    };
    box->eventDispatcher().addListener(t, box);
    session.backend.touchDownPixel({220, 360});
    session.step();
    // The scale is 2: x is 220 / 2 = 110, and y is flipped first, (480 - 360) / 2 = 60.
    // Subtracting the box's position (100, 50) leaves (10, 10).
    EXPECT_EQ(world, eng::Vec2(110, 60));
    EXPECT_EQ(local, eng::Vec2(10, 10));
}

TEST_F(Touches, HeadlessTouchesLandOnTheirDesignPointAfterTheViewChanges) {
    // The design area changes, and the touch comes before any frame is drawn.
    eng::Director::getInstance()->getView().setDesignResolutionSize(800, 480);
    eng::Vec2 at;
    auto* t = eng::TouchListener::create();
    t->onTouchBegan = [&](eng::Touch* touch, eng::Event*) {
        at = touch->getLocation();
        return true;
    };
    scene->eventDispatcher().addListener(t, scene);
    session.backend.tap({600, 100});
    session.step();
    EXPECT_EQ(at, eng::Vec2(600, 100));
}

TEST_F(Touches, BackKeyOnReleaseAndTheInputSwitch) {
    layer("screen", 1, true);
    int backs = 0;
    auto* k = eng::KeyListener::create();
    // The comparison is worked out before the +=, so backs grows by one for a released Back key
    // and by nothing for other keys.
    k->onKeyReleased = [&](eng::KeyCode key, eng::Event*) { backs += key == eng::KeyCode::Back; };
    scene->eventDispatcher().addListener(k, scene);

    auto& d = scene->eventDispatcher();
    d.setEnabled(false);
    session.backend.pressBack();
    tap();
    EXPECT_EQ(backs, 0);
    EXPECT_TRUE(log.empty());

    d.setEnabled(true);
    session.backend.pressBack();
    tap();
    // Input that came while the switch was off is dropped, not held back: otherwise backs would be
    // 2 here and the log would have four entries.
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(log.size(), 2u);
}

}  // namespace

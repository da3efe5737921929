// Actions over time, composition, ends and stops.
#include "EngineTestUtil.h"
#include "engine/Actions.h"
#include "engine/Sprite.h"

namespace {

using enginetest::SceneFixture;

// Runs actions on nodes of a headless scene and checks what a node shows after a counted number of
// frames. A frame is 1/64 s, so a duration such as 0.25 s is a whole number of frames, 16. An
// action's first frame shows its start with no time elapsed, which is why 17 steps, not 16, bring
// a 0.25 s action to its end. add() hands a test its node, which the scene holds.
struct Actions : SceneFixture {
    eng::Node* add() {
        auto* n = eng::Node::create();
        scene->addChild(n);
        return n;
    }
};

TEST_F(Actions, MovesScalesAndTurnsOverTheirDuration) {
    auto* n = add();
    n->runAction(eng::MoveTo::create(1, {64, 32}));
    n->runAction(eng::RotateTo::create(1, 350));  // the short way: -10 degrees
    // 33 frames are the start plus 32/64 = 0.5 s, half of both actions: (64, 32) x 0.5 = (32, 16)
    // for the move and -10 x 0.5 = -5 for the turn.
    session.step(33);                             // the first frame shows the start
    EXPECT_EQ(n->getPosition(), eng::Vec2(32, 16));
    EXPECT_FLOAT_EQ(n->getRotation(), -5);
    session.step(32);
    EXPECT_EQ(n->getPosition(), eng::Vec2(64, 32));
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);

    auto* pulse = eng::ScaleBy::create(0.25f, 0.5f);
    n->runAction(eng::Sequence::create({pulse, pulse->reverse()}));
    session.step(17);
    EXPECT_FLOAT_EQ(n->getScale(), 0.5f);
    session.step(32);
    EXPECT_FLOAT_EQ(n->getScale(), 1);

    n->runAction(eng::JumpTo::create(0.5f, {0, 0}, 20, 2));
    // Nine frames are 8/64 = 0.125 s, a quarter of the 0.5 s flight down from (64, 32).
    session.step(9);
    EXPECT_GT(n->getPositionY(), 16) << "in the air at a quarter";
    session.step(32);
    EXPECT_EQ(n->getPosition(), eng::Vec2(0, 0));
}

TEST_F(Actions, SequenceCallsInOrderAndSpawnRunsTogether) {
    auto* n = add();
    std::vector<std::string> calls;
    n->runAction(eng::Sequence::create({
        eng::CallFunc::create([&] { calls.push_back("first"); }),
        eng::DelayTime::create(0.5f),
        eng::CallFuncN::create([&](eng::Node* who) { calls.push_back(who == n ? "n" : "?"); }),
        eng::Spawn::create({eng::FadeOut::create(0.25f), eng::MoveBy::create(0.5f, {10, 0})}),
        eng::CallFunc::create([&] { calls.push_back("last"); }),
    }));
    session.step(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    session.step(32);
    EXPECT_EQ(calls.size(), 2u);
    // 0.25 s into the spawn the fade is over but the 0.5 s move is half done, 10 x 0.5 = 5. The
    // last call has to wait for the longer of the two.
    session.step(16);
    EXPECT_EQ(n->getOpacity(), 0);
    EXPECT_EQ(n->getPositionX(), 5);
    session.step(16);
    EXPECT_EQ(calls.back(), "last");
    EXPECT_EQ(n->getPositionX(), 10);
}

TEST_F(Actions, RepeatAndRepeatForeverKeepTime) {
    auto* n = add();
    int rounds = 0;
    // The RefPtr keeps this pattern alive past the frame, at whose end an unheld object is freed.
    // The two runs below get a clone each.
    eng::RefPtr<eng::Sequence> once = eng::Sequence::create(
        {eng::DelayTime::create(0.25f), eng::CallFunc::create([&] { ++rounds; })});
    n->runAction(eng::Repeat::create(once->clone(), 3));
    session.step(1 + 16 * 5);
    EXPECT_EQ(rounds, 3);

    rounds = 0;
    n->runAction(eng::RepeatForever::create(once->clone()))->setTag(4);
    // 160 elapsed frames / 16 = 10 rounds. If every new round spent a frame on its start, it would
    // take 17 frames and the tenth would not fit.
    session.step(1 + 16 * 10);
    EXPECT_EQ(rounds, 10) << "no frame lost between rounds";
    n->stopActionByTag(4);
    session.step(64);
    EXPECT_EQ(rounds, 10);
}

TEST_F(Actions, BlinkRestoresAtItsEndButNotWhenStopped) {
    auto* n = add();
    n->runAction(eng::Blink::create(0.5f, 3));
    session.step(6);
    session.step(40);
    EXPECT_TRUE(n->isVisible()) << "ran out: visible as it began";

    n->setVisible(false);
    n->runAction(eng::Blink::create(0.5f, 3));
    session.step(40);
    EXPECT_FALSE(n->isVisible());

    n->setVisible(true);
    // Twenty blinks in 10 s take 0.5 s each, so after 12/64 s the stop falls inside the first one.
    // A late restore would show up in the 64 frames that follow.
    n->runAction(eng::Blink::create(10, 20))->setTag(1);
    session.step(13);
    n->stopActionByTag(1);
    n->setVisible(false);
    session.step(64);
    EXPECT_FALSE(n->isVisible()) << "a stopped blink leaves the node alone";
}

TEST_F(Actions, NodeRemovedByItsOwnActionStopsEverything) {
    auto* n = add();
    int after = 0;
    n->runAction(eng::Sequence::create({
        eng::DelayTime::create(0.25f),
        eng::CallFuncN::create([](eng::Node* me) { me->removeFromParent(); }),
        eng::CallFunc::create([&] { ++after; }),
    }));
    // Never ends by itself, so the final count of 0 needs the removal to stop it too.
    n->runAction(eng::RepeatForever::create(eng::RotateBy::create(1, 90)));
    n->runAction(eng::Sequence::create({eng::DelayTime::create(0.25f), eng::RemoveSelf::create()}));
    session.step(40);
    // The checks ask the scene and the manager, not n, because the removal gave up the scene's
    // reference to it.
    EXPECT_EQ(after, 0);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(eng::Director::getInstance()->getActionManager().getNumberOfRunningActions(), 0u);
}

TEST_F(Actions, StopAllFromACallKeepsNewOnes) {
    auto* n = add();
    n->runAction(eng::Sequence::create(
        {eng::DelayTime::create(0.25f), eng::CallFuncN::create([](eng::Node* me) {
             me->stopAllActions();
             me->runAction(eng::MoveBy::create(0.25f, {8, 0}));
         })}));
    // 17 frames bring the call at 0.25 s; 17 more hold the new move's start frame and its own 0.25
    // s.
    session.step(17 + 17);
    EXPECT_EQ(n->getPositionX(), 8);
}

struct Bar : eng::Node, eng::PercentageTarget {
    static Bar* create() { return eng::createObject<Bar>(); }
    void setPercentage(float p) override { percent = p; }
    float getPercentage() const override { return percent; }
    float percent = -1;
};

TEST_F(Actions, ProgressDrivesAnythingWithAPercentage) {
    auto* bar = Bar::create();
    scene->addChild(bar);
    bar->runAction(eng::ProgressFromTo::create(2, 0, 90));
    session.step(65);
    EXPECT_FLOAT_EQ(bar->percent, 45);
    session.step(64);
    EXPECT_FLOAT_EQ(bar->percent, 90);

    enginetest::LogCatcher log;
    // A plain node is no PercentageTarget. The action reports that once for the whole run, not in
    // each of its frames.
    add()->runAction(eng::ProgressFromTo::create(1, 0, 100));
    session.step(70);
    EXPECT_EQ(log.count("no progress bar"), 1u);
}

TEST_F(Actions, AnimateShowsFramesAndRestoresOrKeeps) {
    enginetest::PictureFolder pics;
    pics.png("strip.png", 20, 60);
    auto* s = eng::Sprite::create("strip.png", {0, 0, 20, 20});
    scene->addChild(s);
    std::vector<eng::Rect> rects{{0, 0, 20, 20}, {0, 20, 20, 20}, {0, 40, 20, 20}};
    eng::RefPtr<eng::Animation> anim = eng::Animation::createWithRects("strip.png", rects, 0.25f);
    s->runAction(eng::Animate::create(anim.get()));
    session.step(17);
    EXPECT_EQ(s->getTextureRect(), rects[1]);
    session.step(48);
    EXPECT_EQ(s->getTextureRect(), rects[2]) << "keeps the last frame";

    anim->setRestoreOriginalFrame(true);
    s->runAction(eng::Animate::create(anim.get()));
    session.step(17);
    EXPECT_EQ(s->getTextureRect(), rects[1]);
    session.step(48);
    EXPECT_EQ(s->getTextureRect(), rects[2]) << "restores what it showed before";
}

}  // namespace

// The node tree: order and tags, geometry, opacity, life-cycle notifications
// and reference counting.
#include "EngineTestUtil.h"

namespace {

using enginetest::SceneFixture;

// Checks the node tree through a running scene: child order, coordinates, opacity and the lifetime
// of nodes. Entering and leaving are reported at once when a node is added or removed, while
// freeing may wait for the end of the frame, when the pool gives up the reference it has held
// since create. Witness records these three events in a vector owned by the test.
struct Tree : SceneFixture {};

TEST_F(Tree, ChildrenDrawInZOrderThenArrivalAndTagsFindTheFirst) {
    auto* a = eng::Node::create();
    auto* b = eng::Node::create();
    auto* c = eng::Node::create();
    auto* d = eng::Node::create();
    scene->addChild(a, 2, 7);
    scene->addChild(b, -1, 7);
    scene->addChild(c, 2, 8);
    scene->addChild(d, 0);
    // Sorted by z: b (-1), d (0), then a and c, both 2, in the order they were added. Tag 7 is on
    // a and b, so the search below finds b although a came first.
    std::vector<eng::Node*> expected{b, d, a, c};
    EXPECT_EQ(scene->getChildren(), expected);
    EXPECT_EQ(scene->getChildByTag(7), b) << "the first in drawing order";
    scene->removeChildByTag(7);
    EXPECT_EQ(scene->getChildByTag(7), a);
    scene->removeChildByTag(99);  // none: nothing happens
    scene->reorderChild(a, 5);
    EXPECT_EQ(scene->getChildren().back(), a);
    EXPECT_EQ(scene->getChildrenCount(), 3u);
}

TEST_F(Tree, ANodeHasOneParent) {
    enginetest::LogCatcher log;
    auto* child = eng::Node::create();
    auto* other = eng::Node::create();
    scene->addChild(child);
    scene->addChild(other);
    other->addChild(child);
    EXPECT_EQ(child->getParent(), scene);
    EXPECT_EQ(log.count("already has a parent"), 1u);
    scene->addChild(nullptr);
}

TEST_F(Tree, GeometryInParentAndWorldSpace) {
    auto* parent = eng::Node::create();
    parent->setPosition(100, 50);
    parent->setScale(2);
    scene->addChild(parent);
    auto* child = eng::Node::create();
    child->setContentSize({20, 10});
    child->setAnchorPoint({0.5f, 0.5f});
    child->setPosition(10, 10);
    parent->addChild(child);

    // The centre anchor puts the corner at (10 - 10, 10 - 5) = (0, 5). The parent doubles and
    // shifts it: (100 + 2 x 0, 50 + 2 x 5) = (100, 60).
    EXPECT_EQ(child->getBoundingBox(), eng::Rect(0, 5, 20, 10));
    EXPECT_EQ(child->getBoundingBoxInWorld(), eng::Rect(100, 60, 40, 20));
    EXPECT_EQ(child->convertToWorldSpace({0, 0}), eng::Vec2(100, 60));
    EXPECT_EQ(child->convertToNodeSpace({120, 70}), eng::Vec2(10, 5));

    child->setRotation(90);  // clockwise: the width now runs down
    eng::Rect r = child->getBoundingBox();
    EXPECT_NEAR(r.size.width, 10, 1e-4);
    EXPECT_NEAR(r.size.height, 20, 1e-4);
    // This point lies 10 to the right of the anchor. Turned clockwise it lies 10 below, at (10, 0)
    // in the parent, so in the world at (100 + 20, 50 + 0).
    eng::Vec2 right = child->convertToWorldSpace({20, 5});  // the right-hand middle
    EXPECT_NEAR(right.x, 120, 1e-4);
    EXPECT_NEAR(right.y, 50, 1e-4);

    // Layers place their bottom-left corner whatever the anchor.
    auto* layer = eng::Layer::create();
    layer->setPosition(5, 5);
    EXPECT_EQ(layer->getBoundingBox(), eng::Rect(5, 5, 400, 240));
}

TEST_F(Tree, OpacityCascadesAndHiddenSubtreesDrawNothing) {
    auto* dim = eng::LayerColor::create({0, 0, 0, 180});
    auto* inner = eng::LayerColor::create({255, 0, 0, 255}, 10, 10);
    dim->addChild(inner);
    scene->addChild(dim);
    session.step();
    ASSERT_TRUE(session.backend.isDrawn(inner));
    EXPECT_EQ(session.backend.find(dim)->color.a, 180);
    // The inner layer is opaque itself; its parent's opacity scales it: 255 x 180/255 = 180.
    EXPECT_EQ(session.backend.find(inner)->color.a, 180);
    EXPECT_EQ(inner->getDisplayedOpacity(), 180);
    dim->setVisible(false);
    session.step();
    EXPECT_FALSE(session.backend.isDrawn(inner));
}

struct Witness : eng::Node {
    static Witness* create(std::vector<std::string>* log, std::string name) {
        auto* w = eng::createObject<Witness>();
        w->log = log;
        w->name = std::move(name);
        return w;
    }
    void onEnter() override {
        log->push_back("enter " + name);
        eng::Node::onEnter();
    }
    void onExit() override {
        log->push_back("exit " + name);
        eng::Node::onExit();
    }
    // The vector lives in the test body, which ends before the fixture's session and scene do. A
    // test must therefore see its witnesses freed before it returns, or this would write to a dead
    // log. The pointer is null until create fills it in.
    ~Witness() override {
        if (log)
            log->push_back("free " + name);
    }
    std::vector<std::string>* log = nullptr;
    std::string name;
};

TEST_F(Tree, EnterExitAndFreeFollowTheTree) {
    std::vector<std::string> log;
    auto* outer = Witness::create(&log, "outer");
    outer->addChild(Witness::create(&log, "inner"));
    EXPECT_TRUE(log.empty()) << "not in the running scene yet";
    scene->addChild(outer);
    EXPECT_EQ(log, (std::vector<std::string>{"enter outer", "enter inner"}));
    log.clear();
    outer->removeFromParent();
    EXPECT_EQ(log, (std::vector<std::string>{"exit outer", "exit inner"}));
    session.step();  // the pool had a reference from create
    // Two exits and two frees. The outer node goes first because it holds a reference to the inner
    // one until its own destruction.
    EXPECT_EQ(log.size(), 4u);
    EXPECT_EQ(log[2], "free outer");
}

TEST_F(Tree, ObjectsNeverAddedAreFreedAtTheEndOfTheFrame) {
    std::vector<std::string> log;
    Witness::create(&log, "lonely");
    eng::RefPtr<Witness> kept = Witness::create(&log, "kept");
    session.step();
    EXPECT_EQ(log, (std::vector<std::string>{"free lonely"}));
    kept.reset();
    EXPECT_EQ(log.back(), "free kept");
}

}  // namespace

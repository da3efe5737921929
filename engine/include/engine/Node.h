#pragma once
// The scene graph: Node, Scene, Layer, LayerColor.
//
//   auto* layer = eng::Layer::create();
//   layer->addChild(sprite, /*z*/ 2, /*tag*/ 12);
//   layer->getChildByTag(12)->setVisible(false);
//   layer->removeChildByTag(12);
//   node->runAction(eng::MoveTo::create(0.5f, {100, 20}));
//   node->schedule([this](float) { step(); }, 0.02f, "rolling");
//   node->scheduleOnce([this](float) { later(); }, 0.2f, "later");
//   node->pollUntil([] { return ready(); }, [this] { go(); });
//
// Children draw in z order (equal z: in the order added), above their parent
// for z >= 0 and below it for z < 0. Tags may repeat; lookup returns the first
// child with the tag. A node may remove itself from within its own callback,
// action or touch handler: the caller keeps it alive until the handler returns.
// Removing a node (cleanup) stops its actions and timers; a node that is not
// in the running scene keeps its timers and actions paused until it enters.
// Positions and sizes are design points (origin bottom-left, y up);
// rotation is in degrees, clockwise. Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "engine/Backend.h"
#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng {

class Action;
class Scheduler;
class ActionManager;
class EventDispatcher;
class Touch;

constexpr int kInvalidTag = -1;

class Node : public Ref {
public:
    // Constructors are public so that createObject<T>() can make any node;
    // use the `create` factories.
    Node();
    static Node* create();
    virtual bool init() { return true; }
    ~Node() override;

    // ---- tree
    // Keeps a reference on the child. A child that already has a parent is
    // refused with a log line.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int z);
    virtual void addChild(Node* child, int z, int tag);
    // The first child with the tag, or nullptr.
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // Children in drawing order.
    const std::vector<Node*>& getChildren() const;
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    // `cleanup` stops the removed node's actions and timers (and its subtree's).
    virtual void removeChild(Node* child, bool cleanup = true);
    // Removes the first child with the tag; nothing when there is none.
    void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeAllChildren(bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    // Changes the child's z among its siblings.
    void reorderChild(Node* child, int z);
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return z_; }

    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    const std::string& getName() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    // ---- geometry
    virtual void setPosition(Vec2 p) { position_ = p; }
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    Vec2 getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    // (0, 0) bottom-left .. (1, 1) top-right of the content.
    void setAnchorPoint(Vec2 a) { anchor_ = a; }
    Vec2 getAnchorPoint() const { return anchor_; }
    // When set, the position places the bottom-left corner (layers and scenes).
    void setIgnoreAnchorPointForPosition(bool ignore) { ignoreAnchor_ = ignore; }
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
    virtual void setContentSize(Size s) { contentSize_ = s; }
    Size getContentSize() const { return contentSize_; }
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScale(float sx, float sy) { scaleX_ = sx, scaleY_ = sy; }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    // The x scale (the usual uniform scale).
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    void setRotation(float degrees) { rotation_ = degrees; }
    float getRotation() const { return rotation_; }

    // Content rectangle in the parent's space (axis-aligned hull).
    Rect getBoundingBox() const;
    // Content rectangle in world design points (axis-aligned hull).
    Rect getBoundingBoxInWorld() const;
    Affine getNodeToParentTransform() const;
    Affine getNodeToWorldTransform() const;
    Affine getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(Vec2 world) const;
    Vec2 convertToWorldSpace(Vec2 local) const;
    // A touch's location in this node's space.
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;

    // ---- looks
    virtual void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    // 0..255; a node's shown opacity is its own times its parent's shown one.
    virtual void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t getOpacity() const { return opacity_; }
    uint8_t getDisplayedOpacity() const;
    virtual void setColor(Color3B c) { color_ = c; }
    Color3B getColor() const { return color_; }
    // Children outside the content rectangle are clipped (scroll views).
    void setClippingToBounds(bool clip) { clip_ = clip; }
    bool isClippingToBounds() const { return clip_; }

    // ---- life cycle
    // In the running scene's tree?
    bool isRunning() const { return running_; }
    // Entering and leaving the running tree; overrides must call the base.
    virtual void onEnter();
    virtual void onExit();
    // Stops actions and timers of this node and its subtree.
    virtual void cleanup();

    // ---- actions (see Actions.h)
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // ---- timers (see Scheduler.h for the re-arming rule)
    // Calls update(dt) every frame.
    void scheduleUpdate(int priority = 0);
    void unscheduleUpdate();
    virtual void update(float /*dt*/) {}
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    void schedule(std::function<void(float)> callback, float interval, unsigned repeat, float delay,
                  const std::string& key);
    // Every frame.
    void schedule(std::function<void(float)> callback, const std::string& key) {
        schedule(std::move(callback), 0, key);
    }
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    // Tests `condition` now and then once per frame; runs `then` (once) at the
    // first test that holds. Re-arming a poll under the same key keeps the first.
    void pollUntil(std::function<bool()> condition, std::function<void()> then,
                   const std::string& key = "pollUntil");
    // Pauses or resumes this node's timers and actions.
    void pause();
    void resume();

    // ---- drawing (the Director calls visit on the running scene)
    // Appends this subtree's primitives to `out`.
    void visit(DrawList& out, const Affine& parentToWorld, uint8_t parentOpacity);
    // This node's own primitives; `toWorld` maps content points to world points.
    virtual void draw(DrawList& /*out*/, const Affine& /*toWorld*/, uint8_t /*opacity*/) {}

    Scheduler& scheduler() const;
    ActionManager& actionManager() const;
    EventDispatcher& eventDispatcher() const;

protected:
    // The quad's corners of `rect` (content points) under `toWorld`.
    static void corners(const Affine& toWorld, const Rect& rect, Vec2 out[4]);

private:
    void insertChild(Node* child, int z, int tag);
    void sortChildren() const;
    void detachChild(Node* child, size_t index, bool cleanup);

    Node* parent_ = nullptr;
    mutable std::vector<Node*> children_;
    mutable bool childrenSorted_ = true;
    int z_ = 0;
    unsigned arrival_ = 0;
    int tag_ = kInvalidTag;
    std::string name_;
    Vec2 position_;
    Vec2 anchor_;
    bool ignoreAnchor_ = false;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    bool visible_ = true;
    uint8_t opacity_ = 255;
    Color3B color_;
    bool clip_ = false;
    bool running_ = false;
};

// The root of a screen; sized to the visible design area.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
};

// A full-screen container (the usual parent of a screen's nodes and of the
// touch listeners of dialogs).
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
};

// A layer filled with one colour; the alpha is the opacity (e.g. black 180).
class LayerColor : public Layer {
public:
    static LayerColor* create(Color4B color);
    static LayerColor* create(Color4B color, float width, float height);
    bool init() override { return initWithColor({0, 0, 0, 0}); }
    bool initWithColor(Color4B color);
    bool initWithColor(Color4B color, float width, float height);
    void draw(DrawList& out, const Affine& toWorld, uint8_t opacity) override;
};

}  // namespace eng

/*
 * Implements the scene tree: nodes own their children by reference count, combine transforms and
 * opacity down the tree, and emit draw commands in z order. Entering and leaving the running tree
 * resumes and pauses a node's timers and actions, which live in the Director's shared scheduler
 * and action manager under the node's address. Child order is sorted lazily, behind a flag that
 * insertion and reordering clear. Life-cycle walks go over retained snapshots because their
 * callbacks may change the tree. Scenes and layers are nodes sized to the visible area.
 */
#include "engine/Node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Touch.h"

namespace eng {

namespace {

// One counter serves all nodes, so a later insertion gets a higher number and sorts behind its
// equals in z.
unsigned nextArrival() {
    static unsigned counter = 0;
    return ++counter;
}

// A zero determinant, as from a scale of 0, has no inverse and gives a default Affine. Example:
// scale 2 with tx 10 yields scale 0.5 with tx -5, so x = 16 maps back to 3.
Affine inverse(const Affine& m) {
    float det = m.a * m.d - m.b * m.c;
    if (det == 0)
        return {};
    float ia = m.d / det, ib = -m.b / det, ic = -m.c / det, id = m.a / det;
    return {ia, ib, ic, id, -(ia * m.tx + ic * m.ty), -(ib * m.tx + id * m.ty)};
}

// The axis-aligned box around the four transformed corners. A 100 by 50 node turned by 90 degrees
// gives a box 50 wide and 100 high; at other angles the box is larger than the node.
Rect hull(const Affine& m, Size size) {
    Vec2 p[4] = {m.apply({0, 0}), m.apply({size.width, 0}), m.apply({size.width, size.height}),
                 m.apply({0, size.height})};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Vec2& q : p) {
        minX = std::min(minX, q.x), maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y), maxY = std::max(maxY, q.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

// A retained copy of the children, for walks whose callbacks may change the tree.
std::vector<RefPtr<Node>> snapshot(const std::vector<Node*>& children) {
    return {children.begin(), children.end()};
}

}  // namespace

Node::Node() : arrival_(nextArrival()) {}

Node* Node::create() {
    return createObject<Node>();
}

// Children that someone else still holds live on without a parent. The managers know this node by
// its raw address, so its entries must go now or a later frame would call into freed memory.
Node::~Node() {
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
    children_.clear();
    Director* d = Director::getInstance();
    d->getScheduler().unscheduleAllForTarget(this);
    d->getActionManager().removeAllActionsFromTarget(this, false);
    d->getEventDispatcher().removeListenersForTarget(this);
}

Scheduler& Node::scheduler() const {
    return Director::getInstance()->getScheduler();
}
ActionManager& Node::actionManager() const {
    return Director::getInstance()->getActionManager();
}
EventDispatcher& Node::eventDispatcher() const {
    return Director::getInstance()->getEventDispatcher();
}

// ---- tree

void Node::addChild(Node* child) {
    if (child)
        addChild(child, child->z_, child->tag_);
}

void Node::addChild(Node* child, int z) {
    if (child)
        addChild(child, z, child->tag_);
}

// A child needs to be parentless: it would otherwise sit in two lists. It is fully linked before
// onEnter, so its handler can already reach the parent. Under a parent that is not running,
// onEnter waits until the parent enters.
void Node::addChild(Node* child, int z, int tag) {
    if (!child) {
        logPrint(LogLevel::Warn, "engine", "addChild: no child (tag %d)", tag);
        return;
    }
    if (child->parent_ || child == this) {
        logPrint(LogLevel::Warn, "engine", "addChild: the node (tag %d) already has a parent", tag);
        return;
    }
    insertChild(child, z, tag);
    if (running_)
        child->onEnter();
}

void Node::insertChild(Node* child, int z, int tag) {
    child->retain();
    child->parent_ = this;
    child->z_ = z;
    child->tag_ = tag;
    child->arrival_ = nextArrival();
    children_.push_back(child);
    childrenSorted_ = false;
}

// Orders by z, then by arrival. It is const because lookups and drawing call it on demand; many
// insertions in a row cost one sort.
void Node::sortChildren() const {
    if (childrenSorted_)
        return;
    std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        return a->z_ != b->z_ ? a->z_ < b->z_ : a->arrival_ < b->arrival_;
    });
    childrenSorted_ = true;
}

// Returns the live list, not a copy: adding or removing children while iterating over it
// invalidates the iterators.
const std::vector<Node*>& Node::getChildren() const {
    sortChildren();
    return children_;
}

// With duplicate tags the first child in draw order wins, which is why the list is sorted before
// the search.
Node* Node::getChildByTag(int tag) const {
    sortChildren();
    for (Node* child : children_)
        if (child->tag_ == tag)
            return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    sortChildren();
    for (Node* child : children_)
        if (child->name_ == name)
            return child;
    return nullptr;
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child)
        return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end())
        detachChild(child, size_t(it - children_.begin()), cleanup);
}

// The child leaves the list before its callbacks run, so a nested removeChild from onExit finds
// nothing and cannot release it twice. parent_ stays set until both callbacks are done, so they
// can still use it. `keep` holds the child through the whole sequence.
void Node::detachChild(Node* child, size_t index, bool cleanup) {
    RefPtr<Node> keep(child);
    children_.erase(children_.begin() + std::ptrdiff_t(index));
    if (child->running_)
        child->onExit();
    if (cleanup)
        child->cleanup();
    child->parent_ = nullptr;
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag))
        removeChild(child, cleanup);
}

// A child that a callback has already removed is skipped by the search in removeChild; one added
// meanwhile is not in the snapshot and stays.
void Node::removeAllChildren(bool cleanup) {
    auto children = snapshot(children_);
    for (const RefPtr<Node>& child : children)
        removeChild(child.get(), cleanup);
}

void Node::removeFromParent(bool cleanup) {
    if (parent_)
        parent_->removeChild(this, cleanup);
}

void Node::reorderChild(Node* child, int z) {
    if (!child || child->parent_ != this)
        return;
    child->z_ = z;
    // A fresh arrival number puts the child behind its equals even when z is unchanged: with A and
    // B both at 0, reordering A to 0 gives B, A.
    child->arrival_ = nextArrival();
    childrenSorted_ = false;
}

void Node::setLocalZOrder(int z) {
    if (parent_)
        parent_->reorderChild(this, z);
    else
        z_ = z;
}

// ---- geometry

Affine Node::getNodeToParentTransform() const {
    Vec2 anchorPoints(anchor_.x * contentSize_.width, anchor_.y * contentSize_.height);
    float x = position_.x, y = position_.y;
    // Here the position names the unrotated, unscaled node's lower-left corner, while the anchor
    // still serves as pivot. With width 100, anchor 0.5 and x = 10, tx is 10 + 50 - 50 = 10;
    // without the flag it is -40.
    if (ignoreAnchor_)
        x += anchorPoints.x, y += anchorPoints.y;
    float c = 1, s = 0;
    if (rotation_ != 0) {
        float radians = rotation_ * std::numbers::pi_v<float> / 180;
        c = std::cos(radians), s = std::sin(radians);
    }
    // Clockwise rotation, then scale, about the anchor.
    Affine m{c * scaleX_, -s * scaleX_, s * scaleY_, c * scaleY_, 0, 0};
    m.tx = x - (m.a * anchorPoints.x + m.c * anchorPoints.y);
    m.ty = y - (m.b * anchorPoints.x + m.d * anchorPoints.y);
    return m;
}

Affine Node::getNodeToWorldTransform() const {
    Affine m = getNodeToParentTransform();
    // Each ancestor multiplies from the left, so a point passes through the node's own transform
    // first and the root's last.
    for (const Node* p = parent_; p; p = p->parent_)
        m = p->getNodeToParentTransform() * m;
    return m;
}

Affine Node::getWorldToNodeTransform() const {
    return inverse(getNodeToWorldTransform());
}

Rect Node::getBoundingBox() const {
    return hull(getNodeToParentTransform(), contentSize_);
}

Rect Node::getBoundingBoxInWorld() const {
    return hull(getNodeToWorldTransform(), contentSize_);
}

Vec2 Node::convertToNodeSpace(Vec2 world) const {
    return getWorldToNodeTransform().apply(world);
}

Vec2 Node::convertToWorldSpace(Vec2 local) const {
    return getNodeToWorldTransform().apply(local);
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2();
}

// Integer division rounds down at each level: 128 under a parent of 128 gives 128 * 128 / 255 =
// 64.
uint8_t Node::getDisplayedOpacity() const {
    unsigned o = opacity_;
    for (const Node* p = parent_; p; p = p->parent_)
        o = o * p->opacity_ / 255;
    return uint8_t(o);
}

// Goes round the rectangle from the minimum corner, first along x and then along y. Draw code
// fills its quads in this order.
void Node::corners(const Affine& toWorld, const Rect& r, Vec2 out[4]) {
    out[0] = toWorld.apply({r.minX(), r.minY()});
    out[1] = toWorld.apply({r.maxX(), r.minY()});
    out[2] = toWorld.apply({r.maxX(), r.maxY()});
    out[3] = toWorld.apply({r.minX(), r.maxY()});
}

// ---- life cycle

void Node::onEnter() {
    // Set before the walk, so a child added by a handler is entered through addChild at once. The
    // running_ check below then keeps it from being entered a second time.
    running_ = true;
    scheduler().resumeTarget(this);
    actionManager().resumeTarget(this);
    for (const RefPtr<Node>& child : snapshot(children_))
        if (child->parent_ == this && !child->running_)
            child->onEnter();
}

// Timers and actions are paused, not dropped, so a node removed without cleanup picks them up
// again in its next onEnter.
void Node::onExit() {
    running_ = false;
    scheduler().pauseTarget(this);
    actionManager().pauseTarget(this);
    for (const RefPtr<Node>& child : snapshot(children_))
        if (child->parent_ == this && child->running_)
            child->onExit();
}

// Drops actions and timers in the whole subtree; onExit alone would leave them stored.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    for (const RefPtr<Node>& child : snapshot(children_))
        child->cleanup();
}

// ---- actions

Action* Node::runAction(Action* action) {
    // Started paused on a node that is not running; onEnter resumes it.
    if (action)
        actionManager().addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() {
    actionManager().removeAllActionsFromTarget(this);
}
void Node::stopAction(Action* action) {
    actionManager().removeAction(action);
}
void Node::stopActionByTag(int tag) {
    actionManager().removeActionByTag(tag, this);
}
Action* Node::getActionByTag(int tag) const {
    return actionManager().getActionByTag(tag, this);
}
size_t Node::getNumberOfRunningActions() const {
    return actionManager().getNumberOfRunningActionsInTarget(this);
}

// ---- timers

void Node::scheduleUpdate(int priority) {
    scheduler().scheduleUpdate(
        [this](float dt) {
            // update may remove this node from its parent; the extra reference keeps it alive
            // until the call returns.
            RefPtr<Node> keep(this);
            update(dt);
        },
        this, priority, !running_);
}

void Node::unscheduleUpdate() {
    scheduler().unscheduleUpdate(this);
}

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
    schedule(std::move(callback), interval, Scheduler::kRepeatForever, 0, key);
}

// `repeat` counts the runs after the first, so 2 means three runs. An interval of 0 runs on each
// scheduler update.
void Node::schedule(std::function<void(float)> callback, float interval, unsigned repeat,
                    float delay, const std::string& key) {
    scheduler().schedule(
        [this, cb = std::move(callback)](float dt) {
            RefPtr<Node> keep(this);
            cb(dt);
        },
        this, interval, repeat, delay, !running_, key);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
    schedule(std::move(callback), 0, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
    scheduler().unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const {
    return scheduler().isScheduled(key, const_cast<Node*>(this));
}

void Node::unscheduleAllCallbacks() {
    scheduler().unscheduleAllForTarget(this);
}

// A condition that already holds runs `then` before this returns. If the key is pending, the new
// condition and action are dropped and the earlier poll goes on.
void Node::pollUntil(std::function<bool()> condition, std::function<void()> then,
                     const std::string& key) {
    if (isScheduled(key))
        return;
    if (condition()) {
        then();
        return;
    }
    schedule(
        [this, condition = std::move(condition), then = std::move(then), key](float) {
            if (!condition())
                return;
            // Freed before `then` runs, so that `then` can start a new poll under the same key.
            // The scheduler holds the running callback for the call, so the captures stay valid.
            unschedule(key);
            then();
        },
        0, key);
}

// Affects this node alone, not its children. A later onEnter lifts the pause.
void Node::pause() {
    scheduler().pauseTarget(this);
    actionManager().pauseTarget(this);
}

void Node::resume() {
    scheduler().resumeTarget(this);
    actionManager().resumeTarget(this);
}

// ---- drawing

void Node::visit(DrawList& out, const Affine& parentToWorld, uint8_t parentOpacity) {
    // Skips the whole subtree, before any clip is pushed, so push and pop commands stay paired.
    if (!visible_)
        return;
    sortChildren();
    Affine world = parentToWorld * getNodeToParentTransform();
    auto opacity = uint8_t(unsigned(opacity_) * parentOpacity / 255);
    if (clip_) {
        DrawCommand cmd;
        cmd.kind = DrawKind::PushClip;
        cmd.node = this;
        // The clip is an axis-aligned box, so a rotated node clips to its bounds rather than its
        // outline.
        cmd.clip = hull(world, contentSize_);
        out.push_back(std::move(cmd));
    }
    // Children with negative z go behind the node's own drawing, the rest in front. The list is
    // walked in place, so draw and visit overrides must not add, remove or reorder children here.
    size_t i = 0;
    for (; i < children_.size() && children_[i]->z_ < 0; ++i)
        children_[i]->visit(out, world, opacity);
    draw(out, world, opacity);
    for (; i < children_.size(); ++i)
        children_[i]->visit(out, world, opacity);
    if (clip_) {
        DrawCommand cmd;
        cmd.kind = DrawKind::PopClip;
        cmd.node = this;
        out.push_back(std::move(cmd));
    }
}

// ---- scenes and layers

namespace {
// Position (0, 0) fills the parent's area from its origin, while scaling and rotation still work
// about the centre.
void fillVisibleArea(Node* node) {
    node->setIgnoreAnchorPointForPosition(true);
    node->setAnchorPoint({0.5f, 0.5f});
    node->setContentSize(Director::getInstance()->getVisibleSize());
}
}  // namespace

Scene* Scene::create() {
    return createObject<Scene>();
}

bool Scene::init() {
    fillVisibleArea(this);
    return true;
}

Layer* Layer::create() {
    return createObject<Layer>();
}

bool Layer::init() {
    fillVisibleArea(this);
    return true;
}

LayerColor* LayerColor::create(Color4B color) {
    auto* layer = createObject<LayerColor>();
    layer->initWithColor(color);
    return layer;
}

LayerColor* LayerColor::create(Color4B color, float width, float height) {
    auto* layer = create(color);
    layer->setContentSize({width, height});
    return layer;
}

// The colour's alpha becomes the node's opacity, so it fades with the node and passes down to
// children.
bool LayerColor::initWithColor(Color4B color) {
    Layer::init();
    setColor({color.r, color.g, color.b});
    setOpacity(color.a);
    return true;
}

bool LayerColor::initWithColor(Color4B color, float width, float height) {
    initWithColor(color);
    setContentSize({width, height});
    return true;
}

// `opacity` already combines this node's opacity with its ancestors', so it serves directly as
// alpha.
void LayerColor::draw(DrawList& out, const Affine& toWorld, uint8_t opacity) {
    DrawCommand cmd;
    cmd.kind = DrawKind::FilledRect;
    cmd.node = this;
    corners(toWorld, {0, 0, getContentSize().width, getContentSize().height}, cmd.corners);
    Color3B c = getColor();
    cmd.color = {c.r, c.g, c.b, opacity};
    out.push_back(std::move(cmd));
}

}  // namespace eng

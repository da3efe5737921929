/*
 * Delivers touches and keys to registered listeners, topmost node first. When a touch begins,
 * listeners are asked in turn and those that accept become its owners; later phases of that touch
 * id go to the owners alone, until it ends or is cancelled. Keys have no owners and reach each
 * active key listener that has a matching handler. Handlers may add or remove listeners while they
 * run, so delivery works on copied lists and checks each listener again just before calling it.
 */
#include "engine/Touch.h"

#include <algorithm>
#include <unordered_map>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Node.h"

namespace eng {

TouchListener* TouchListener::create() {
    return createObject<TouchListener>();
}

// Copies the callbacks and flags but neither registration nor target, so the clone hears nothing
// until it is passed to addListener itself.
TouchListener* TouchListener::clone() const {
    TouchListener* l = create();
    l->onTouchBegan = onTouchBegan;
    l->onTouchMoved = onTouchMoved;
    l->onTouchEnded = onTouchEnded;
    l->onTouchCancelled = onTouchCancelled;
    l->swallow_ = swallow_;
    l->modal_ = modal_;
    l->setEnabled(isEnabled());
    return l;
}

KeyListener* KeyListener::create() {
    return createObject<KeyListener>();
}

EventDispatcher::EventDispatcher() = default;
EventDispatcher::~EventDispatcher() = default;

void EventDispatcher::addListener(EventListener* listener, Node* node) {
    if (!listener)
        return;
    // The flag sits on the listener, so one listener can be bound to one node at a time; a clone
    // serves a second node.
    if (listener->registered_) {
        logPrint(LogLevel::Warn, "engine", "addListener: the listener is already registered");
        return;
    }
    listener->registered_ = true;
    listener->target_ = node;
    listeners_.emplace_back(listener);
}

void EventDispatcher::removeListener(EventListener* listener) {
    if (!listener || !listener->registered_)
        return;
    // Keeps the listener alive until the function returns, even if the list held the last
    // reference.
    RefPtr<EventListener> keep(listener);
    // Clearing the flag also stops a delivery already under way: it holds its own copy of the list
    // and skips listeners no longer registered.
    listener->registered_ = false;
    std::erase(listeners_, keep);
}

void EventDispatcher::removeListenersForTarget(Node* node) {
    if (!node)
        return;
    std::erase_if(listeners_, [node](const RefPtr<EventListener>& l) {
        if (l->target_ != node)
            return false;
        l->registered_ = false;
        return true;
    });
}

void EventDispatcher::removeAllListeners() {
    for (auto& l : listeners_)
        l->registered_ = false;
    listeners_.clear();
}

bool EventDispatcher::hasListener(const EventListener* listener) const {
    return listener && listener->registered_;
}

namespace {

// Drawing order of every node of the running tree: later is on top.
void number(const Node* node, std::unordered_map<const Node*, size_t>& order) {
    const auto& children = node->getChildren();
    size_t i = 0;
    // Children below zero are drawn before their parent, the others after it. A node with children
    // at -1 and 0 gives 0 to the first child, 1 to itself and 2 to the second. The loop stops at
    // the first child not below zero, so it relies on children being sorted by z order.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        number(children[i], order);
    order.emplace(node, order.size());
    for (; i < children.size(); ++i)
        number(children[i], order);
}

bool listening(const EventListener& l) {
    // A listener without a node is not tied to any scene; one with a node is silent while that
    // node is not running.
    return l.isRegistered() && l.isEnabled() && (!l.getTarget() || l.getTarget()->isRunning());
}

}  // namespace

std::vector<RefPtr<EventListener>> EventDispatcher::orderedListeners() const {
    std::unordered_map<const Node*, size_t> order;
    if (Scene* scene = Director::getInstance()->getRunningScene())
        number(scene, order);
    std::vector<std::pair<size_t, RefPtr<EventListener>>> found;
    std::vector<RefPtr<EventListener>> loose;
    for (const auto& l : listeners_) {
        if (!listening(*l))
            continue;
        if (!l->getTarget())
            loose.push_back(l);
        else if (auto it = order.find(l->getTarget()); it != order.end())
            found.emplace_back(it->second, l);
    }
    // Highest drawing index first. The sort is stable, so listeners on the same node keep the
    // order in which they were added.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<RefPtr<EventListener>> out;
    for (auto& [index, l] : found)
        out.push_back(std::move(l));
    // Listeners without a node come last, so a node that swallows a touch hides it from them.
    out.insert(out.end(), loose.begin(), loose.end());
    return out;
}

void EventDispatcher::touchBegan(int id, Vec2 location) {
    if (!enabled_)
        return;
    // The same touch beginning again never ended here (its end came while
    // input was off): its owners hear it cancelled instead of waiting for ever.
    if (auto stale = std::find_if(claims_.begin(), claims_.end(),
                                  [id](const Claim& c) { return c.touch.getId() == id; });
        stale != claims_.end())
        touchPhase(id, stale->touch.getLocation(), Phase::Cancelled);
    Claim& claim = claims_.emplace_back();
    claim.touch.begin(id, location);
    for (const auto& base : orderedListeners()) {
        auto* l = dynamic_cast<TouchListener*>(base.get());
        // An earlier handler may have removed this one or its node.
        if (!l || !listening(*l))
            continue;
        // The handler may remove the node from the tree; this keeps it alive until the call is
        // over.
        RefPtr<Node> keep(l->getTarget());
        Event event(l->getTarget());
        // A modal listener claims the touch whatever its handler answers, and even without a
        // handler.
        bool claimed = l->isModal();
        if (l->onTouchBegan) {
            bool answer = l->onTouchBegan(&claim.touch, &event);
            claimed = claimed || answer;
        }
        if (!claimed)
            continue;
        claim.owners.emplace_back(l);
        // Listeners further down are not asked, so they hear none of this touch's later phases
        // either.
        if (l->isSwallowTouches() || l->isModal())
            break;
    }
    // Nobody accepted, so the claim is dropped and later phases of this id find nothing.
    if (claim.owners.empty())
        std::erase_if(claims_, [&claim](const Claim& c) { return &c == &claim; });
}

void EventDispatcher::touchPhase(int id, Vec2 location, Phase phase) {
    if (!enabled_)
        return;
    auto it = std::find_if(claims_.begin(), claims_.end(),
                           [id](const Claim& c) { return c.touch.getId() == id; });
    if (it == claims_.end())
        return;
    Claim& claim = *it;
    claim.touch.moveTo(location);
    // A copy, which also keeps the owners alive if a handler removes listeners.
    auto owners = claim.owners;
    for (const auto& l : owners) {
        // A paused owner is skipped but not struck off: if enabled again before the touch ends, it
        // hears the remaining phases.
        if (!listening(*l))
            continue;
        RefPtr<Node> keep(l->getTarget());
        Event event(l->getTarget());
        const auto& handler = phase == Phase::Moved   ? l->onTouchMoved
                              : phase == Phase::Ended ? l->onTouchEnded
                                                      : l->onTouchCancelled;
        if (handler)
            handler(&claim.touch, &event);
    }
    // Removed only after the handlers have run, since they are given a pointer to the touch inside
    // the claim.
    if (phase != Phase::Moved)
        std::erase_if(claims_, [&claim](const Claim& c) { return &c == &claim; });
}

void EventDispatcher::touchMoved(int id, Vec2 location) {
    touchPhase(id, location, Phase::Moved);
}
void EventDispatcher::touchEnded(int id, Vec2 location) {
    touchPhase(id, location, Phase::Ended);
}
void EventDispatcher::touchCancelled(int id, Vec2 location) {
    touchPhase(id, location, Phase::Cancelled);
}

void EventDispatcher::keyPressed(KeyCode key) {
    deliverKey(key, false);
}
void EventDispatcher::keyReleased(KeyCode key) {
    deliverKey(key, true);
}

void EventDispatcher::deliverKey(KeyCode key, bool released) {
    if (!enabled_)
        return;
    // No key listener can stop the others: the order decides who hears first, not who hears at
    // all.
    for (const auto& base : orderedListeners()) {
        auto* l = dynamic_cast<KeyListener*>(base.get());
        if (!l || !listening(*l))
            continue;
        const auto& handler = released ? l->onKeyReleased : l->onKeyPressed;
        if (!handler)
            continue;
        RefPtr<Node> keep(l->getTarget());
        Event event(l->getTarget());
        handler(key, &event);
    }
}

}  // namespace eng

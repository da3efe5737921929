#pragma once
// Touches and keys: single-touch listeners attached to nodes, key listeners,
// and the dispatcher that delivers them.
//
//   auto* l = eng::TouchListener::create();
//   l->setSwallowTouches(true);
//   l->onTouchBegan = [](eng::Touch* t, eng::Event* e) {
//       auto* n = e->getCurrentTarget();
//       return n->getBoundingBox().contains(n->getParent()->convertTouchToNodeSpace(t));
//   };
//   l->onTouchEnded = [](eng::Touch*, eng::Event*) { pressed(); };
//   node->eventDispatcher().addListener(l, node);   // or addListener(l->clone(), other)
//
//   auto* k = eng::KeyListener::create();
//   k->onKeyReleased = [](eng::KeyCode key, eng::Event*) { if (key == eng::KeyCode::Back) back();
//   }; node->eventDispatcher().addListener(k, node);
//
// Priority follows the scene graph: the node drawn last (topmost) hears a touch
// first. A touch belongs to the listeners whose began handler returned true;
// a swallowing listener that claims it stops it there. A listener whose node is
// not in the running scene hears nothing (a node removed during a touch gets no
// further events). A modal listener claims and swallows every touch without a
// began handler (dialogs over a screen). Visibility is not checked here: the
// handler's own hit test decides (widgets test isShownInTree). The back key arrives on release to
// every key listener of the running scene, topmost first. Main thread only.
#include <functional>
#include <list>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng {

class Node;

class Touch {
public:
    int getId() const { return id_; }
    // World design points.
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }

    // The dispatcher's: a new touch at `p`, or a move of this one.
    void begin(int id, Vec2 p) { id_ = id, location_ = previous_ = start_ = p; }
    void moveTo(Vec2 p) { previous_ = location_, location_ = p; }

private:
    int id_ = 0;
    Vec2 location_, previous_, start_;
};

class Event {
public:
    explicit Event(Node* target) : target_(target) {}
    // The node the listener is attached to (nullptr for a listener without one).
    Node* getCurrentTarget() const { return target_; }

private:
    Node* target_;
};

enum class KeyCode { Back, Menu };

class EventListener : public Ref {
public:
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    // The node it is attached to, while registered.
    Node* getTarget() const { return target_; }
    bool isRegistered() const { return registered_; }

private:
    friend class EventDispatcher;
    bool enabled_ = true;
    bool registered_ = false;
    Node* target_ = nullptr;
};

class TouchListener : public EventListener {
public:
    static TouchListener* create();
    bool init() { return true; }
    // A new listener with the same handlers and flags, not registered.
    TouchListener* clone() const;

    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool isSwallowTouches() const { return swallow_; }
    // Claims and swallows every touch; onTouchBegan, when set, is still called.
    void setModal(bool modal) { modal_ = modal; }
    bool isModal() const { return modal_; }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

private:
    bool swallow_ = false;
    bool modal_ = false;
};

class KeyListener : public EventListener {
public:
    static KeyListener* create();
    bool init() { return true; }
    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;
};

class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // Attaches `listener` to `node` (scene-graph priority) and keeps a
    // reference. A listener already registered is refused with a log line.
    // A listener without a node (nullptr) hears events after every node's.
    void addListener(EventListener* listener, Node* node);
    // Harmless for a listener that is not (or no longer) registered.
    void removeListener(EventListener* listener);
    void removeListenersForTarget(Node* node);
    void removeAllListeners();
    bool hasListener(const EventListener* listener) const;

    // The global input switch: off drops every touch and key until on again.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    // Delivery (the Director calls these with design points).
    void touchBegan(int id, Vec2 location);
    void touchMoved(int id, Vec2 location);
    void touchEnded(int id, Vec2 location);
    void touchCancelled(int id, Vec2 location);
    void keyPressed(KeyCode key);
    void keyReleased(KeyCode key);

    // Registered, enabled listeners of the running scene in delivery order
    // (topmost first), then those without a node.
    std::vector<RefPtr<EventListener>> orderedListeners() const;

private:
    // The listeners that claimed a touch in progress.
    struct Claim {
        Touch touch;
        std::vector<RefPtr<TouchListener>> owners;
    };
    enum class Phase { Moved, Ended, Cancelled };
    void touchPhase(int id, Vec2 location, Phase phase);
    void deliverKey(KeyCode key, bool released);

    std::vector<RefPtr<EventListener>> listeners_;
    std::list<Claim> claims_;  // a list: handlers hold Touch pointers
    bool enabled_ = true;
};

}  // namespace eng

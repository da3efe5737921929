#include "engine/WidgetTouch.h"

namespace eng {

bool isShownInTree(const Node* node) {
    for (const Node* n = node; n; n = n->getParent())
        if (!n->isVisible())
            return false;
    return true;
}

WidgetTouch::~WidgetTouch() {
    if (!listener_)
        return;
    listener_->onTouchBegan = nullptr;
    listener_->onTouchMoved = nullptr;
    listener_->onTouchEnded = nullptr;
    listener_->onTouchCancelled = nullptr;
}

void WidgetTouch::setup(std::function<bool(Touch*)> began, std::function<void(Touch*)> moved,
                        std::function<void(Touch*)> ended, std::function<void(Touch*)> cancelled) {
    listener_ = TouchListener::create();
    listener_->setSwallowTouches(true);
    // The director has already ended the editing of a text box touched outside.
    listener_->onTouchBegan = [began = std::move(began)](Touch* t, Event*) {
        return began && began(t);
    };
    auto wrap = [](std::function<void(Touch*)> f) -> std::function<void(Touch*, Event*)> {
        if (!f)
            return nullptr;
        return [f = std::move(f)](Touch* t, Event*) { f(t); };
    };
    listener_->onTouchMoved = wrap(std::move(moved));
    listener_->onTouchEnded = wrap(std::move(ended));
    listener_->onTouchCancelled = wrap(std::move(cancelled));
}

void WidgetTouch::attach(Node* widget) {
    if (listener_ && !listener_->isRegistered())
        widget->eventDispatcher().addListener(listener_.get(), widget);
}

void WidgetTouch::detach(Node* widget) {
    if (listener_)
        widget->eventDispatcher().removeListener(listener_.get());
}

}  // namespace eng

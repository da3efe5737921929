#include "engine/Menu.h"

#include "engine/MenuItem.h"
#include "engine/Touch.h"
#include "engine/WidgetTouch.h"

namespace eng {

Menu* Menu::create() {
    return createObject<Menu>();
}

Menu* Menu::create(std::initializer_list<MenuItem*> items) {
    return createObject<Menu>(items);
}

bool Menu::init() {
    if (!Node::init())
        return false;
    touch_.setup([this](Touch* t) { return touchBegan(t); }, [this](Touch* t) { touchMoved(t); },
                 [this](Touch* t) { touchEnded(t); }, [this](Touch*) { touchCancelled(); });
    return true;
}

bool Menu::init(std::initializer_list<MenuItem*> items) {
    if (!init())
        return false;
    for (MenuItem* item : items)
        if (item)
            addChild(item);
    return true;
}

Menu::~Menu() = default;

void Menu::onEnter() {
    Node::onEnter();
    touch_.attach(this);
}

void Menu::onExit() {
    touch_.detach(this);
    touchCancelled();
    Node::onExit();
}

MenuItem* Menu::itemAt(Vec2 world) const {
    Vec2 local = convertToNodeSpace(world);
    const auto& children = getChildren();
    // Topmost first: the last drawn child covers the others.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item && item->isVisible() && item->isEnabled() && item->rect().contains(local))
            return item;
    }
    return nullptr;
}

bool Menu::touchBegan(Touch* touch) {
    if (!enabled_ || pressed_ || !isShownInTree(this))
        return false;
    MenuItem* item = itemAt(touch->getLocation());
    if (!item)
        return false;
    pressed_ = item;
    item->selected();
    return true;
}

void Menu::touchMoved(Touch* touch) {
    if (!pressed_)
        return;
    bool over = itemAt(touch->getLocation()) == pressed_.get();
    if (over && !pressed_->isSelected())
        pressed_->selected();
    else if (!over && pressed_->isSelected())
        pressed_->unselected();
}

void Menu::touchEnded(Touch* touch) {
    if (!pressed_)
        return;
    // The handler may remove this menu and drop the last reference to it.
    RefPtr<Menu> keep(this);
    RefPtr<MenuItem> item = std::move(pressed_);
    pressed_ = nullptr;
    item->unselected();
    bool stillHere = item->getParent() == this && isRunning();
    if (stillHere && enabled_ && isShownInTree(this) && itemAt(touch->getLocation()) == item.get())
        item->activate();
}

void Menu::touchCancelled() {
    if (!pressed_)
        return;
    RefPtr<MenuItem> item = std::move(pressed_);
    pressed_ = nullptr;
    item->unselected();
}

}  // namespace eng

#pragma once
// A node that holds MenuItems and turns touches into their handlers.
//
//   auto* menu = eng::Menu::create({ok, cancel});
//   menu->setPosition(0, 0);      // items are placed in the menu's space
//   box->addChild(menu, 2);
//
// A touch that begins on an enabled, visible item claims and swallows it; the
// item shows its pressed look while the finger is on it, and its handler runs
// when the touch ends on it. A handler may remove the menu or the item. A
// disabled menu claims no touches. The menu sits at the origin of its parent
// unless placed. Main thread only.
#include <initializer_list>

#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/WidgetTouch.h"

namespace eng {

class MenuItem;

class Menu : public Node {
public:
    static Menu* create();
    static Menu* create(std::initializer_list<MenuItem*> items);
    bool init() override;
    bool init(std::initializer_list<MenuItem*> items);
    ~Menu() override;

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    void onEnter() override;
    void onExit() override;

    // The item that a touch at `world` would press, or nullptr.
    MenuItem* itemAt(Vec2 world) const;

private:
    bool touchBegan(Touch* touch);
    void touchMoved(Touch* touch);
    void touchEnded(Touch* touch);
    void touchCancelled();

    WidgetTouch touch_;
    RefPtr<MenuItem> pressed_;
    bool enabled_ = true;
};

}  // namespace eng

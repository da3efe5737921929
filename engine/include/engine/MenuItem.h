#pragma once
// Buttons for a Menu: picture buttons and toggles.
//
//   auto* ok = eng::MenuItemImage::create("common/sureItem.png", "common/sureItem-1.png",
//                                         [this](eng::MenuItem*) { confirm(); });
//   auto* sound = eng::MenuItemToggle::create(
//       [this](eng::MenuItem*) { soundSwitched(); },
//       {eng::MenuItemImage::create("on.png", "on.png"),
//        eng::MenuItemImage::create("off.png", "off.png")});
//   sound->setSelectedIndex(1);   // from code: the handler is not called
//
// A touch on an item (through its Menu) calls its handler; a disabled item
// ignores touches and shows its disabled picture. Main thread only.
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/Node.h"

namespace eng {

class MenuItem;
using MenuCallback = std::function<void(MenuItem* sender)>;

class MenuItem : public Node {
public:
    MenuItem();
    static MenuItem* create(MenuCallback callback = {});
    bool init() override { return init(MenuCallback{}); }
    bool init(MenuCallback callback);

    void setCallback(MenuCallback callback) { callback_ = std::move(callback); }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    // The pressed look while a touch holds the item.
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    bool isSelected() const { return selected_; }

    // What a completed touch does: calls the handler when enabled.
    virtual void activate();

    // The item's area in its parent's space (what a touch must hit).
    Rect rect() const { return getBoundingBox(); }

private:
    MenuCallback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

// A button of up to three nodes shown one at a time: normal, selected (while
// pressed) and disabled. A missing selected or disabled node shows the normal one.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, MenuCallback callback = {});
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled,
                                  MenuCallback callback = {});
    using MenuItem::init;
    bool init(Node* normal, Node* selected, Node* disabled, MenuCallback callback);

    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return normal_; }
    Node* getSelectedImage() const { return selected_; }
    Node* getDisabledImage() const { return disabled_; }

    void setEnabled(bool enabled) override;
    void selected() override;
    void unselected() override;

private:
    void replaceImage(Node*& slot, Node* image);
    void updateLook();

    Node* normal_ = nullptr;
    Node* selected_ = nullptr;
    Node* disabled_ = nullptr;
};

// A MenuItemSprite of pictures loaded by path ("" for none).
class MenuItemImage : public MenuItemSprite {
public:
    static MenuItemImage* create(const std::string& normal, const std::string& selected,
                                 MenuCallback callback = {});
    static MenuItemImage* create(const std::string& normal, const std::string& selected,
                                 const std::string& disabled, MenuCallback callback = {});
    using MenuItemSprite::init;
    bool init(const std::string& normal, const std::string& selected, const std::string& disabled,
              MenuCallback callback);
};

// Several items, one shown at a time. A touch advances to the next item and
// then calls the handler; setSelectedIndex from code changes the shown item
// silently (screens mirror a state with it).
class MenuItemToggle : public MenuItem {
public:
    static MenuItemToggle* create(MenuCallback callback, std::initializer_list<MenuItem*> items);
    using MenuItem::init;
    bool init(MenuCallback callback, std::initializer_list<MenuItem*> items);
    ~MenuItemToggle() override;

    void addSubItem(MenuItem* item);
    const std::vector<MenuItem*>& getSubItems() const { return items_; }
    // An index outside the items is ignored with a log line.
    void setSelectedIndex(unsigned index);
    unsigned getSelectedIndex() const { return index_; }
    MenuItem* getSelectedItem() const;

    void setEnabled(bool enabled) override;
    void selected() override;
    void unselected() override;
    void activate() override;

private:
    void show(unsigned index);

    std::vector<MenuItem*> items_;  // each retained
    unsigned index_ = 0;
};

}  // namespace eng

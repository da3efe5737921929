/*
 * Builds clickable menu entries in layers: a base item with enabled and selected flags and a
 * callback, an item that switches between up to three child pictures, one that loads those
 * pictures from paths, and one that cycles through other items. State changes go to the base
 * setter first and are then passed on to what is shown, so the look follows the stored flags.
 * Pictures and the current sub-item are ordinary child nodes, so drawing and removal go through
 * the node tree.
 */
#include "engine/MenuItem.h"

#include "engine/Log.h"
#include "engine/Sprite.h"

namespace eng {

MenuItem::MenuItem() {
    setAnchorPoint({0.5f, 0.5f});
}

MenuItem* MenuItem::create(MenuCallback callback) {
    return createObject<MenuItem>(std::move(callback));
}

// An empty callback is accepted; activate then returns without doing anything.
bool MenuItem::init(MenuCallback callback) {
    callback_ = std::move(callback);
    return Node::init();
}

void MenuItem::activate() {
    if (!enabled_ || !callback_)
        return;
    // The handler may remove this item or replace its handler.
    RefPtr<MenuItem> keep(this);
    MenuCallback callback = callback_;
    callback(this);
}

// ---- MenuItemSprite

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, MenuCallback callback) {
    return create(normal, selected, nullptr, std::move(callback));
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled,
                                       MenuCallback callback) {
    return createObject<MenuItemSprite>(normal, selected, disabled, std::move(callback));
}

// The normal picture goes in first: it gives the item its content size, and updateLook falls back
// on it when another slot is empty.
bool MenuItemSprite::init(Node* normal, Node* selected, Node* disabled, MenuCallback callback) {
    if (!MenuItem::init(std::move(callback)))
        return false;
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

// `slot` refers to one of the three picture members. The old picture leaves before the new one is
// checked, so a refused picture leaves the slot null. Passing one node as both normal and selected
// ends this way: the second call finds a parent, logs, and the normal picture stands in.
void MenuItemSprite::replaceImage(Node*& slot, Node* image) {
    if (slot == image)
        return;
    if (slot)
        removeChild(slot);
    slot = nullptr;
    if (image) {
        if (image->getParent()) {
            logPrint(LogLevel::Error, "engine", "menu item: picture already has a parent");
        } else {
            image->setAnchorPoint({0, 0});
            image->setPosition(0, 0);
            addChild(image);
            slot = image;
        }
    }
    updateLook();
}

void MenuItemSprite::setNormalImage(Node* image) {
    replaceImage(normal_, image);
    // A null picture leaves the last content size in place, so the item keeps its area.
    if (normal_)
        setContentSize(normal_->getContentSize());
}

void MenuItemSprite::setSelectedImage(Node* image) {
    replaceImage(selected_, image);
}
void MenuItemSprite::setDisabledImage(Node* image) {
    replaceImage(disabled_, image);
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateLook();
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateLook();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateLook();
}

// Disabled wins over selected. A disabled, selected item without a disabled picture shows the
// normal one, because the second branch needs an enabled item.
void MenuItemSprite::updateLook() {
    Node* shown = normal_;
    if (!isEnabled() && disabled_)
        shown = disabled_;
    else if (isEnabled() && isSelected() && selected_)
        shown = selected_;
    for (Node* image : {normal_, selected_, disabled_})
        if (image)
            image->setVisible(image == shown);
}

// ---- MenuItemImage

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     MenuCallback callback) {
    return create(normal, selected, "", std::move(callback));
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     const std::string& disabled, MenuCallback callback) {
    return createObject<MenuItemImage>(normal, selected, disabled, std::move(callback));
}

bool MenuItemImage::init(const std::string& normal, const std::string& selected,
                         const std::string& disabled, MenuCallback callback) {
    // An empty path becomes a null picture, so that slot stays empty.
    auto picture = [](const std::string& path) -> Node* {
        return path.empty() ? nullptr : Sprite::create(path);
    };
    return MenuItemSprite::init(picture(normal), picture(selected), picture(disabled),
                                std::move(callback));
}

// ---- MenuItemToggle

MenuItemToggle* MenuItemToggle::create(MenuCallback callback,
                                       std::initializer_list<MenuItem*> items) {
    return createObject<MenuItemToggle>(std::move(callback), items);
}

bool MenuItemToggle::init(MenuCallback callback, std::initializer_list<MenuItem*> items) {
    if (!MenuItem::init(std::move(callback)))
        return false;
    for (MenuItem* item : items)
        addSubItem(item);
    return true;
}

// Gives back the references taken in addSubItem. The shown item has a second one as a child, which
// the Node destructor releases afterwards.
MenuItemToggle::~MenuItemToggle() {
    for (MenuItem* item : items_)
        item->release();
}

void MenuItemToggle::addSubItem(MenuItem* item) {
    if (!item)
        return;
    // Hidden items are not children, so the list needs its own reference to keep them alive.
    item->retain();
    items_.push_back(item);
    if (items_.size() == 1)
        show(0);
}

void MenuItemToggle::setSelectedIndex(unsigned index) {
    if (index >= items_.size()) {
        logPrint(LogLevel::Error, "engine", "menu toggle: index %u of %zu items", index,
                 items_.size());
        return;
    }
    // The parent check brings back an item that is current by index but was taken out of the tree.
    if (index != index_ || !items_[index]->getParent())
        show(index);
}

// `index` must be below items_.size(). The flags are copied to the incoming item because selected
// and unselected reach just the current one.
void MenuItemToggle::show(unsigned index) {
    // Removed without cleanup, so the outgoing item keeps its actions and timers for its next
    // turn.
    if (index_ < items_.size() && items_[index_]->getParent() == this)
        removeChild(items_[index_], false);
    index_ = index;
    MenuItem* item = items_[index];
    setContentSize(item->getContentSize());
    item->setAnchorPoint({0.5f, 0.5f});
    item->setPosition(getContentSize().width / 2, getContentSize().height / 2);
    item->setEnabled(isEnabled());
    if (isSelected())
        item->selected();
    else
        item->unselected();
    addChild(item);
}

MenuItem* MenuItemToggle::getSelectedItem() const {
    return index_ < items_.size() ? items_[index_] : nullptr;
}

void MenuItemToggle::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    for (MenuItem* item : items_)
        item->setEnabled(enabled);
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    if (MenuItem* item = getSelectedItem())
        item->selected();
}

void MenuItemToggle::unselected() {
    MenuItem::unselected();
    if (MenuItem* item = getSelectedItem())
        item->unselected();
}

// Steps before the callback runs, so a handler that asks for the selected item gets the new one.
// With three items, index 2 goes to (2 + 1) % 3 = 0. While disabled, neither the step nor the
// callback happens.
void MenuItemToggle::activate() {
    if (isEnabled() && !items_.empty())
        setSelectedIndex(static_cast<unsigned>((index_ + 1) % items_.size()));
    MenuItem::activate();
}

}  // namespace eng

#pragma once
// Small builders the lobby hall and its bottom bar share: a picture placed on
// a parent, a picture button, and the one-button prompt box.
#include <functional>
#include <string>

#include "ShellText.h"
#include "VisibleRect.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"

namespace lobby {

inline eng::Sprite* addPicture(eng::Node* parent, const char* file, eng::Vec2 at, int z,
                               eng::Vec2 anchor = {0.5f, 0.5f}) {
    auto* s = eng::Sprite::create(file);
    s->setAnchorPoint(anchor);
    s->setPosition(at);
    parent->addChild(s, z);
    return s;
}

inline eng::MenuItemImage* button(const char* normal, const char* selected, eng::Vec2 at,
                                  std::function<void()> handler) {
    auto* item =
        eng::MenuItemImage::create(normal, selected, [handler](eng::MenuItem*) { handler(); });
    item->setPosition(at);
    return item;
}

// The "Disconect" prompt at the visible centre: the text 20 points above the
// middle, the confirm button `buttonDy` points from it; the confirm handler
// gets the prompt.
inline eng::Sprite* disconnectPrompt(eng::Node* parent, int z, int tag, float buttonDy,
                                     std::function<void(eng::Node*)> onConfirm) {
    auto* box = eng::Sprite::create("loginPage/dialogBox.png");
    box->setPosition(VisibleRect::center());
    parent->addChild(box, z, tag);
    const eng::Size s = box->getContentSize();
    auto* text =
        eng::Label::create(shell::stringsText("Disconect"), "", 10, {}, eng::HAlign::Center);
    text->setPosition(s.width / 2, s.height / 2 + 20);
    box->addChild(text);
    auto* menu = eng::Menu::create(
        {button("common/sureItem.png", "common/sureItem-1.png",
                {s.width / 2, s.height / 2 + buttonDy}, [box, onConfirm] { onConfirm(box); })});
    menu->setPosition(0, 0);
    box->addChild(menu, 10);
    shell::swallowTouches(box);
    return box;
}

}  // namespace lobby

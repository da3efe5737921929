/*
 * Builds a screen from a table in one pass: each row becomes an engine node, is placed by point(),
 * joins its parent and is stored in nodes_ under its key. Parents, places and sizes are looked up
 * in that same map, so a row can refer only to rows built before it. Scenes later fetch their
 * nodes from the map by key.
 */
#include "Betting/SceneLayout.h"

#include "ShellText.h"
#include "VisibleRect.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"

namespace betting {

eng::Node* SceneLayout::node(const std::string& key) const {
    const auto it = nodes_.find(key);
    return it == nodes_.end() ? nullptr : it->second;
}

// Null for an unknown key, and also for a row that is not a label, since as() uses dynamic_cast.
eng::Label* SceneLayout::label(const std::string& key) const {
    return as<eng::Label>(key);
}

// Adds three parts: the reference point, the offset, then the size factors. With "board" at (240,
// 160) and 400 wide, {Item, "board", -89, 22, "board", 0.25, 0} gives x = 240 - 89 + 100 = 251 and
// y = 160 + 22 = 182. An unknown item leaves the reference at (0, 0), and an unknown sizeOf adds
// nothing; neither is logged.
eng::Vec2 SceneLayout::point(const LayoutPlace& place) const {
    eng::Vec2 p;
    switch (place.ref) {
        case LayoutRef::Center:
            p = VisibleRect::center();
            break;
        case LayoutRef::Left:
            p = VisibleRect::left();
            break;
        case LayoutRef::Right:
            p = VisibleRect::right();
            break;
        case LayoutRef::Top:
            p = VisibleRect::top();
            break;
        case LayoutRef::Bottom:
            p = VisibleRect::bottom();
            break;
        case LayoutRef::LeftTop:
            p = VisibleRect::leftTop();
            break;
        case LayoutRef::RightTop:
            p = VisibleRect::rightTop();
            break;
        case LayoutRef::LeftBottom:
            p = VisibleRect::leftBottom();
            break;
        case LayoutRef::RightBottom:
            p = VisibleRect::rightBottom();
            break;
        case LayoutRef::Origin:
            break;
        case LayoutRef::Item:
            if (const eng::Node* n = node(place.item)) {
                p = n->getPosition();
            }
            break;
    }
    p.x += place.dx;
    p.y += place.dy;
    if (!place.sizeOf.empty()) {
        if (const eng::Node* n = node(place.sizeOf)) {
            const eng::Size s = n->getContentSize();
            p.x += place.kw * s.width;
            p.y += place.kh * s.height;
        }
    }
    return p;
}

void SceneLayout::build(
    eng::Node* scene, const std::vector<LayoutItem>& items,
    const std::function<std::function<void()>(const std::string& key)>& actions) {
    for (const LayoutItem& item : items) {
        eng::Node* parent = item.parent.empty() ? scene : node(item.parent);
        if (parent == nullptr) {
            eng::logPrint(eng::LogLevel::Warn, "SceneLayout", "row %s: no parent %s",
                          item.key.c_str(), item.parent.c_str());
            // The skipped row gets no entry in nodes_, so rows that name it as parent are skipped
            // in turn.
            continue;
        }
        eng::Node* built = nullptr;
        switch (item.kind) {
            case LayoutKind::Picture:
                built = eng::Sprite::create(item.picture);
                break;
            case LayoutKind::Label: {
                std::string text = item.picture;
                // Only a prefix counts: rfind from position 0 cannot match further along.
                // "key:abc" looks up "abc"; without the prefix the label shows `picture` as it
                // stands.
                if (item.pressed.rfind("key:", 0) == 0) {
                    text = shell::stringsText(item.pressed.substr(4));
                }
                auto* l = eng::Label::create(
                    text, "", item.fontSize, {},
                    item.centredText ? eng::HAlign::Center : eng::HAlign::Left, eng::VAlign::Top);
                l->setColor(item.color);
                built = l;
                break;
            }
            case LayoutKind::Button: {
                // The button's callback holds its own copy of the handler, so it depends on
                // neither the table nor `actions` after build returns. A button without a handler
                // does nothing when tapped.
                std::function<void()> handler = actions ? actions(item.key) : nullptr;
                built = eng::MenuItemImage::create(item.picture, item.pressed,
                                                   [handler](eng::MenuItem*) {
                                                       if (handler) {
                                                           handler();
                                                       }
                                                   });
                break;
            }
            case LayoutKind::Menu:
                built = eng::Menu::create();
                break;
        }
        built->setAnchorPoint(item.anchor);
        // The point is set as it is, without conversion between the coordinates of different
        // parents.
        built->setPosition(point(item.place));
        built->setVisible(!item.hidden);
        parent->addChild(built, item.z, item.tag);
        // A row without a key is built but cannot be referred to. A repeated key makes later
        // lookups find the newer node.
        if (!item.key.empty()) {
            nodes_[item.key] = built;
        }
    }
}

}  // namespace betting

#pragma once
// A betting scene's screen as a table: each row a picture, a text label, a
// button or a menu, with its place, z and tag. One builder walks the table,
// so the scenes differ in data rather than code. A place is a point of the
// visible rectangle or of a row built earlier, plus an offset, plus multiples
// of the size of a row built earlier:
//
//   {Kind::Picture, "board", "mirovel/betBg.png", {Ref::Center, "", 40, 34}, 1},
//   {Kind::Picture, "area1", "mirovel/crest40.png", {Ref::Item, "board", -89, 22}, 2, 1},
//   {Kind::Picture, "area2", "mirovel/star30.png",
//    {Ref::Item, "board", -89, 22, "board", 0.25f, 0}, 2, 2},
//
// Buttons go into the menu row named by their `parent`; every other row goes
// into the row named there, or into the scene when it is empty.
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Node.h"

namespace eng {
class Label;
}

namespace betting {

enum class LayoutKind { Picture, Label, Button, Menu };
enum class LayoutRef {
    Center,
    Left,
    Right,
    Top,
    Bottom,
    LeftTop,
    RightTop,
    LeftBottom,
    RightBottom,
    Origin,  // (0, 0) of the parent
    Item,    // the position of the row named `item`
};

struct LayoutPlace {
    LayoutRef ref = LayoutRef::Origin;
    std::string item{};  // for LayoutRef::Item
    float dx = 0;
    float dy = 0;
    std::string sizeOf{};  // the row whose content size the factors multiply
    float kw = 0;
    float kh = 0;
};

struct LayoutItem {
    LayoutKind kind = LayoutKind::Picture;
    std::string key{};      // the row's name for later rows and for the scene
    std::string picture{};  // picture, button's normal picture; label: its text
    LayoutPlace place{};
    int z = 0;
    int tag = eng::kInvalidTag;
    std::string pressed{};  // button: pressed picture; label: "key:" + string-file key
    std::string parent{};   // the row it goes into
    eng::Vec2 anchor{0.5f, 0.5f};
    float fontSize = 8;
    eng::Color3B color{255, 255, 255};
    bool centredText = false;  // centred and aligned to the top
    bool hidden = false;
};

// The built rows by key.
class SceneLayout {
public:
    // `actions` gives the handler of a button by its key.
    void build(eng::Node* scene, const std::vector<LayoutItem>& items,
               const std::function<std::function<void()>(const std::string& key)>& actions);

    eng::Node* node(const std::string& key) const;
    eng::Label* label(const std::string& key) const;
    template <typename T>
    T* as(const std::string& key) const {
        return dynamic_cast<T*>(node(key));
    }
    // The point a place names, with the rows built so far.
    eng::Vec2 point(const LayoutPlace& place) const;

private:
    std::unordered_map<std::string, eng::Node*> nodes_;  // children of the scene tree
};

}  // namespace betting

#pragma once
// A stretchable picture: the corners keep their size, the edges stretch along
// one axis and the centre along both (nine quads).
//
//   auto* bg = eng::Scale9Sprite::create("loginPage/editBoxBackground.png", {6, 6, 6, 6});
//   bg->setContentSize({125, 25});
//   auto* blank = eng::Scale9Sprite::create();   // draws nothing (a text box's background)
//
// Insets are design points of the picture. Without insets the picture is cut
// in thirds. When the node is smaller than its corners, the corners shrink
// alike so that nothing overlaps. A missing picture draws nothing, with one
// log line. Main thread only.
#include <string>

#include "engine/Node.h"
#include "engine/Ref.h"

namespace eng {

class Texture;

struct Insets {
    float left = 0, top = 0, right = 0, bottom = 0;
    constexpr bool operator==(const Insets&) const = default;
};

class Scale9Sprite : public Node {
public:
    Scale9Sprite();
    static Scale9Sprite* create();
    static Scale9Sprite* create(const std::string& file);
    static Scale9Sprite* create(const std::string& file, Insets insets);
    // `rectPoints`: the part of the picture to stretch, in design points.
    static Scale9Sprite* create(const std::string& file, Rect rectPoints, Insets insets);
    bool init() override { return Node::init(); }
    bool init(const std::string& file, const Rect* rectPoints, Insets insets);
    ~Scale9Sprite() override;

    void setInsets(Insets insets) { insets_ = insets; }
    Insets getInsets() const { return insets_; }
    void setInsetLeft(float v) { insets_.left = v; }
    void setInsetTop(float v) { insets_.top = v; }
    void setInsetRight(float v) { insets_.right = v; }
    void setInsetBottom(float v) { insets_.bottom = v; }
    // The size it stretches to (the content size).
    void setPreferredSize(Size size) { setContentSize(size); }
    Size getPreferredSize() const { return getContentSize(); }
    // The picture's own size in design points.
    Size getOriginalSize() const { return rect_.size; }
    Texture* getTexture() const;

    void draw(DrawList& out, const Affine& toWorld, uint8_t opacity) override;

private:
    RefPtr<Texture> texture_;
    Rect rect_;  // design points of the picture, origin top-left
    Insets insets_;
};

}  // namespace eng

#pragma once
// TrueType text (UTF-8, CJK allowed).
//
//   auto* l = eng::Label::create("Gold", "fonts/arial.ttf", 10);
//   auto* box = eng::Label::create(text, "Arial", 10, {150, 25},
//                                  eng::HAlign::Center, eng::VAlign::Top);
//   l->setString("1,000");  l->setColor({255, 223, 99});
//   eng::Size s = l->getContentSize();   // measured by the backend
//
// Without an area the label is one line as large as its text; with an area
// width it wraps there (height: the text's, or the area's when given). The font
// file is the screen's name for it; the backend falls back to a CJK system font.
// Main thread only.
#include <string>

#include "engine/Backend.h"
#include "engine/Node.h"

namespace eng {

class Label : public Node {
public:
    static Label* create();
    static Label* create(const std::string& text, const std::string& fontFile, float fontSize,
                         Size area = {}, HAlign hAlign = HAlign::Left, VAlign vAlign = VAlign::Top);
    bool init() override;

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setFontFile(const std::string& fontFile);
    const std::string& getFontFile() const { return style_.fontFile; }
    void setFontSize(float size);
    float getFontSize() const { return style_.fontSize; }
    // The layout area (0 x 0: none).
    void setDimensions(Size area);
    Size getDimensions() const { return style_.area; }
    void setHorizontalAlignment(HAlign a);
    void setVerticalAlignment(VAlign a);
    HAlign getHorizontalAlignment() const { return style_.hAlign; }
    VAlign getVerticalAlignment() const { return style_.vAlign; }
    const TextStyle& getStyle() const { return style_; }
    // Colour and opacity together.
    void setTextColor(Color4B c);

    // The size of `text` in `style`, by the backend (0 x 0 without one).
    static Size measure(const std::string& text, const TextStyle& style);

    void draw(DrawList& out, const Affine& toWorld, uint8_t opacity) override;

private:
    void relayout();

    std::string text_;
    TextStyle style_;
};

}  // namespace eng

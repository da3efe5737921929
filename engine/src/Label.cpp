#include "engine/Label.h"

#include "engine/Director.h"

namespace eng {

Label* Label::create() {
    return createObject<Label>();
}

Label* Label::create(const std::string& text, const std::string& fontFile, float fontSize,
                     Size area, HAlign hAlign, VAlign vAlign) {
    Label* l = create();
    l->text_ = text;
    l->style_.fontFile = fontFile;
    l->style_.fontSize = fontSize;
    l->style_.area = area;
    l->style_.hAlign = hAlign;
    l->style_.vAlign = vAlign;
    l->relayout();
    return l;
}

bool Label::init() {
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

Size Label::measure(const std::string& text, const TextStyle& style) {
    Backend* b = Director::getInstance()->getBackend();
    return b ? b->measureText(text, style) : Size();
}

void Label::relayout() {
    Size area = style_.area;
    if (area.width > 0 && area.height > 0) {
        setContentSize(area);
        return;
    }
    Size measured = measure(text_, style_);
    if (area.width > 0)
        measured.width = area.width;
    setContentSize(measured);
}

void Label::setString(const std::string& text) {
    if (text == text_)
        return;
    text_ = text;
    relayout();
}

void Label::setFontFile(const std::string& fontFile) {
    style_.fontFile = fontFile;
    relayout();
}

void Label::setFontSize(float size) {
    style_.fontSize = size;
    relayout();
}

void Label::setDimensions(Size area) {
    style_.area = area;
    relayout();
}

void Label::setHorizontalAlignment(HAlign a) {
    style_.hAlign = a;
}
void Label::setVerticalAlignment(VAlign a) {
    style_.vAlign = a;
}

void Label::setTextColor(Color4B c) {
    setColor({c.r, c.g, c.b});
    setOpacity(c.a);
}

void Label::draw(DrawList& out, const Affine& toWorld, uint8_t opacity) {
    if (text_.empty())
        return;
    DrawCommand cmd;
    cmd.kind = DrawKind::Text;
    cmd.node = this;
    cmd.text = text_;
    cmd.style = style_;
    Size s = getContentSize();
    corners(toWorld, {0, 0, s.width, s.height}, cmd.corners);
    Color3B c = getColor();
    cmd.color = {c.r, c.g, c.b, opacity};
    out.push_back(std::move(cmd));
}

}  // namespace eng

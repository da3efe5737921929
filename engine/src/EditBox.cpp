#include "engine/EditBox.h"

#include <algorithm>
#include <string_view>

#include "engine/Director.h"
#include "engine/DrawNode.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Scale9Sprite.h"

namespace eng {

namespace {

constexpr float kPadding = 4;
constexpr const char* kBullet = "\xE2\x97\x8F";  // U+25CF

EditBox* g_focused = nullptr;

// Length of the UTF-8 sequence that starts at s[i], or 0 when it is not a
// well-formed one (stray continuation bytes, overlong forms, surrogates).
size_t sequenceLength(const std::string& s, size_t i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b = byte(i);
    size_t n;
    unsigned cp;
    if (b < 0x80)
        return 1;
    if (b >= 0xC2 && b <= 0xDF)
        n = 2, cp = b & 0x1F;
    else if (b >= 0xE0 && b <= 0xEF)
        n = 3, cp = b & 0x0F;
    else if (b >= 0xF0 && b <= 0xF4)
        n = 4, cp = b & 0x07;
    else
        return 0;
    if (i + n > s.size())
        return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

size_t characterCount(const std::string& s) {
    return static_cast<size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

bool allowed(EditBox::InputMode mode, const std::string& ch) {
    unsigned char c = static_cast<unsigned char>(ch[0]);
    if (ch.size() == 1 && (c < 0x20 || c == 0x7F))
        return false;  // control characters never belong in a one-line box
    auto digit = [&] { return ch.size() == 1 && c >= '0' && c <= '9'; };
    switch (mode) {
        case EditBox::InputMode::Numeric:
            return digit();
        case EditBox::InputMode::Decimal:
            return digit() || ch == ".";
        case EditBox::InputMode::PhoneNumber:
            return digit() || (ch.size() == 1 &&
                               std::string_view("+-*# ").find(char(c)) != std::string_view::npos);
        default:
            return true;
    }
}

}  // namespace

EditBox::EditBox() {
    setAnchorPoint({0.5f, 0.5f});
}

EditBox* EditBox::create(Size size, Scale9Sprite* background) {
    return createObject<EditBox>(size, background);
}

bool EditBox::init(Size size, Scale9Sprite* background) {
    if (!Node::init())
        return false;
    background_ = background;
    if (background_)
        addChild(background_, 0);
    // The text scrolls inside the box and never draws past it.
    clip_ = Node::create();
    clip_->setClippingToBounds(true);
    addChild(clip_, 1);
    label_ = Label::create("", "Arial", 12);
    placeholderLabel_ = Label::create("", "Arial", 12);
    for (Label* l : {label_, placeholderLabel_}) {
        l->setAnchorPoint({0, 0.5f});
        clip_->addChild(l);
    }
    caret_ = DrawNode::create();
    caret_->setVisible(false);
    clip_->addChild(caret_);
    touch_.setup(
        [this](Touch* t) { return enabled_ && isShownInTree(this) && contains(t->getLocation()); },
        nullptr,
        [this](Touch* t) {
            if (enabled_ && isRunning() && contains(t->getLocation()))
                beginEditing();
        },
        nullptr);
    setContentSize(size);
    return true;
}

EditBox::~EditBox() {
    if (g_focused == this)
        g_focused = nullptr;
}

void EditBox::setContentSize(Size size) {
    Node::setContentSize(size);
    if (!clip_)
        return;
    if (background_) {
        background_->setAnchorPoint({0.5f, 0.5f});
        background_->setPosition(size.width / 2, size.height / 2);
        background_->setContentSize(size);
    }
    clip_->setContentSize(size);
    refresh();
}

void EditBox::setText(const std::string& text) {
    text_ = text;
    if (!isEditing())
        typed_ = text;
    refresh();
}

void EditBox::setFont(const std::string& fontFile, float size) {
    setFontName(fontFile);
    setFontSize(size);
}

void EditBox::setFontName(const std::string& fontFile) {
    label_->setFontFile(fontFile);
    refresh();
}

void EditBox::setFontSize(float size) {
    label_->setFontSize(size);
    refresh();
}

void EditBox::setFontColor(Color3B color) {
    setFontColor(Color4B{color.r, color.g, color.b, 255});
}

void EditBox::setFontColor(Color4B color) {
    fontColor_ = color;
    label_->setTextColor(color);
}

void EditBox::setPlaceHolder(const std::string& text) {
    placeholder_ = text;
    placeholderLabel_->setString(text);
    refresh();
}

void EditBox::setPlaceholderFont(const std::string& fontFile, float size) {
    placeholderLabel_->setFontFile(fontFile);
    setPlaceholderFontSize(size);
}

void EditBox::setPlaceholderFontSize(float size) {
    placeholderLabel_->setFontSize(size);
    refresh();
}

void EditBox::setPlaceholderFontColor(Color3B color) {
    setPlaceholderFontColor(Color4B{color.r, color.g, color.b, 255});
}

void EditBox::setPlaceholderFontColor(Color4B color) {
    placeholderLabel_->setTextColor(color);
}

void EditBox::setInputFlag(InputFlag flag) {
    inputFlag_ = flag;
    refresh();
}

void EditBox::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled)
        endEditing();
}

// ---- editing

EditBox* EditBox::getFocused() {
    return g_focused;
}
bool EditBox::isEditing() const {
    return g_focused == this;
}

void EditBox::beginEditing() {
    if (isEditing() || !enabled_)
        return;
    if (g_focused)
        g_focused->endEditing();
    // A delegate may remove the box from any of its notifications.
    RefPtr<EditBox> keep(this);
    g_focused = this;
    composition_.clear();
    Director* d = Director::getInstance();
    d->setTextInputHandler([](const InputEvent& e) { deliverTextEvent(e); });
    if (Backend* b = d->getBackend())
        b->setTextInputActive(true);
    if (delegate_)
        delegate_->editBoxEditingDidBegin(this);
    if (!isEditing())
        return;
    // The entry starts from what the box shows once the delegate has had its say.
    typed_ = text_;
    refresh();
}

void EditBox::endEditing() {
    if (!isEditing())
        return;
    RefPtr<EditBox> keep(this);
    g_focused = nullptr;
    composition_.clear();
    if (Backend* b = Director::getInstance()->getBackend())
        b->setTextInputActive(false);
    refresh();
    if (delegate_)
        delegate_->editBoxEditingDidEnd(this);
}

void EditBox::onEnter() {
    Node::onEnter();
    touch_.attach(this);
}

void EditBox::onExit() {
    touch_.detach(this);
    // Leaving the scene drops the keyboard quietly: the delegate may be
    // leaving with it.
    if (isEditing()) {
        g_focused = nullptr;
        composition_.clear();
        if (Backend* b = Director::getInstance()->getBackend())
            b->setTextInputActive(false);
        refresh();
    }
    Node::onExit();
}

bool EditBox::deliverTextEvent(const InputEvent& event) {
    EditBox* box = g_focused;
    // Text is input too: while all input is off it goes nowhere.
    if (!box || !Director::getInstance()->getEventDispatcher().isEnabled())
        return false;
    switch (event.type) {
        case InputEvent::Type::TextInput:
            box->insert(event.text);
            return true;
        case InputEvent::Type::TextEditing:
            box->compose(event.text);
            return true;
        case InputEvent::Type::TextBackspace:
            box->backspace();
            return true;
        case InputEvent::Type::TextReturn:
            box->returnKey();
            return true;
        default:
            return false;
    }
}

void EditBox::touchBeganAt(Vec2 world) {
    if (g_focused && !g_focused->contains(world))
        g_focused->endEditing();
}

void EditBox::insert(const std::string& text) {
    composition_.clear();
    size_t room = maxLength_ > 0 ? size_t(maxLength_) : SIZE_MAX;
    size_t count = characterCount(typed_);
    std::string added;
    bool dropped = false;
    for (size_t i = 0; i < text.size() && count < room;) {
        size_t n = sequenceLength(text, i);
        if (n == 0) {
            dropped = true;
            ++i;
            continue;
        }
        std::string ch = text.substr(i, n);
        i += n;
        if (allowed(inputMode_, ch)) {
            added += ch;
            ++count;
        }
    }
    if (dropped)
        logPrint(LogLevel::Warn, "engine", "text box: malformed UTF-8 in typed text dropped");
    if (added.empty()) {
        refresh();
        return;
    }
    typed_ += added;
    text_ = typed_;
    refresh();
    RefPtr<EditBox> keep(this);
    if (delegate_)
        delegate_->editBoxTextChanged(this, typed_);
}

void EditBox::backspace() {
    if (!composition_.empty() || typed_.empty())
        return;  // the IME edits its own composition
    size_t end = typed_.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(typed_[end]) & 0xC0) == 0x80)
        --end;
    typed_.erase(end);
    text_ = typed_;
    refresh();
    RefPtr<EditBox> keep(this);
    if (delegate_)
        delegate_->editBoxTextChanged(this, typed_);
}

void EditBox::compose(const std::string& text) {
    // A password is never shown, not even while it is being composed.
    composition_ = inputFlag_ == InputFlag::Password ? std::string() : text;
    refresh();
}

void EditBox::returnKey() {
    RefPtr<EditBox> keep(this);
    endEditing();
    if (delegate_)
        delegate_->editBoxReturn(this);
}

// ---- looks

bool EditBox::contains(Vec2 world) const {
    Size s = getContentSize();
    return Rect(0, 0, s.width, s.height).contains(convertToNodeSpace(world));
}

const std::string& EditBox::shownBase() const {
    // The box is the editor, as the phone's entry dialog is: while it is
    // edited it shows the whole text as typed, and the delegate's form of it
    // (fitted, cut, a money text) only once the editing ends.
    return isEditing() ? typed_ : text_;
}

std::string EditBox::shownText() const {
    const std::string& base = shownBase();
    if (base.empty() && composition_.empty())
        return placeholder_;
    std::string shown;
    if (inputFlag_ == InputFlag::Password)
        for (size_t i = characterCount(base); i > 0; --i)
            shown += kBullet;
    else
        shown = base;
    return shown + composition_;
}

void EditBox::refresh() {
    if (!label_)
        return;
    Size size = getContentSize();
    bool empty = shownBase().empty() && composition_.empty();
    label_->setString(empty ? std::string() : shownText());
    label_->setVisible(!empty);
    placeholderLabel_->setVisible(empty);
    placeholderLabel_->setPosition(kPadding, size.height / 2);
    // While editing, a text wider than the box scrolls so that its end, where
    // the caret is, shows.
    float room = size.width - 2 * kPadding;
    float width = label_->getContentSize().width;
    float x = kPadding;
    if (isEditing() && width > room)
        x -= width - room;
    label_->setPosition(x, size.height / 2);
    caret_->clear();
    caret_->setVisible(isEditing());
    if (isEditing()) {
        float cx = empty ? kPadding : x + width + 1;
        float h = label_->getFontSize();
        caret_->drawLine({cx, size.height / 2 - h / 2}, {cx, size.height / 2 + h / 2}, fontColor_,
                         1);
    }
}

}  // namespace eng

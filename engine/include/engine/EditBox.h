#pragma once
// A one-line text input box.
//
//   auto* box = eng::EditBox::create({125, 25}, eng::Scale9Sprite::create());
//   box->setFont("Arial", 9);
//   box->setPlaceHolder(placeholderText);
//   box->setPlaceholderFontColor({78, 98, 124});
//   box->setMaxLength(16);
//   box->setInputFlag(eng::EditBox::InputFlag::Password);
//   box->setReturnType(eng::EditBox::ReturnType::Done);
//   box->setDelegate(this);
//
// A touch on the box gives it the keyboard (the backend's text input); typed
// text, the IME's composition, backspace and return arrive through the
// Director's text-input handler. Return, another box taking the keyboard, or
// the box leaving the scene ends the editing. The delegate hears begin, each
// change of the typed text, end and return; setText from code notifies no one.
// The typed text and the box's text are kept apart: a delegate may set a
// formatted or fitted form with setText while the player types on (money
// amounts, long texts); while the box is edited it shows the whole typed text,
// scrolled to the caret, and that form once the editing ends. The maximum
// length counts UTF-8 characters. The delegate must outlive the box or unset
// itself. Main thread only.
#include <string>

#include "engine/Backend.h"
#include "engine/Node.h"
#include "engine/WidgetTouch.h"

namespace eng {

class EditBox;
class Label;
class DrawNode;
class Scale9Sprite;

class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox* /*box*/) {}
    virtual void editBoxEditingDidEnd(EditBox* /*box*/) {}
    virtual void editBoxTextChanged(EditBox* /*box*/, const std::string& /*text*/) {}
    virtual void editBoxReturn(EditBox* /*box*/) {}
};

class EditBox : public Node {
public:
    // What the keyboard offers; Numeric, Decimal and PhoneNumber also filter
    // what is typed, since a desktop keyboard has every key.
    enum class InputMode { Any, EmailAddress, Numeric, PhoneNumber, Url, Decimal, SingleLine };
    enum class InputFlag {
        None,
        Password,   // shown as bullets; the text is kept
        Sensitive,  // no prediction or completion
        InitialCapsWord,
        InitialCapsSentence,
        InitialCapsAllCharacters,
    };
    enum class ReturnType { Default, Done, Send, Search, Go };

    EditBox();
    // `background` may be nullptr (nothing drawn behind the text).
    static EditBox* create(Size size, Scale9Sprite* background);
    using Node::init;
    bool init(Size size, Scale9Sprite* background);
    ~EditBox() override;

    // Sets the box's text (and the typed text, when not editing); while the
    // box is edited, it shows once the editing ends. Notifies no one.
    void setText(const std::string& text);
    const std::string& getText() const { return text_; }

    void setFont(const std::string& fontFile, float size);
    void setFontName(const std::string& fontFile);
    void setFontSize(float size);
    void setFontColor(Color3B color);
    void setFontColor(Color4B color);
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return placeholder_; }
    void setPlaceholderFont(const std::string& fontFile, float size);
    void setPlaceholderFontSize(float size);
    void setPlaceholderFontColor(Color3B color);
    void setPlaceholderFontColor(Color4B color);

    // Characters (UTF-8); 0 or less: no limit. Applies to what is typed next.
    void setMaxLength(int characters) { maxLength_ = characters; }
    int getMaxLength() const { return maxLength_; }
    void setInputMode(InputMode mode) { inputMode_ = mode; }
    InputMode getInputMode() const { return inputMode_; }
    void setInputFlag(InputFlag flag);
    InputFlag getInputFlag() const { return inputFlag_; }
    void setReturnType(ReturnType type) { returnType_ = type; }
    ReturnType getReturnType() const { return returnType_; }
    // The heading of the platform's text entry window.
    void setTitle(const std::string& title) { title_ = title; }
    const std::string& getTitle() const { return title_; }
    // Kept for the screens that set it; the platform's entry window read it.
    void setBackFlag(int flag) { backFlag_ = flag; }
    int getBackFlag() const { return backFlag_; }

    void setDelegate(EditBoxDelegate* delegate) { delegate_ = delegate; }
    EditBoxDelegate* getDelegate() const { return delegate_; }
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

    // Editing by code (a touch on the box calls beginEditing).
    void beginEditing();
    void endEditing();
    bool isEditing() const;
    // The box that has the keyboard, or nullptr.
    static EditBox* getFocused();

    // What the box shows now: the typed text while editing, else the box's
    // text (bullets for a password), with the IME composition, or the
    // placeholder; for tests and screenshots.
    std::string shownText() const;
    Label* getTextLabel() const { return label_; }
    Label* getPlaceholderLabel() const { return placeholderLabel_; }
    Scale9Sprite* getBackground() const { return background_; }

    // Text-input events for the focused box; false when no box took it.
    static bool deliverTextEvent(const InputEvent& event);
    // A touch beginning at `world` (design points) outside the focused box
    // ends its editing; for the Director, before the touch listeners hear it.
    static void touchBeganAt(Vec2 world);

    void setContentSize(Size size) override;
    void onExit() override;
    void onEnter() override;

private:
    void insert(const std::string& typed);
    void backspace();
    void compose(const std::string& text);
    void returnKey();
    void refresh();
    const std::string& shownBase() const;
    bool contains(Vec2 world) const;

    Scale9Sprite* background_ = nullptr;
    Node* clip_ = nullptr;
    Label* label_ = nullptr;
    Label* placeholderLabel_ = nullptr;
    DrawNode* caret_ = nullptr;
    WidgetTouch touch_;
    EditBoxDelegate* delegate_ = nullptr;

    std::string text_;         // shown
    std::string typed_;        // what the player typed during this editing
    std::string composition_;  // the IME's text not yet committed
    std::string placeholder_;
    std::string title_;
    int maxLength_ = 0;
    InputMode inputMode_ = InputMode::Any;
    InputFlag inputFlag_ = InputFlag::None;
    ReturnType returnType_ = ReturnType::Default;
    int backFlag_ = 0;
    Color4B fontColor_;
    bool enabled_ = true;
};

}  // namespace eng

// Text input boxes fed by the headless backend's text events.
#include <string>
#include <vector>

#include "WidgetFixture.h"
#include "engine/EditBox.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scale9Sprite.h"
#include "engine/Touch.h"

namespace {

// Records the notifications; `onChanged` lets a test act as a screen would.
class Recorder : public eng::EditBoxDelegate {
public:
    void editBoxEditingDidBegin(eng::EditBox*) override { events.push_back("begin"); }
    void editBoxEditingDidEnd(eng::EditBox*) override { events.push_back("end"); }
    void editBoxTextChanged(eng::EditBox* box, const std::string& text) override {
        // Recorded before the callback runs, so the event is kept in order even when the callback
        // changes or removes the box.
        events.push_back("changed:" + text);
        if (onChanged)
            onChanged(box, text);
    }
    void editBoxReturn(eng::EditBox*) override { events.push_back("return"); }

    std::vector<std::string> events;
    // Empty unless a test sets it; calling an empty std::function would throw, hence the check
    // above.
    std::function<void(eng::EditBox*, const std::string&)> onChanged;
};

using Events = std::vector<std::string>;

// Every test starts with one unfocused, empty box in a running scene and a fresh recorder. Input
// is posted to the backend and takes effect in the next step(), so expectations belong after a
// step.
class EditBoxTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        // The box is centred on (200, 120), the point that focus() taps. Its background is a blank
        // picture, so the text is what the tests look for in the frame.
        box_ = eng::EditBox::create({125, 25}, eng::Scale9Sprite::create());
        box_->setPosition(200, 120);
        box_->setPlaceHolder("type here");
        box_->setDelegate(&recorder_);
        scene_->addChild(box_);
        session_.step();
    }
    void focus() {
        session_.backend.tap({200, 120});
        session_.step();
        // A failed ASSERT returns from this helper only; the test that called it carries on with
        // the failure recorded.
        ASSERT_TRUE(box_->isEditing());
    }
    // The whole string goes in before one step, so it counts as one change: "ab" is heard once,
    // not letter by letter.
    void type(const std::string& text) {
        session_.backend.typeText(text);
        session_.step();
    }

    Recorder recorder_;
    // Held by the scene once added; a test that removes the box must keep its own reference to go
    // on using it.
    eng::EditBox* box_ = nullptr;
};

TEST_F(EditBoxTest, TouchFocusesAndTheDelegateHearsTheWholeEntry) {
    EXPECT_TRUE(session_.backend.drewText("type here"));
    box_->setText("old");  // from code: no one is told
    EXPECT_TRUE(recorder_.events.empty());

    // Focusing keeps the text that is there, and typing appends to it: "old" and "ab" make
    // "oldab".
    focus();
    EXPECT_TRUE(session_.backend.isTextInputActive());
    type("ab");
    session_.backend.pressBackspace();
    session_.backend.pressReturn();
    session_.step();

    // Backspace and return were handled in the same step, yet each is heard in turn, with "end"
    // ahead of "return".
    EXPECT_EQ(recorder_.events,
              (Events{"begin", "changed:oldab", "changed:olda", "end", "return"}));
    EXPECT_EQ(box_->getText(), "olda");
    EXPECT_FALSE(box_->isEditing());
    EXPECT_FALSE(session_.backend.isTextInputActive());
    EXPECT_TRUE(session_.backend.drewText("olda"));
}

TEST_F(EditBoxTest, MaximumLengthCountsCharactersNotBytes) {
    box_->setMaxLength(4);
    focus();
    // The two Chinese characters take three bytes each in UTF-8, so the four characters that fit
    // are eight bytes long. The "12" past the limit is cut and the rest is kept.
    type("密码ab12");
    EXPECT_EQ(box_->getText(), "密码ab");
    type("c");  // full: nothing changes, nothing is told
    session_.backend.pressBackspace();
    session_.step();
    EXPECT_EQ(box_->getText(), "密码a");
    session_.backend.pressBackspace();
    session_.backend.pressBackspace();
    session_.step();
    EXPECT_EQ(box_->getText(), "密");  // a whole character goes, never a byte of one
    // Two backspaces in one step are still heard separately, and the rejected "c" leaves no entry.
    EXPECT_EQ(recorder_.events,
              (Events{"begin", "changed:密码ab", "changed:密码a", "changed:密码", "changed:密"}));
}

TEST_F(EditBoxTest, PasswordShowsBulletsAndKeepsTheText) {
    box_->setInputFlag(eng::EditBox::InputFlag::Password);
    focus();
    type("密码1");
    // Text still being composed is not part of the entry. A password box must not draw it either,
    // or the secret would show while it is typed.
    session_.backend.post({eng::InputEvent::Type::TextEditing, {}, "pin"});
    session_.step();
    EXPECT_EQ(box_->getText(), "密码1");
    // One bullet for each character, not each byte: seven bytes show as three bullets.
    EXPECT_EQ(box_->shownText(), "●●●");
    EXPECT_TRUE(session_.backend.drewText("●●●"));
    EXPECT_FALSE(session_.backend.drewText("密"));
    EXPECT_FALSE(session_.backend.drewText("pin"));
}

TEST_F(EditBoxTest, DelegateMayShowAFormattedTextOnceTheEditingEnds) {
    recorder_.onChanged = [](eng::EditBox* box, const std::string& text) {
        // Setting the text from inside the notification must not raise another one, or this
        // handler would call itself without end.
        box->setText("<" + text + ">");
    };
    focus();
    type("1");
    type("2");
    EXPECT_EQ(box_->getText(), "<12>");
    // The second entry is "12" and not "<1>2": typing goes on from what the user typed, not from
    // the text the handler set.
    EXPECT_EQ(recorder_.events, (Events{"begin", "changed:1", "changed:12"}));
    // The box is the editor: what was typed shows until the editing ends.
    EXPECT_EQ(box_->shownText(), "12");
    EXPECT_TRUE(session_.backend.drewText("12"));
    EXPECT_FALSE(session_.backend.drewText("<12>"));
    session_.backend.pressReturn();
    session_.step();
    EXPECT_EQ(box_->shownText(), "<12>");
    EXPECT_TRUE(session_.backend.drewText("<12>"));
}

TEST_F(EditBoxTest, InputModeAndMalformedTextFilterWhatIsTyped) {
    box_->setInputMode(eng::EditBox::InputMode::Numeric);
    focus();
    type("1a2\xff\n3\xe5\xaf");  // a letter, a stray byte, a newline, a cut character
    EXPECT_EQ(box_->getText(), "123");
    // Nothing is left after filtering, so the delegate hears nothing.
    type("xyz");
    EXPECT_EQ(recorder_.events, (Events{"begin", "changed:123"}));
}

TEST_F(EditBoxTest, TextWhileAllInputIsOffGoesNowhere) {
    focus();
    eng::Director::getInstance()->getEventDispatcher().setEnabled(false);
    // Dropped, not held back: the letter does not turn up once input is on again.
    type("a");
    eng::Director::getInstance()->getEventDispatcher().setEnabled(true);
    type("b");
    EXPECT_EQ(box_->getText(), "b");
}

TEST_F(EditBoxTest, BoxLeavingTheSceneDropsTheKeyboardQuietly) {
    focus();
    recorder_.onChanged = [](eng::EditBox* box, const std::string&) { box->removeFromParent(); };
    // The handler drops the scene's reference while the box is still notifying; this one keeps it
    // alive for the checks that follow.
    auto keep = eng::RefPtr<eng::EditBox>(box_);
    type("a");
    EXPECT_FALSE(box_->isEditing());
    EXPECT_EQ(eng::EditBox::getFocused(), nullptr);
    EXPECT_FALSE(session_.backend.isTextInputActive());
    type("b");  // no focused box: dropped
    // Being removed ends the editing without an "end", unlike a touch elsewhere or the return key.
    EXPECT_EQ(recorder_.events, (Events{"begin", "changed:a"}));
}

TEST_F(EditBoxTest, TouchElsewhereOrAnotherBoxEndsTheEditing) {
    // A box may have no background. At y 60 it lies well clear of the first box, so each tap hits
    // one of them.
    auto* other = eng::EditBox::create({125, 25}, nullptr);
    other->setPosition(200, 60);
    scene_->addChild(other);
    session_.step();
    focus();
    session_.backend.tap({200, 60});
    session_.step();
    EXPECT_TRUE(other->isEditing());
    EXPECT_EQ(recorder_.events, (Events{"begin", "end"}));

    // A tap on a plain listener, not a widget, ends the editing too.
    int plain = 0;
    auto* l = eng::TouchListener::create();
    // Counts the touch and returns true to claim it, so the editing must end even though another
    // listener took the touch.
    l->onTouchBegan = [&](eng::Touch*, eng::Event*) { return ++plain > 0; };
    scene_->eventDispatcher().addListener(l, scene_);
    session_.backend.tap({10, 10});
    session_.step();
    EXPECT_EQ(plain, 1);
    EXPECT_EQ(eng::EditBox::getFocused(), nullptr);
    // Unchanged, because the recorder is the delegate of `box_` only and this time the other box
    // lost the focus.
    EXPECT_EQ(recorder_.events, (Events{"begin", "end"}));
}

TEST_F(EditBoxTest, PressingAButtonEndsTheEditingBeforeTheButtonActs) {
    picture("ok.png", 40, 20);
    auto* ok = eng::MenuItemImage::create(
        "ok.png", "ok.png", [this](eng::MenuItem*) { recorder_.events.push_back("ok"); });
    ok->setPosition(200, 40);
    scene_->addChild(eng::Menu::create({ok}));
    session_.step();
    focus();
    type("7");
    session_.backend.tap({200, 40});
    session_.step();
    // With "end" ahead of "ok", a button's handler already finds the entry finished.
    EXPECT_EQ(recorder_.events, (Events{"begin", "changed:7", "end", "ok"}));
}

}  // namespace

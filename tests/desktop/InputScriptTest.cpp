// Scripted input: the script's grammar, and its steps run against a headless
// scene through the backend's input, as the mouse and keyboard arrive.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/EditBox.h"
#include "engine/HeadlessBackend.h"
#include "engine/InputScript.h"
#include "engine/Log.h"
#include "engine/Touch.h"

// The screens whose class `wait-scene` names (outside the anonymous namespace,
// so that their names are as plain as the client's).
class TestScreen : public eng::Layer {};
// Stays out of the fixture's scene, so a wait for it holds until a test brings in a scene that has
// one.
class OtherScreen : public eng::Layer {};

namespace {

using Kind = eng::InputStep::Kind;

TEST(InputScript, ParsesEachStepAndSkipsCommentsAndBlankLines) {
    auto script = eng::parseInputScript(
        "# sign in\n"
        "\n"
        "wait-scene LoginScene\r\n"
        "wait-scene ModeScene 12.5  # the hall\n"
        "wait-tag 7/1 2\n"
        "  wait 0.25\n"
        "tap 200 -3.5\n"
        "tap-tag 5/2\n"
        "key back\n"
        "type  Zoë#42 3 # the nickname\n"
        "shot out/hall.png\n"
        "quit\n");
    ASSERT_EQ(script.error, "");
    // Twelve lines give ten steps, since the comment and the blank line make none. Asserted,
    // because the indexing below would run past the end of a shorter vector.
    ASSERT_EQ(script.steps.size(), 10u);
    EXPECT_EQ(script.steps[2].kind, Kind::WaitTag);
    EXPECT_EQ(script.steps[2].tags, (std::vector<int>{7, 1}));
    EXPECT_EQ(script.steps[2].seconds, 2);
    script.steps.erase(script.steps.begin() + 2);
    const auto& s = script.steps;
    EXPECT_EQ(s[0].kind, Kind::WaitScene);
    // This line ends in a carriage return and a line feed; neither may stay in the name, or no
    // class would match it.
    EXPECT_EQ(s[0].text, "LoginScene");
    // No seconds are written on this line, so the runner's default limit applies.
    EXPECT_EQ(s[0].seconds, eng::InputScriptRunner::kDefaultSceneWait);
    EXPECT_EQ(s[0].line, 3);
    EXPECT_EQ(s[1].seconds, 12.5);
    // The source is the line without its comment and the blanks before it. The runner's failure
    // messages quote it after the line number.
    EXPECT_EQ(s[1].source, "wait-scene ModeScene 12.5");
    EXPECT_EQ(s[2].kind, Kind::Wait);
    EXPECT_EQ(s[2].seconds, 0.25);
    EXPECT_EQ(s[3].kind, Kind::Tap);
    EXPECT_EQ(s[3].point, eng::Vec2(200, -3.5f));
    EXPECT_EQ(s[4].kind, Kind::TapTag);
    EXPECT_EQ(s[4].tags, (std::vector<int>{5, 2}));
    EXPECT_EQ(s[5].kind, Kind::KeyBack);
    EXPECT_EQ(s[6].kind, Kind::Type);
    // A '#' inside a word is typed; one that begins a word starts the comment.
    EXPECT_EQ(s[6].text, "Zoë#42 3");
    EXPECT_EQ(s[7].kind, Kind::Shot);
    EXPECT_EQ(s[7].text, "out/hall.png");
    EXPECT_EQ(s[8].kind, Kind::Quit);
    EXPECT_EQ(s[8].line, 12);
}

// The bad line stands second, between two good ones. So the number in the message has to be
// counted, and the empty step list shows that the good "wait 1" before it is dropped as well.
TEST(InputScript, ABadLineNamesItsNumberAndKeepsNoSteps) {
    // A wait for a scene or tag needs a limit, and "wait-scene ModeScene 0" is refused, while a
    // plain "wait 0" is a valid step that the failure test below relies on.
    const std::pair<const char*, const char*> cases[] = {
        {"fly 1 2", "line 2: unknown step \"fly\""},
        {"wait", "line 2: \"wait\" takes a number of seconds"},
        {"wait soon", "line 2: bad number of seconds \"soon\""},
        {"wait -1", "line 2: bad number of seconds \"-1\""},
        {"wait inf", "line 2: bad number of seconds \"inf\""},
        {"wait 1s", "line 2: bad number of seconds \"1s\""},
        {"wait-scene", "line 2: \"wait-scene\" takes a scene name"},
        {"wait-scene ModeScene 0", "line 2: bad number of seconds \"0\""},
        {"wait-scene A 1 2", "line 2: \"wait-scene\" takes a scene name"},
        {"tap 10", "line 2: \"tap\" takes two numbers, X and Y"},
        {"tap 10 nan", "line 2: bad point \"10 nan\""},
        {"tap-tag 5//2", "line 2: bad path of tags \"5//2\""},
        {"tap-tag 5/x", "line 2: bad path of tags \"5/x\""},
        {"tap-tag", "line 2: \"tap-tag\" takes a path of tags"},
        {"wait-tag 5/", "line 2: bad path of tags \"5/\""},
        {"wait-tag 5 -2", "line 2: bad number of seconds \"-2\""},
        {"key home", "line 2: unknown key \"home\" (only back)"},
        {"type   # nothing", "line 2: \"type\" takes the text to type"},
        {"shot", "line 2: \"shot\" takes one file name"},
        {"quit now", "line 2: \"quit\" takes nothing"},
    };
    for (const auto& [line, error] : cases) {
        const auto script = eng::parseInputScript(std::string("wait 1\n") + line + "\nquit\n");
        // Compares just as many characters as the expected text has, so a message may go on after
        // it, but one that is shorter or differs earlier fails.
        EXPECT_EQ(script.error.substr(0, std::string(error).size()), error) << line;
        EXPECT_TRUE(script.steps.empty()) << line;
    }
    // A file that cannot be read is told through the same error field as a bad line, but with no
    // line number.
    EXPECT_EQ(eng::loadInputScript("/nonexistent/script.kovi").error,
              "cannot read \"/nonexistent/script.kovi\"");
}

// Runs a parsed script against a small scene. The runner posts input events to the session's
// backend, session_.step() and advance() run the frames that deliver them, and the scene's
// listeners write what arrives into touches_. A test starts a script, moves the session on, then
// compares the record, the current step and the exit status.
class InputScriptRun : public ::testing::Test {
protected:
    void SetUp() override {
        eng::setLogSink(
            [this](eng::LogLevel level, const std::string& tag, const std::string& text) {
                // Errors logged under other tags are left out, so the failure test can count on
                // exactly one entry for each run.
                if (tag == "input" && level == eng::LogLevel::Error) {
                    errors_.push_back(text);
                }
            });
        build();
    }
    // The sink holds a pointer to this fixture, so it has to go before the fixture does, or the
    // next log line would reach a destroyed object.
    void TearDown() override { eng::setLogSink({}); }

    // A screen with a button at the tag path 5/2 and listeners that record
    // the touches and the back key.
    void build() {
        // The failure test calls build() again for each case, after a script has ended the
        // Director. The reset and the two clears keep the last case's end, touches and errors out
        // of the next.
        eng::Director::getInstance()->reset();
        touches_.clear();
        errors_.clear();
        scene_ = eng::Scene::create();
        screen_ = eng::createObject<TestScreen>();
        scene_->addChild(screen_);
        auto* panel = eng::Node::create();
        panel->setPosition(100, 50);
        // The third argument is the tag: 5 here and 2 on the button make the path 5/2 that the
        // scripts use.
        screen_->addChild(panel, 0, 5);
        button_ = eng::Node::create();
        button_->setContentSize({40, 20});
        // Across it is 100 + 30 + 40 / 2 = 150, and in height 50 + 10 + 20 / 2 = 70. A change to
        // these positions or the size changes the point expected from tap-tag 5/2.
        button_->setPosition(30, 10);  // anchor (0, 0): the centre is at (150, 70)
        panel->addChild(button_, 0, 2);
        auto* listener = eng::TouchListener::create();
        listener->onTouchBegan = [this](eng::Touch* t, eng::Event*) {
            touches_.push_back("began " + where(t->getLocation()));
            return true;
        };
        listener->onTouchEnded = [this](eng::Touch* t, eng::Event*) {
            touches_.push_back("ended " + where(t->getLocation()));
        };
        screen_->eventDispatcher().addListener(listener, screen_);
        auto* keys = eng::KeyListener::create();
        keys->onKeyReleased = [this](eng::KeyCode key, eng::Event*) {
            if (key == eng::KeyCode::Back) {
                touches_.push_back("back");
            }
        };
        screen_->eventDispatcher().addListener(keys, screen_);
        eng::Director::getInstance()->runWithScene(scene_);
        session_.step();
    }

    // Rounds by adding a half and cutting off the fraction, so 149.6 reads as 150. The cast cuts
    // towards zero, so this rounds properly only from zero up, where the taps of these tests lie.
    static std::string where(eng::Vec2 p) {
        return std::to_string(static_cast<int>(p.x + 0.5f)) + "," +
               std::to_string(static_cast<int>(p.y + 0.5f));
    }
    // Starts the script in the Director's frames, as the client does.
    std::unique_ptr<eng::InputScriptRunner> start(const std::string& text) {
        auto script = eng::parseInputScript(text);
        // Not an ASSERT, because those return without a value and this function has to return the
        // runner.
        EXPECT_EQ(script.error, "");
        // The callback uses the fixture's session, so the runner must not outlive the fixture. The
        // tests hold it in a local, which is gone before TearDown.
        auto runner = std::make_unique<eng::InputScriptRunner>(
            std::move(script.steps),
            [this](eng::InputEvent e) { session_.backend.post(std::move(e)); });
        runner->start();
        return runner;
    }
    bool ended() const { return eng::Director::getInstance()->isEnded(); }

    // Declared before the other fields, so it is built first and destroyed last, and it is ready
    // when SetUp calls build().
    eng::HeadlessSession session_{{800, 480}};
    // Plain pointers into the running scene, set anew by build(). A script's quit frees the scene,
    // so a test that reads a node after it needs a RefPtr of its own.
    eng::Scene* scene_ = nullptr;
    TestScreen* screen_ = nullptr;
    eng::Node* button_ = nullptr;
    std::vector<std::string> touches_;
    std::vector<std::string> errors_;
};

TEST_F(InputScriptRun, TapsGoThroughTheDispatcherOneInputStepAFrame) {
    auto runner = start("wait-scene TestScreen\ntap-tag 5/2\ntap 10 20\nkey back\nquit\n");
    session_.step();  // wait-scene holds at once; the tag's tap is posted
    EXPECT_TRUE(touches_.empty());
    session_.step();  // delivered; then the point's tap is posted
    EXPECT_EQ(touches_, (std::vector<std::string>{"began 150,70", "ended 150,70"}));
    // The first of these frames delivers the point's tap and posts the key, the second delivers
    // the key and comes to quit, and the third leaves room to spare.
    session_.step(3);
    EXPECT_EQ(touches_, (std::vector<std::string>{"began 150,70", "ended 150,70", "began 10,20",
                                                  "ended 10,20", "back"}));
    EXPECT_TRUE(ended());
    EXPECT_TRUE(runner->finished());
    EXPECT_EQ(runner->exitStatus(), 0);
    EXPECT_TRUE(errors_.empty());
}

TEST_F(InputScriptRun, WaitsCountFrameTime) {
    // After 0.45 s the wait of 0.5 still holds; at 0.55 s it is over. The next second uses up half
    // of the two allowed for OtherScreen, so the new scene comes in time.
    auto runner = start("wait 0.5\nwait-scene OtherScreen 2\nquit\n");
    session_.advance(0.45f);
    EXPECT_EQ(runner->current()->kind, Kind::Wait);
    session_.advance(0.1f);
    EXPECT_EQ(runner->current()->kind, Kind::WaitScene);
    session_.advance(1.0f);
    auto* other = eng::Scene::create();
    // The class that counts is that of the layer inside: the scene itself is a plain eng::Scene
    // here and in build().
    other->addChild(eng::createObject<OtherScreen>());
    eng::Director::getInstance()->replaceScene(other);
    session_.step(3);
    EXPECT_TRUE(ended());
    EXPECT_EQ(runner->exitStatus(), 0);
}

TEST_F(InputScriptRun, WaitTagHoldsUntilTheNodeShows) {
    button_->setVisible(false);
    auto runner = start("wait-tag 5/2 3\nquit\n");
    // One of the three seconds passes with the button in the tree but hidden, so being found by
    // its tag is not enough to end the wait.
    session_.advance(1);
    EXPECT_EQ(runner->current()->kind, Kind::WaitTag);
    button_->setVisible(true);
    session_.step(2);
    EXPECT_TRUE(ended());
    EXPECT_EQ(runner->exitStatus(), 0);
}

TEST_F(InputScriptRun, TypeGoesToTheFocusedBox) {
    auto* box = eng::EditBox::create({100, 20}, nullptr);
    const eng::RefPtr<eng::EditBox> keep(box);  // past the quit, which frees the scene
    box->setPosition(200, 200);
    screen_->addChild(box);
    session_.step();
    // Gives the box the focus. Without it the type step would fail with "no text box has the
    // focus", as in the failure test.
    box->beginEditing();
    auto runner = start("type héllo wörld\nquit\n");
    session_.step(3);
    // The rest of the line is typed as one text, with its space and its letters of more than one
    // byte intact.
    EXPECT_EQ(box->getText(), "héllo wörld");
    EXPECT_EQ(runner->exitStatus(), 0);
}

TEST_F(InputScriptRun, TextTypedIntoAPasswordBoxStaysOutOfTheLog) {
    std::vector<std::string> lines;
    // Takes the place of the fixture's sink and keeps lines of every level, so errors_ gets
    // nothing in this test.
    eng::setLogSink([&](eng::LogLevel, const std::string& tag, const std::string& text) {
        if (tag == "input") {
            lines.push_back(text);
        }
    });
    auto* name = eng::EditBox::create({100, 20}, nullptr);
    auto* password = eng::EditBox::create({100, 20}, nullptr);
    password->setInputFlag(eng::EditBox::InputFlag::Password);
    const eng::RefPtr<eng::EditBox> keepName(name), keepPassword(password);
    name->setPosition(200, 200);
    password->setPosition(200, 150);
    screen_->addChild(name);
    screen_->addChild(password);
    session_.step();
    name->beginEditing();
    // The tap falls on the password box's own position and moves the focus there, so the second
    // text goes to that box and not to the name box.
    auto runner = start("type Zoe\ntap 200 150\ntype Secret123\nquit\n");
    session_.step(6);
    ASSERT_TRUE(ended());
    EXPECT_EQ(name->getText(), "Zoe");
    EXPECT_EQ(password->getText(), "Secret123");
    const auto logged = [&](const std::string& part) {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find(part) != std::string::npos;
        });
    };
    // The name is logged in full exactly once, which shows that the sink does catch typed steps.
    // Without that, finding no password would prove little.
    EXPECT_EQ(logged("line 1: type Zoe"), 1);
    EXPECT_EQ(logged("line 3: type"), 1);  // the step is still logged
    EXPECT_EQ(logged("Secret123"), 0);
}

// Each failure ends the run at once with status 3 and one line naming the step.
TEST_F(InputScriptRun, AStepThatCannotBeDoneEndsTheRunWithStatusThree) {
    struct Case {
        const char* step;
        const char* error;
        bool hidden = false;
    };
    // The steps with a limit of 0.5 report what still held them up when it ran out; the others
    // fail without waiting.
    const Case cases[] = {
        {"tap-tag 5/9", "line 2: tap-tag 5/9: no node with tag 9 under 5"},
        {"tap-tag 7", "line 2: tap-tag 7: no node with tag 7 on the screen"},
        {"tap-tag 5/2", "line 2: tap-tag 5/2: the node is hidden", true},
        {"wait-tag 5/2 0.5", "line 2: wait-tag 5/2 0.5: the node is hidden", true},
        {"wait-tag 5/3 0.5", "line 2: wait-tag 5/3 0.5: no node with tag 3 under 5"},
        {"type abc", "line 2: type abc: no text box has the focus"},
        {"wait-scene ModeScene 0.5",
         "line 2: wait-scene ModeScene 0.5: the screen is still TestScreen"},
        {"shot a.png", "line 2: shot a.png: the screen could not be written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        build();
        // Its parent hidden, the button is hidden too.
        button_->getParent()->setVisible(!c.hidden);
        auto runner = start(std::string("wait 0\n") + c.step + "\nquit\n");
        // One second outlasts the limits of 0.5, so one advance is enough for each case.
        session_.advance(1);
        EXPECT_TRUE(ended());
        EXPECT_TRUE(runner->failed());
        EXPECT_EQ(runner->exitStatus(), 3);
        // Asserted, since errors_[0] is read next. A second entry would mean that the run went on
        // logging errors after its failure.
        ASSERT_EQ(errors_.size(), 1u);
        EXPECT_EQ(errors_[0].substr(0, std::string(c.error).size()), c.error);
    }
}

}  // namespace

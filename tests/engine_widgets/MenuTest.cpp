// Menus, picture buttons and toggles driven by touches on the headless backend.
#include <utility>
#include <vector>

#include "WidgetFixture.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Touch.h"

using eng::Vec2;

namespace {

class MenuTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        // Each state has a picture of its own name, so a test can tell the state of an item from
        // the name that was drawn.
        for (const char* name : {"n.png", "s.png", "d.png", "on.png", "off.png"})
            picture(name, 40, 20);
    }

    // A button of 40 x 20 points centred on `at`, counting its presses.
    eng::MenuItemImage* button(Vec2 at, int* presses) {
        // The handler keeps the pointer, so the counter has to outlive the item or at least its
        // last touch.
        auto* item = eng::MenuItemImage::create("n.png", "s.png", "d.png",
                                                [presses](eng::MenuItem*) { ++*presses; });
        item->setPosition(at);
        return item;
    }

    // Looks at the last frame, so a change shows here only after a step().
    bool drew(const std::string& picture) const {
        return !session_.backend.findPicture(picture).empty();
    }
};

enum class Step { Down, Move, Up };

TEST_F(MenuTest, ItemFiresOnlyWhenTheTouchEndsOnTheItemItBeganOn) {
    // Buttons are 40 x 20, so `on` covers x 80..120 and `other` x 140..180, with a gap between
    // them; `off` is outside both.
    const Vec2 on{100, 100}, off{200, 200}, other{160, 100};
    struct Case {
        const char* name;
        std::vector<std::pair<Step, Vec2>> steps;
        int presses;
        int otherPresses;
    };
    // Sliding off does not cancel the press: coming back before the release still fires. An item
    // that the finger merely arrives on never fires, whether the touch began on empty ground or on
    // its neighbour.
    const Case cases[] = {
        {"tap", {{Step::Down, on}, {Step::Up, on}}, 1, 0},
        {"slid off", {{Step::Down, on}, {Step::Move, off}, {Step::Up, off}}, 0, 0},
        {"off and back",
         {{Step::Down, on}, {Step::Move, off}, {Step::Move, on}, {Step::Up, on}},
         1,
         0},
        {"began beside it", {{Step::Down, off}, {Step::Move, on}, {Step::Up, on}}, 0, 0},
        {"ended on another item", {{Step::Down, on}, {Step::Move, other}, {Step::Up, other}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int presses = 0, otherPresses = 0;
        auto* menu = eng::Menu::create({button(on, &presses), button(other, &otherPresses)});
        scene_->addChild(menu);
        session_.step();
        for (auto [step, at] : c.steps) {
            if (step == Step::Down)
                session_.backend.touchDown(at);
            else if (step == Step::Move)
                session_.backend.touchMove(at);
            else
                session_.backend.touchUp(at);
            // A step after each event, so down, move and up are handled in separate frames.
            session_.step();
        }
        EXPECT_EQ(presses, c.presses);
        EXPECT_EQ(otherPresses, c.otherPresses);
        // The handlers point at this round's counters and the next round puts its buttons in the
        // same place, so the menu must go first.
        menu->removeFromParent();
    }
}

TEST_F(MenuTest, PressedPictureShowsOnlyWhileTheFingerIsOnTheItem) {
    int presses = 0;
    scene_->addChild(eng::Menu::create({button({100, 100}, &presses)}));
    session_.step();
    EXPECT_TRUE(drew("n.png"));
    EXPECT_FALSE(drew("s.png"));

    session_.backend.touchDown({100, 100});
    session_.step();
    EXPECT_TRUE(drew("s.png"));
    EXPECT_FALSE(drew("n.png"));

    // Still down but off the item: the normal picture comes back before the finger is lifted.
    session_.backend.touchMove({300, 100});
    session_.step();
    EXPECT_TRUE(drew("n.png"));

    session_.backend.touchUp({300, 100});
    session_.step();
    EXPECT_TRUE(drew("n.png"));
    EXPECT_EQ(presses, 0);
}

TEST_F(MenuTest, DisabledItemOrMenuDoesNothingAndLeavesTheTouchToWhatIsBelow) {
    int presses = 0, below = 0;
    auto* under = eng::Layer::create();
    auto* listener = eng::TouchListener::create();
    // The comma counts the touch and then returns true, so `below` tells how many touches got past
    // the menu.
    listener->onTouchBegan = [&below](eng::Touch*, eng::Event*) { return ++below, true; };
    under->eventDispatcher().addListener(listener, under);
    scene_->addChild(under);
    auto* item = button({100, 100}, &presses);
    auto* menu = eng::Menu::create({item});
    // The higher order puts the menu over the layer, so it is offered the touch first.
    scene_->addChild(menu, 1);
    session_.step();

    item->setEnabled(false);
    session_.step();
    EXPECT_TRUE(drew("d.png"));
    EXPECT_FALSE(drew("n.png"));
    session_.backend.tap({100, 100});
    session_.step();
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(below, 1);

    item->setEnabled(true);
    // The item is enabled again here, so it is the menu's own switch alone that blocks the press.
    menu->setEnabled(false);
    session_.backend.tap({100, 100});
    session_.step();
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(below, 2);

    menu->setEnabled(true);
    session_.backend.tap({100, 100});
    session_.step();
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(below, 2);  // an enabled item swallows the touch
}

TEST_F(MenuTest, ReleaseDroppedWhileInputWasOffLeavesTheMenuWorking) {
    const Vec2 on{100, 100};
    int presses = 0;
    scene_->addChild(eng::Menu::create({button(on, &presses)}));
    session_.step();
    auto& dispatcher = eng::Director::getInstance()->getEventDispatcher();
    // From here the menu is following a touch and waits for its end.
    session_.backend.touchDown(on);
    session_.step();
    dispatcher.setEnabled(false);  // a wait for the server began under the finger
    // Lost while the dispatcher is off, so the menu hears neither an end nor a press.
    session_.backend.touchUp(on);
    session_.step();
    dispatcher.setEnabled(true);
    EXPECT_EQ(presses, 0);

    session_.backend.tap(on);
    session_.step();
    EXPECT_EQ(presses, 1) << "the touch that never ended must not hold the menu";
    EXPECT_TRUE(drew("n.png"));
    EXPECT_FALSE(drew("s.png"));
}

TEST_F(MenuTest, MenuRemovedByItsOwnHandlerGoesQuietly) {
    int presses = 0;
    eng::Menu* menu = nullptr;
    // `menu` is captured by reference because it is assigned only after the item exists; it is
    // read when the tap arrives.
    auto* item = eng::MenuItemImage::create("n.png", "s.png", [&](eng::MenuItem*) {
        // Runs inside the item that is about to lose its owner, so the engine has to keep both
        // alive until the handler returns.
        ++presses;
        menu->removeFromParent();  // the last reference to the menu and its item
    });
    item->setPosition(100, 100);
    menu = eng::Menu::create({item});
    scene_->addChild(menu);
    session_.step();

    session_.backend.tap({100, 100});
    // The second step draws a frame that began after the removal, so no trace of the button can
    // remain from the frame of the tap.
    session_.step(2);
    EXPECT_EQ(presses, 1);
    EXPECT_FALSE(drew("n.png"));

    // Same spot again: the removed menu must no longer be listening.
    session_.backend.tap({100, 100});
    session_.step();
    EXPECT_EQ(presses, 1);
}

TEST_F(MenuTest, ToggleSetFromCodeStaysSilentWhileATouchAdvancesAndCalls) {
    std::vector<unsigned> calls;
    // Declared before it is created because the handler refers to it; the handler must not run
    // before the assignment is done.
    eng::MenuItemToggle* toggle = nullptr;
    toggle = eng::MenuItemToggle::create(
        [&](eng::MenuItem*) { calls.push_back(toggle->getSelectedIndex()); },
        {eng::MenuItemImage::create("on.png", "on.png"),
         eng::MenuItemImage::create("off.png", "off.png")});
    toggle->setPosition(100, 100);
    scene_->addChild(eng::Menu::create({toggle}));

    toggle->setSelectedIndex(1);
    toggle->setSelectedIndex(7);  // no such item: ignored
    // Both calls above were made before any frame, so this step draws just the outcome: index 1,
    // with the 7 ignored.
    session_.step();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(toggle->getSelectedIndex(), 1u);
    EXPECT_TRUE(drew("off.png"));
    EXPECT_FALSE(drew("on.png"));

    // The handler sees the new index; after the last item comes the first.
    session_.backend.tap({100, 100});
    session_.step();
    session_.backend.tap({100, 100});
    session_.step();
    // Starting from index 1, the first tap wraps round to 0 and the second moves on to 1. Each
    // call records the index after the change.
    EXPECT_EQ(calls, (std::vector<unsigned>{0, 1}));
    EXPECT_TRUE(drew("off.png"));
}

}  // namespace

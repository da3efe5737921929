// The round countdown fed the betting-game client's messages, on the headless
// engine's frame clock: phases, hooks, seconds, music and the tick's rhythm.
#include <string>
#include <vector>

#include "FeedFixture.h"
#include "Mirovel/Countdown.h"
#include "engine/Director.h"
#include "engine/Sprite.h"

namespace bettingtest {
namespace {

// A scene that records the hooks in the order they come.
class HookScene : public eng::Layer, public CountdownHost {
public:
    // Each hook leaves one word, and the sprite hook adds its picture, so a single list comparison
    // checks which hooks came, in what order and with what picture.
    void setRemoveImageGif() override { calls.push_back("gif"); }
    void setCountDownSprite(const std::string& picture) override {
        calls.push_back("sprite " + picture);
    }
    void stopAllActionsOfReward() override { calls.push_back("stop"); }
    void onEnterGame() override { calls.push_back("enter"); }
    void onLeaveGame() override { calls.push_back("leave"); }
    std::vector<std::string> calls;
};

// Holds one host layer in a running scene with the countdown as its child. Tests feed messages
// through the base fixture and then step a frame, because what a message posts runs only when a
// frame does.
class CountdownTest : public FeedFixture {
protected:
    void SetUp() override {
        // The base goes first: it resets the shared game state and empties the main-thread queue,
        // so nothing left by an earlier test reaches the new countdown.
        FeedFixture::SetUp();
        auto* scene = eng::Scene::create();
        host = eng::createObject<HookScene>();
        scene->addChild(host);
        world.run(scene);
        countdown = Countdown::create(host, CountdownLook::ofGame(1));
        // A fatal failure here makes gtest skip the test body, so the tests use the pointer
        // without checking it.
        ASSERT_NE(countdown, nullptr);
        host->addChild(countdown, 5);
    }
    std::string music() { return world.backend().headlessAudio().currentMusic(); }
    // The log is not cleared between rounds, so counts add up over a whole test.
    std::vector<std::string> effects() {
        std::vector<std::string> out;
        for (const auto& c : world.backend().headlessAudio().callsOf("playEffect")) {
            out.push_back(c.path);
        }
        return out;
    }
    // The two digits shown, as a number, or -1 when none are.
    int shownNumber() {
        auto* tens = dynamic_cast<eng::Sprite*>(countdown->getChildByTag(Countdown::kTagTens));
        auto* ones = dynamic_cast<eng::Sprite*>(countdown->getChildByTag(Countdown::kTagOnes));
        if (tens == nullptr || ones == nullptr) {
            return -1;
        }
        // Both digits are cut from a strip of equal cells, so the tens' width serves for the ones
        // too. The half rounds to the nearest cell: with cells 10 wide, origins 10 and 90 give 1
        // and 9, read as 19.
        const float w = tens->getTextureRect().size.width;
        return static_cast<int>(tens->getTextureRect().origin.x / w + 0.5f) * 10 +
               static_cast<int>(ones->getTextureRect().origin.x / w + 0.5f);
    }

    HookScene* host = nullptr;
    Countdown* countdown = nullptr;
};

TEST_F(CountdownTest, MessagesGivePhasesHooksSecondsAndMusic) {
    using Calls = std::vector<std::string>;
    struct Case {
        const char* name;
        bool bankerSet;
        // A plain function pointer, so the lambdas capture nothing and get the fixture as an
        // argument. Through that base reference they can call only public members, which the feed
        // helpers are.
        void (*send)(CountdownTest&);
        int phase;  // 0: ignored, the phase stays
        int seconds;
        Calls hooks;
        // Empty means the music must stay as it was before the message.
        const char* music;
    };
    const std::string free = "sprite mirovel/idleTime.png";
    const std::string bet = "sprite mirovel/betTime.png";
    const std::string result = "sprite mirovel/startTime.png";
    const Case cases[] = {
        {"free scene",
         true,
         [](CountdownTest& t) { t.freeScene(7); },
         3,
         7,
         {"gif", free, "enter"},
         "Sound/BACK_GROUND_FREE.ogg"},
        {"free scene without banker",
         false,
         [](CountdownTest& t) { t.freeScene(7, INVALID_CHAIR); },
         0,
         0,
         {},
         ""},
        {"betting scene",
         true,
         [](CountdownTest& t) { t.playScene(100, 12); },
         1,
         12,
         {"gif", bet, "enter"},
         "Sound/BACK_GROUND_BET.ogg"},
        {"result scene without banker",
         false,
         [](CountdownTest& t) { t.playScene(101, 9, 3, INVALID_CHAIR); },
         2,
         9,
         {"gif", result, "enter"},
         "Sound/BACK_GROUND_END.ogg"},
        {"round start",
         true,
         [](CountdownTest& t) { t.roundStart(20); },
         1,
         20,
         {"gif", bet, "stop"},
         "Sound/BACK_GROUND_BET.ogg"},
        {"round start without banker",
         false,
         [](CountdownTest& t) { t.roundStart(20, INVALID_CHAIR); },
         1,
         0,
         {},
         "Sound/BACK_GROUND_BET.ogg"},
        {"round end",
         true,
         [](CountdownTest& t) { t.roundEnd(15, 7); },
         2,
         15,
         {"gif", result},
         "Sound/BACK_GROUND_END.ogg"},
        {"round free",
         true,
         [](CountdownTest& t) { t.roundFree(5); },
         3,
         5,
         {"gif", free, "stop"},
         "Sound/BACK_GROUND_FREE.ogg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SingleClass::singleClass()->reset();
        // The room's banker as a scene message leaves it (then forgotten by the host).
        if (c.bankerSet) {
            freeScene(30);
        } else {
            freeScene(30, INVALID_CHAIR);
        }
        // Runs the lead-in scene message now, so that its phase, hooks and music are in place
        // before the values below are read and cleared.
        frame();
        const int phaseBefore = countdown->getState();
        // Wipes the lead-in's 30 seconds; a case expecting 0 thus proves that its message set no
        // time.
        countdown->seconds = 0;
        host->calls.clear();
        const std::string musicBefore = music();
        c.send(*this);
        frame();
        EXPECT_EQ(countdown->getState(), c.phase == 0 ? phaseBefore : c.phase);
        if (c.phase != 0) {
            EXPECT_EQ(SingleClass::singleClass()->roundPhase, c.phase);
        }
        EXPECT_EQ(countdown->seconds, c.seconds);
        EXPECT_EQ(host->calls, c.hooks);
        EXPECT_EQ(music(), *c.music ? std::string(c.music) : musicBefore);
    }
}

TEST_F(CountdownTest, RoundSoundsAndTheWinningIndexOnlyWithABanker) {
    freeScene(3);
    frame();
    roundStart(20);
    // Start and end are both queued before the next frame, so that one frame must handle them in
    // order.
    roundEnd(10, 17);
    frame();
    EXPECT_EQ(effects(),
              (std::vector<std::string>{"Sound/PLEASEJETTONWAV.wav", "Sound/LEAVEHANDLEWAV.wav"}));
    EXPECT_EQ(SingleClass::singleClass()->gameWinNum, 17);
    roundStart(20, INVALID_CHAIR);  // the room now has no banker
    roundEnd(10, 5);
    frame();
    EXPECT_EQ(SingleClass::singleClass()->gameWinNum, 17);
    // Two sounds from each round make 4: they play without a banker as well, while the winning
    // index keeps the first round's 17.
    EXPECT_EQ(effects().size(), 4u);
}

TEST_F(CountdownTest, TheNumberCountsDownOncePerSecondAndStopsAtZero) {
    freeScene(3);
    frame();
    EXPECT_EQ(shownNumber(), -1);  // nothing before the first step
    roundStart(20);
    frame();
    EXPECT_EQ(shownNumber(), -1);
    // With the message's own frame this is at most 63/64 s, just short of the first step; two more
    // frames complete the second and show 19, not 20.
    frame(62);  // frames of 1/64 s
    EXPECT_EQ(shownNumber(), -1);
    frame(2);
    EXPECT_EQ(shownNumber(), 19);
    EXPECT_EQ(countdown->seconds, 19);
    seconds(19);
    EXPECT_EQ(shownNumber(), 0);
    seconds(1);
    // The step after 0 takes the count to -1 and ends the tick without redrawing, so -1 marks a
    // finished countdown.
    EXPECT_EQ(countdown->seconds, -1);
    EXPECT_FALSE(countdown->isScheduled(Countdown::kTick));
    EXPECT_EQ(shownNumber(), 0);  // 00 stays
    // A phase of 0 seconds leaves the number as it was.
    roundFree(0);
    // Longer than one tick, so a restarted countdown would have changed the count by now.
    seconds(1.1f);
    EXPECT_EQ(shownNumber(), 0);
    EXPECT_EQ(countdown->seconds, -1);
}

TEST_F(CountdownTest, SceneMessagesKeepTheTickRhythmRoundMessagesRestartIt) {
    freeScene(3);
    frame();
    roundStart(20);
    frame();
    seconds(0.5f);
    // A scene message half a second into the tick: its first step comes in half a second.
    playScene(100, 10);
    frame();
    seconds(0.55f);
    // About 1.05 s since the round start, so the old tick fires and takes 10 to 9. A restarted
    // tick would be only 0.55 s old, with no digits shown yet.
    EXPECT_EQ(shownNumber(), 9);
    // A round message a quarter second into the tick waits a full second.
    seconds(0.25f);
    roundEnd(8, 2);
    frame();
    seconds(0.9f);
    // The old rhythm would have stepped after some 1.2 s. The 9 is still the previous phase's
    // digit, since the new 8 is never drawn: the first step shows 7.
    EXPECT_EQ(shownNumber(), 9);
    seconds(0.15f);
    EXPECT_EQ(shownNumber(), 7);
}

TEST_F(CountdownTest, NothingReachesACountdownThatHasLeftTheScreen) {
    freeScene(3);
    // No frame has run since the free scene either, so both messages are still waiting when the
    // countdown is removed, and neither may call a hook.
    roundStart(20);  // posted before the countdown goes
    host->removeChild(countdown);
    frame();
    roundEnd(8, 2);
    frame();
    EXPECT_TRUE(host->calls.empty());
    // The next countdown's registrations stand.
    countdown = Countdown::create(host, CountdownLook::ofGame(2));
    host->addChild(countdown);
    roundEnd(8, 2);
    frame();
    // Exactly one pair of calls: a leftover registration of the removed countdown would add more.
    // Game 2 uses the same result picture as game 1.
    EXPECT_EQ(host->calls, (std::vector<std::string>{"gif", "sprite mirovel/startTime.png"}));
}

// Needs no scene or frames, as a look is plain data chosen by game number: 3 has its own folder,
// while 2 uses the mirovel strip.
TEST(CountdownLookTest, TheBirdsGameHasItsOwnPicturesAndCentredDigits) {
    const CountdownLook birds = CountdownLook::ofGame(3);
    EXPECT_EQ(birds.betPicture, "FenralloPage/betTime.png");
    EXPECT_EQ(birds.digitStrip, "FenralloPage/timeNum.png");
    EXPECT_EQ(CountdownLook::ofGame(2).digitStrip, "mirovel/timeNumber.png");
}

}  // namespace
}  // namespace bettingtest

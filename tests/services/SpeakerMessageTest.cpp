// The trumpet screen against the local lobby server: the length checks (in
// UTF-16 units), the shortened form the box shows, an accepted send that joins
// the list, a refusal, a request that cannot start, and a server that closes
// while the send is out.
#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include "Game/ZarnikGameRoom.h"
#include "ModeScene.h"
#include "Services/SpeakerMessage.h"
#include "ServicesFixture.h"

namespace {

using servicetest::runningScreen;
using servicetest::strings;

// Each test opens the screen as the running scene, sets its text either straight through
// editBoxTextChanged or by typed keys, presses the button with hornButtonTo and steps frames until
// the outcome shows. Outcomes are read from three sides: the screen's own list and tagged child
// nodes, the text the backend drew, and the trumpets the server reported. The server hook appends
// to received_ under mutex_, and tests read it only through the copy that received() returns. A
// sign-in, where a test needs one, comes before the screen is opened.
class SpeakerMessageTest : public servicetest::ServicesFixture {
protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        service->onTrumpet = [this](const CMD_GP_SendTrumpet& sent) {
            std::lock_guard lock(mutex_);
            received_.push_back(sent);
        };
    }

    SpeakerMessage* open() {
        world.run(SpeakerMessage::createScene());
        return runningScreen<SpeakerMessage>();
    }
    // Types `t` into the box as the player would.
    void type(SpeakerMessage* screen, const std::string& t) {
        screen->inputBox()->beginEditing();
        backend().typeText(t);
        world.session.step();
        backend().pressReturn();
        world.session.step();
    }
    // Gives the key of the first known string that was drawn, "" when no prompt node is up, and
    // "other" when a prompt is up with some different text. It judges by drawn text, so a frame
    // has to be stepped after the prompt opens and before this is called.
    std::string promptText(SpeakerMessage* screen) {
        eng::Node* prompt = screen->getChildByTag(SpeakerMessage::kTagPrompt);
        if (!prompt) {
            return "";
        }
        for (const char* key : {"nullInput", "overInput", "12", "Disconect"}) {
            if (backend().drewText(strings(key))) {
                return key;
            }
        }
        return "other";
    }
    std::vector<CMD_GP_SendTrumpet> received() {
        std::lock_guard lock(mutex_);
        return received_;
    }
    bool inputOn() { return eng::Director::getInstance()->getEventDispatcher().isEnabled(); }

    std::mutex mutex_;
    std::vector<CMD_GP_SendTrumpet> received_;
};

// `n` counts copies of `s`, not bytes or units: 64 copies of the four-byte emoji below make 256
// bytes but 128 UTF-16 units.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += s;
    }
    return out;
}

TEST_F(SpeakerMessageTest, LengthIsCheckedInUtf16UnitsBeforeAnythingIsSent) {
    signInVisitor();
    struct Case {
        std::string text;
        const char* prompt;  // nullptr: sent
    };
    const std::string emoji = "\xF0\x9F\x8E\xBA";  // one character, two units
    // The cases sit on both sides of the limit: 127 units pass and 128 do not. Counting characters
    // would let the 64 emoji through, and counting bytes would refuse the last case, which has 1 +
    // 63 * 4 = 253 bytes but 1 + 63 * 2 = 127 units.
    const std::vector<Case> cases = {
        {"", "nullInput"},
        {repeat("a", 128), "overInput"},
        {repeat(emoji, 64), "overInput"},  // 64 characters, 128 units
        {repeat("a", 127), nullptr},
        {"a" + repeat(emoji, 63), nullptr},  // exactly 127 units
    };
    for (const Case& c : cases) {
        // The byte lengths are 0, 128, 256, 127 and 253, all different, so the number in a failure
        // message names its case.
        SCOPED_TRACE(c.text.size());
        // A new screen for each case keeps a prompt opened by the case before out of promptText().
        SpeakerMessage* screen = open();
        ASSERT_NE(screen, nullptr);
        screen->editBoxTextChanged(screen->inputBox(), c.text);
        // The server's record grows over the whole loop and the list need not start empty, so both
        // are compared with their sizes just before the send.
        const size_t before = received().size();
        const size_t start = screen->trumpets().size();
        screen->hornButtonTo();
        if (c.prompt) {
            world.session.step();
            EXPECT_EQ(promptText(screen), c.prompt);
            EXPECT_TRUE(inputOn());
            EXPECT_EQ(received().size(), before);
            continue;
        }
        ASSERT_TRUE(stepUntil([&] { return screen->trumpets().size() == start + 1; }));
        ASSERT_EQ(received().size(), before + 1);
        // The whole text arrives, not cut.
        EXPECT_EQ(received().back().message.toUtf8(), c.text);
        // The next case's send needs a free transport; with it taken, the screen would show a
        // prompt instead of sending.
        ASSERT_TRUE(transportFree());
    }
}

TEST_F(SpeakerMessageTest, AcceptedTrumpetIsTheTopRowUnderTheLobbysNickname) {
    signInVisitor();
    // A full list of the room's: 50 kept trumpets.
    auto* room = ZarnikGameRoom::getInstance();
    std::vector<CMD_GR_S_SendTrumpet> kept;
    room->getTrumpets(kept);
    // Tops the room up from whatever it already holds. Starting from none, the rows are "message
    // 0" to "message 49", which the checks further down rely on.
    for (size_t i = kept.size(); i < 50; ++i) {
        CMD_GR_S_SendTrumpet t;
        t.nickName = Name16::fromUtf8("old");
        t.message = UINT16_STRING<128>::fromUtf8("message " + std::to_string(i));
        room->AddTrumpet(t);
    }
    SpeakerMessage* screen = open();
    ASSERT_EQ(screen->trumpets().size(), 50u);
    type(screen, "hello all");
    EXPECT_EQ(screen->fullText(), "hello all");
    screen->hornButtonTo();
    EXPECT_FALSE(inputOn());
    // The open screen's list grows to 51 although the room keeps only 50.
    ASSERT_TRUE(stepUntil([&] { return screen->trumpets().size() == 51; }));
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(screen->getChildByTag(SpeakerMessage::kTagProtect), nullptr);
    EXPECT_EQ(screen->getChildByTag(SpeakerMessage::kTagPrompt), nullptr);
    EXPECT_EQ(screen->fullText(), "");

    Name16 nick;
    LobbyEngine::getInstance()->getNickName(nick.data);
    ASSERT_EQ(received().size(), 1u);
    EXPECT_EQ(received()[0].nickName, nick);
    EXPECT_EQ(received()[0].userId, LobbyEngine::getInstance()->getUserId());
    const std::string row = "[" + nick.toUtf8() + "]:hello all";
    EXPECT_EQ(SpeakerMessage::rowText(screen->trumpets().back()), row);

    std::vector<CMD_GR_S_SendTrumpet> after;
    room->getTrumpets(after);
    ASSERT_EQ(after.size(), 50u);
    EXPECT_EQ(after.back().message.toUtf8(), "hello all");
    // The room dropped its oldest entry, "message 0", to make place for the new one at the back.
    EXPECT_EQ(after.front().message.toUtf8(), "message 1");

    // The newest row lies at the top of the window.
    world.session.step();
    const auto labels = backend().findText(row);
    const auto older = backend().findText("message 49");
    ASSERT_FALSE(labels.empty());
    ASSERT_FALSE(older.empty());
    // "message 49" was the newest row before the send, so lying above it puts the new row first. A
    // greater y is higher in the window.
    EXPECT_GT(eng::HeadlessBackend::center(*labels[0]).y,
              eng::HeadlessBackend::center(*older[0]).y);
}

TEST_F(SpeakerMessageTest, BoxShowsAShortenedFormWhileTheFullTextIsKept) {
    struct Case {
        std::string typed;
        std::string shown;
    };
    const std::string han = "\xE4\xB8\xAD";  // one character outside ASCII
    // With the one non-ASCII character, 24 characters still fit and 25 are cut to 23 plus dots. In
    // plain ASCII, 49 fit and 50 are cut to 48 plus dots.
    const std::vector<Case> cases = {
        {han + repeat("a", 23), han + repeat("a", 23)},
        {han + repeat("a", 24), han + repeat("a", 22) + "..."},
        {repeat("b", 49), repeat("b", 49)},
        {repeat("b", 50), repeat("b", 48) + "..."},
    };
    SpeakerMessage* screen = open();
    for (const Case& c : cases) {
        screen->editBoxTextChanged(screen->inputBox(), c.typed);
        EXPECT_EQ(screen->inputBox()->getText(), c.shown);
        // The box itself now holds the shortened form, so a send has to take its text from
        // fullText().
        EXPECT_EQ(screen->fullText(), c.typed);
    }
    // Emptying the box empties what would be sent.
    screen->editBoxTextChanged(screen->inputBox(), "");
    screen->hornButtonTo();
    world.session.step();
    EXPECT_EQ(promptText(screen), "nullInput");
    // The back key closes the prompt first, then leaves.
    backend().pressBack();
    world.session.step();
    EXPECT_EQ(screen->getChildByTag(SpeakerMessage::kTagPrompt), nullptr);
    EXPECT_NE(runningScreen<SpeakerMessage>(), nullptr);
    backend().pressBack();
    world.session.step(2);
    EXPECT_NE(runningScreen<ModeScene>(), nullptr);
}

TEST_F(SpeakerMessageTest, ALongTrumpetShowsWholeWhileEditedAndShortenedAfterwards) {
    SpeakerMessage* screen = open();
    eng::EditBox* box = screen->inputBox();
    // 4 * 26 = 104 ASCII characters, well past the 49 that are shown whole and still short enough
    // to be sent.
    const std::string typed = repeat("Gold for everyone tonight ", 4);
    box->beginEditing();
    backend().typeText(typed);
    world.session.step();
    EXPECT_EQ(box->shownText(), typed);
    EXPECT_TRUE(backend().drewText(typed));
    // Scrolled so that the end, where the caret is, lies inside the box.
    const eng::Label* label = box->getTextLabel();
    const float end = label->getPositionX() + label->getContentSize().width;
    // A negative x means the start is scrolled out on the left. The right edge must also stay in
    // the box's right half, which rules out scrolling too far.
    EXPECT_LT(label->getPositionX(), 0);
    EXPECT_LE(end, box->getContentSize().width);
    EXPECT_GT(end, box->getContentSize().width / 2);

    backend().pressReturn();
    world.session.step();
    EXPECT_EQ(box->shownText(), SpeakerMessage::shownForm(typed));
    // Guards the check above: if shownForm() returned this text unchanged, that check would prove
    // nothing about shortening.
    EXPECT_NE(box->shownText(), typed);
    EXPECT_EQ(screen->fullText(), typed);
}

TEST_F(SpeakerMessageTest, RefusalAndAnUnstartableSendEachEndWithAPromptAndInputOn) {
    // Not signed in: the server refuses with its own text.
    SpeakerMessage* screen = open();
    screen->editBoxTextChanged(screen->inputBox(), "hi");
    screen->hornButtonTo();
    ASSERT_TRUE(stepUntil([&] { return screen->getChildByTag(SpeakerMessage::kTagPrompt); }));
    EXPECT_TRUE(backend().drewText("The trumpet cannot be sent."));
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(screen->getChildByTag(SpeakerMessage::kTagProtect), nullptr);
    // A refusal keeps the text, unlike an accepted send, so the second press below sends "hi"
    // again.
    EXPECT_EQ(screen->fullText(), "hi");
    // With this prompt gone, the one found after the second press can only come from the send that
    // could not start.
    screen->closePromptLayer();
    ASSERT_TRUE(transportFree());

    // The transport is taken: the send cannot start.
    kovitest::ScriptedPeer peer;
    holdTransport(peer);
    screen->hornButtonTo();
    // One frame is enough, since this failure is found locally and no server answer is awaited.
    world.session.step();
    EXPECT_EQ(promptText(screen), "12");
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(screen->getChildByTag(SpeakerMessage::kTagProtect), nullptr);
    releaseTransport();
}

TEST_F(SpeakerMessageTest, ServerClosingWhileTheSendIsOutGivesInputBack) {
    signInVisitor();
    kovitest::ScriptedPeer peer;
    // The address changes only after the sign-in, which needs the real lobby server to answer it.
    LobbyAddress::set(peer.host(), peer.port());
    SpeakerMessage* screen = open();
    screen->editBoxTextChanged(screen->inputBox(), "hi");
    screen->hornButtonTo();
    ASSERT_TRUE(peer.accept());
    // Having read the validation packet, the peer knows the connection is up, so the close that
    // follows is a lost connection and not a failed connect.
    ASSERT_TRUE(peer.expectValidation());
    peer.close();
    ASSERT_TRUE(stepUntil([&] { return screen->getChildByTag(SpeakerMessage::kTagPrompt); }));
    EXPECT_EQ(promptText(screen), "Disconect");
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(screen->getChildByTag(SpeakerMessage::kTagProtect), nullptr);
}

}  // namespace

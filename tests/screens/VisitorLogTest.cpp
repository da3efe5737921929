// The visitor sign-in dialog: the password rule, the sign-in against the
// local lobby server, and its failures.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Loading.h"
#include "ShellFixture.h"
#include "ShellText.h"
#include "VisitorLog.h"
#include "engine/EditBox.h"

namespace {

using namespace shelltest;

TEST(VisitorPassword, CharactersAreCheckedBeforeTheLength) {
    testsupport::ScreenWorld world;
    const std::string badChar = shell::loginText("passwordError_1");
    const std::string badLength = shell::loginText("passwordError");
    // An empty text means that the password is accepted. `want` is a reference, and the empty
    // string made by {} lives as long as the array.
    struct Case {
        const char* password;
        const std::string& want;
    } cases[] = {
        {"abcde", badLength}, {"", badLength},          {"abc123", {}},
        {"Zzzzz9", {}},       {"ab c", badChar},        {"p\xC3\xA4sswd", badChar},
        {"abc-123", badChar}, {"abcdefghij123456", {}}, {"abcdefghij1234567", badLength},
    };
    // The cases give 6 to 16 ASCII letters or digits as the rule: 6 and 16 characters pass, 5 and
    // 17 do not. "ab c" breaks both parts and must report the character; the empty password has no
    // wrong character and so reports the length.
    for (const Case& c : cases) {
        EXPECT_EQ(VisitorLog::checkPassword(c.password), c.want) << c.password;
    }
}

class VisitorLogTest : public ShellFixture {
protected:
    // The dialog over a plain scene, as the loading scene opens it.
    VisitorLog* open() {
        auto* scene = eng::Scene::create();
        dialog = VisitorLog::create();
        scene->addChild(dialog, 8);
        world.run(scene);
        return dialog;
    }
    // Turns a point on the dialog's box, its first child, into the world position that a tap
    // needs.
    eng::Vec2 onBox(eng::Vec2 local) {
        return dialog->getChildren().front()->convertToWorldSpace(local);
    }
    eng::Size boxSize() { return dialog->getChildren().front()->getContentSize(); }
    // Presses the left button, 60 left of the middle; cancel lies 60 to the right. The step lets
    // the touch take effect. A failure box covers this button, so a test removes the box before
    // confirming again.
    void confirm(const std::string& password) {
        dialog->getPasswordBox()->setText(password);
        backend().tap(onBox({boxSize().width / 2 - 60, boxSize().height / 5.5f}));
        world.session.step();
    }
    eng::Node* failureBox() { return dialog->getChildByTag(VisitorLog::kTagFailure); }

    VisitorLog* dialog = nullptr;
};

TEST_F(VisitorLogTest, ShowsTheDeviceAsTheAccountAndHidesThePassword) {
    open();
    EXPECT_EQ(dialog->getAccountName(), host.deviceModel());
    EXPECT_TRUE(backend().drewText(host.deviceModel()));
    EXPECT_TRUE(backend().drewPictureAt("loginPage/editSprite.png",
                                        onBox({boxSize().width / 2, boxSize().height / 2 + 25})));
    // Typed through the keyboard: kept, shown as bullets, at most 16.
    eng::EditBox* box = dialog->getPasswordBox();
    box->beginEditing();
    // 18 characters are typed, and the last two, "78", are dropped.
    backend().typeText("abcdefghij12345678");
    world.session.step();
    EXPECT_EQ(box->getText(), "abcdefghij123456");
    // Checks just the beginning of the password, which is enough to show that it is not drawn in
    // plain letters.
    EXPECT_FALSE(backend().drewText("abcdef"));

    // Cancel ends the application.
    box->endEditing();
    backend().tap(onBox({boxSize().width / 2 + 60, boxSize().height / 5.5f}));
    world.session.step();
    EXPECT_TRUE(eng::Director::getInstance()->isEnded());
}

TEST_F(VisitorLogTest, ABadPasswordSendsNothing) {
    open();
    confirm("ab c");
    ASSERT_NE(failureBox(), nullptr);
    EXPECT_TRUE(backend().drewText(shell::loginText("passwordError_1")));
    // Input is switched off while a request runs. This password is refused before a request
    // starts, so input must still be on.
    EXPECT_TRUE(eng::Director::getInstance()->getEventDispatcher().isEnabled());
    EXPECT_EQ(LobbyEngine::getInstance()->getPendingOp(), LOBBY_OP_NONE);
    // Each failure adds a box (the first covers the dialog, so press its
    // confirm from code); each box's button removes its own.
    dialog->getPasswordBox()->setText("abc");
    dialog->visitorPasswordBtn();
    world.session.step();
    EXPECT_TRUE(backend().drewText(shell::loginText("passwordError")));
    // The dialog's own box and two failure boxes. The newest is the last child, and pressing its
    // button leaves two.
    EXPECT_EQ(dialog->getChildrenCount(), 3u);
    auto* top = dialog->getChildren().back();
    const eng::Size s = top->getContentSize();
    backend().tap(top->convertToWorldSpace({s.width / 2, s.height / 2 - 20}));
    world.session.step();
    EXPECT_EQ(dialog->getChildrenCount(), 2u);
}

TEST_F(VisitorLogTest, RefusalShowsTheServersTextThenTheRightPasswordSignsIn) {
    // The server already knows this installation with another digest, so the first attempt is
    // refused instead of creating an account.
    knownVisitorWithPassword("right1");
    open();
    confirm("wrong1");
    // Checked before the answer has been handled: input is off and the busy layer is up for that
    // long.
    EXPECT_FALSE(eng::Director::getInstance()->getEventDispatcher().isEnabled());
    EXPECT_NE(dialog->getChildByTag(VisitorLog::kTagBusy), nullptr);
    ASSERT_TRUE(stepUntil([&] { return failureBox() != nullptr; }));
    // The box appears in the course of a step, so one more frame is run before its text is looked
    // for among the drawn ones.
    world.session.step();
    EXPECT_TRUE(backend().drewText("The visitor password is wrong."));
    EXPECT_EQ(dialog->getChildByTag(VisitorLog::kTagBusy), nullptr);
    // The server's close that follows shows nothing more.
    ASSERT_TRUE(transportFree());
    // Gives anything still queued by the close a chance to run. The count stays at two: the
    // dialog's box and the one failure box.
    world.session.step(3);
    EXPECT_EQ(dialog->getChildrenCount(), 2u);
    failureBox()->removeFromParent();

    confirm("right1");
    // Success replaces the whole scene with the hall, so from here on the test reads the store and
    // no longer the dialog.
    ASSERT_TRUE(stepUntil([&] { return runningScreen<HallStandIn>() != nullptr; }));
    EXPECT_TRUE(eng::Director::getInstance()->getEventDispatcher().isEnabled());
    const auto account = accounts.findByMachineId(AndroidClass().getMachineID());
    ASSERT_TRUE(account);
    EXPECT_EQ(store().getString("visitorName"), host.deviceModel());
    EXPECT_EQ(shell::digestFromData(store().getData("VisitorBankPassword")).toUtf8(),
              asciiDigest("right1"));
    EXPECT_EQ(store().getString("VisitorPasswordASCII"), asciiDigest("right1"));
    EXPECT_EQ(store().getInt("gameId"), static_cast<int>(account->gameId));
    EXPECT_EQ(store().getInt("visitorGameId"), static_cast<int>(account->gameId));
    EXPECT_EQ(store().getString("visitorNickName"), account->nickName);
    // The default is true, so a missing key fails here just as a stored true would.
    EXPECT_FALSE(store().getBool("UserOrVisitorSinin", true));
    EXPECT_EQ(store().getString("loginTitle"), shell::stringsText("visitor"));
    // Reads the settings file as raw text, so the plain password would be found under any key.
    std::ifstream in(store().filePath());
    std::stringstream file;
    file << in.rdbuf();
    EXPECT_EQ(file.str().find("right1"), std::string::npos) << "only digests are stored";
}

TEST_F(VisitorLogTest, ARequestThatCannotBeSentAndALostConnection) {
    open();
    // The transport is still held by another connection: not sent.
    kovitest::ScriptedPeer peer;
    holdTransport(peer);
    confirm("abc123");
    // The refusal comes from the local transport, so the box is there at once, without waiting for
    // a server.
    ASSERT_NE(failureBox(), nullptr);
    EXPECT_EQ(dialog->getChildByTag(VisitorLog::kTagBusy), nullptr);
    world.session.step();
    EXPECT_TRUE(backend().drewText(shell::loginText("isConnect")));
    // Also registers the lobby client with the transport again, which the idle receiver had taken
    // over; the second half depends on it.
    releaseTransport();
    failureBox()->removeFromParent();

    // The server closes before it answers: the busy layer must not stay.
    LobbyAddress::set(peer.host(), peer.port());
    confirm("abc123");
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(peer.expectValidation());
    // By now the peer has seen the connection's validation, so the close hits a request under way
    // and not a failed connect.
    peer.close();
    ASSERT_TRUE(stepUntil([&] { return failureBox() != nullptr; }));
    EXPECT_EQ(dialog->getChildByTag(VisitorLog::kTagBusy), nullptr);
    world.session.step();
    EXPECT_TRUE(backend().drewText(shell::loginText("isBankConnect")));
    EXPECT_TRUE(eng::Director::getInstance()->getEventDispatcher().isEnabled());
}

TEST_F(VisitorLogTest, AResultQueuedForAClosedDialogReachesNothing) {
    open();
    confirm("abc123");
    // Waits without stepping a frame, so the result stays in the queue while the dialog is taken
    // away.
    ASSERT_TRUE(
        testsupport::waitUntil([] { return eng::MainThreadQueue::instance().pending() > 0; }));
    dialog->removeFromParent();
    dialog = nullptr;
    // Removing the dialog from its parent may leave a reference in the pool; draining it lets the
    // dialog really be destroyed before the result runs.
    eng::AutoreleasePool::instance().drain();
    // Once the connection has finished, the drain that follows also covers its last events.
    ASSERT_TRUE(transportFree());
    eng::MainThreadQueue::instance().drain();
    // The name is stored on a successful sign-in, so its absence shows that the late result was
    // not handled.
    EXPECT_FALSE(store().contains("visitorName"));
    // confirm() switched input off, and the dialog that would switch it on again is gone. The
    // dispatcher belongs to the shared director, so the test restores it.
    eng::Director::getInstance()->getEventDispatcher().setEnabled(true);
}

}  // namespace

// The login scene, its quit dialog and its sign-in handlers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "LoginScene.h"
#include "ScriptedPeer.h"
#include "ShellFixture.h"
#include "ShellText.h"
#include "VisitorLog.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/NativeMethods.h"

namespace {

using namespace shelltest;

// Shows the login scene in the shared shell fixture. Button positions are given relative to the
// log frame, as the scene's layout is checked that way.
class LoginTest : public ShellFixture {
protected:
    LoginScene* show() {
        world.run(LoginScene::createScene());
        return runningScreen<LoginScene>();
    }
    // F, the log frame's position.
    static eng::Vec2 frame() { return {315, 115}; }
};

// Stored values run from 1 to 101 and map to 0 to 1: 51 gives (51 - 1) / 100 = 0.5, 1 gives
// silence and 101 full volume. A stored 0 lies outside that range and gives the default 0.5.
TEST(LoginVolumes, StoredSoundSettingsGiveTheVolumes) {
    struct Case {
        int voice;
        double music, effect;
        float wantMusic, wantEffect;
    } cases[] = {
        {0, 0, 0, 0.5f, 0.5f},
        {1, 51, 1, 0.5f, 0},
        {2, 1, 101, 0, 1},
    };
    testsupport::TempDir dir;
    eng::SettingsStore store(dir.path());
    // The cases share one store, so each must write all three keys or it would inherit values from
    // the case before.
    for (const Case& c : cases) {
        store.setInt("VoiceSwitch", c.voice);
        store.setDouble("MusicValue", c.music);
        store.setDouble("EffectValue", c.effect);
        const shell::Volumes v = shell::storedVolumes(store);
        EXPECT_FLOAT_EQ(v.music, c.wantMusic) << c.music;
        EXPECT_FLOAT_EQ(v.effect, c.wantEffect) << c.effect;
    }
}

TEST_F(LoginTest, PageShowsTheStoredIdentityAndPlaysTheSignInMusic) {
    store().setString("loginTitle", "Guest title");
    store().setString("visitorNickName", "Nick");
    store().setInt("gameId", 123456);
    // 51 is the middle of the stored range, hence the music volume 0.5 expected below.
    store().setDouble("MusicValue", 51);
    store().setInt("VoiceSwitch", 1);
    show();
    const eng::Vec2 f = frame();
    EXPECT_TRUE(backend().drewPictureAt("loginPage/logFrame.png", f));
    // With the frame at {315, 115}, the start button is at {315, 100}, help at {315, 70} and the
    // head picture at {280, 150}.
    EXPECT_TRUE(backend().drewPictureAt("loginPage/gameStartNormal.png", {f.x, f.y - 15}));
    EXPECT_TRUE(backend().drewPictureAt("loginPage/gameHelpNormal.png", {f.x, f.y - 45}));
    EXPECT_TRUE(backend().drewPictureAt("FenralloPage/headBg.png", {f.x - 35, f.y + 35}));
    EXPECT_TRUE(backend().drewText("Guest title"));
    EXPECT_TRUE(backend().drewText("Nick"));
    EXPECT_TRUE(backend().drewText("123456"));
    auto& audio = backend().headlessAudio();
    EXPECT_EQ(audio.currentMusic(), "Sound/LOGON.wav");
    EXPECT_FLOAT_EQ(audio.musicVolume(), 0.5f);
    // The notice button jumps in from the corner.
    world.session.step(66);
    EXPECT_TRUE(backend().drewPictureAt("loginPage/noticeBotton.png", {45, 225}, 0.5f));
}

TEST_F(LoginTest, WithoutAStoredTitleTheVisitorTextIsShown) {
    show();
    EXPECT_TRUE(backend().drewText(shell::stringsText("visitor")));
}

TEST_F(LoginTest, NoticeWithoutANetworkShowsTheDialogAndComesBackAfterHalfASecond) {
    // Changes the class that is already registered, so the bridge inside the scene gets this
    // answer at its next call.
    eng::NativeRegistry::instance()
        .findClass(AndroidClass::kHostClass)
        ->addMethod("hasNetwork", "()Z",
                    [](const eng::NativeArgs&) { return eng::NativeValue{false}; });
    LoginScene* login = show();
    world.session.step(200);  // the notice button has landed
    backend().tap({45, 225});
    world.session.step();
    ASSERT_NE(login->getChildByTag(LoginScene::kTagFailure), nullptr);
    EXPECT_TRUE(backend().drewText(shell::loginText("islogout_1")));
    auto* menu = login->getChildByTag(LoginScene::kTagMenu);
    // itemAt skips items that are switched off, so null here means that the button cannot be
    // pressed again yet.
    auto* notice = static_cast<eng::Menu*>(menu)->itemAt({45, 225});
    EXPECT_EQ(notice, nullptr) << "switched off";
    // While the dialog is shown no touch reaches the buttons below it.
    backend().tap({315, 100});
    // 40 frames are 0.625 s, past the half second after which the notice button returns. The scene
    // is still the login scene, so the tap on the start button's place was swallowed.
    world.session.step(40);
    EXPECT_NE(runningScreen<LoginScene>(), nullptr);
    EXPECT_NE(static_cast<eng::Menu*>(menu)->itemAt({45, 225}), nullptr) << "on again";
}

TEST_F(LoginTest, BackKeyWalksTheDialogsInOrder) {
    LoginScene* login = show();
    // The step lets the scene act on the key before the case looks at its children.
    auto press = [&] {
        backend().pressBack();
        world.session.step();
    };
    press();
    EXPECT_NE(login->getChildByTag(LoginScene::kTagExitGame), nullptr);
    EXPECT_TRUE(backend().drewText(shell::loginText("isCloseGame")));
    press();
    EXPECT_EQ(login->getChildByTag(LoginScene::kTagExitGame), nullptr);
    press();
    ASSERT_NE(login->getChildByTag(LoginScene::kTagExitGame), nullptr);

    // Cancel closes it and clears the mark: the next back key opens it again.
    auto* exitGame = login->getChildByTag(LoginScene::kTagExitGame);
    // The dialog's first child is the box, and the buttons are placed relative to that box.
    auto* box = exitGame->getChildren().front();
    const eng::Size s = box->getContentSize();
    // Cancel is 40 right of the centre and confirm 40 left of it, both 30 below.
    backend().tap(box->convertToWorldSpace({s.width / 2 + 40, s.height / 2 - 30}));
    world.session.step();
    EXPECT_EQ(login->getChildByTag(LoginScene::kTagExitGame), nullptr);
    // If the mark stayed set, the next back key would try to close a dialog that is already gone.
    EXPECT_FALSE(login->isQuitShown());
    press();
    EXPECT_NE(login->getChildByTag(LoginScene::kTagExitGame), nullptr);
    // Closes the quit dialog again, so the steps below start from a bare page.
    press();

    // A failure dialog goes first.
    login->loginConnectFailure(LoginScene::kStateNoNetwork, shell::loginText("islogout_1"));
    // A second failure while the first is shown is dropped, and the first text stays.
    login->loginConnectFailure(LoginScene::kStateNoNetwork, "second");
    world.session.step();
    EXPECT_FALSE(backend().drewText("second")) << "one failure dialog at a time";
    press();
    EXPECT_EQ(login->getChildByTag(LoginScene::kTagFailure), nullptr);
    // One key press closes one thing: the failure dialog goes and the quit dialog does not open in
    // its place.
    EXPECT_EQ(login->getChildByTag(LoginScene::kTagExitGame), nullptr);

    // Then the visitor dialog: its own failure box first, then the dialog.
    login->visitorBtnCallBackVisitor();
    auto* visitor = static_cast<VisitorLog*>(login->getChildByTag(LoginScene::kTagVisitorDialog));
    ASSERT_NE(visitor, nullptr);
    // Puts a failure box on top of the visitor dialog, so two presses are needed: one for the box
    // and one for the dialog.
    visitor->connectFail("box");
    world.session.step();
    press();
    EXPECT_EQ(visitor->getChildByTag(VisitorLog::kTagFailure), nullptr);
    EXPECT_NE(login->getChildByTag(LoginScene::kTagVisitorDialog), nullptr);
    press();
    EXPECT_EQ(login->getChildByTag(LoginScene::kTagVisitorDialog), nullptr);
}

TEST_F(LoginTest, QuitDialogsConfirmEndsTheApplication) {
    LoginScene* login = show();
    backend().pressBack();
    world.session.step();
    auto* box = login->getChildByTag(LoginScene::kTagExitGame)->getChildren().front();
    const eng::Size s = box->getContentSize();
    // The confirm button, on the left of the box.
    backend().tap(box->convertToWorldSpace({s.width / 2 - 40, s.height / 2 - 30}));
    world.session.step();
    EXPECT_TRUE(eng::Director::getInstance()->isEnded());
}

TEST_F(LoginTest, StartWaitsForAFreeTransportAndIgnoresPressesMeanwhile) {
    std::vector<std::string> lines;
    eng::setLogSink(
        [&](eng::LogLevel, const std::string&, const std::string& text) { lines.push_back(text); });
    show();
    kovitest::ScriptedPeer peer;
    // Keeps the transport busy, so the start button cannot lead to the next scene yet.
    holdTransport(peer);
    const eng::Vec2 f = frame();
    backend().tap({f.x, f.y - 15});
    world.session.step(5);
    backend().tap({f.x, f.y - 45});  // help, while waiting
    world.session.step(5);
    EXPECT_NE(runningScreen<LoginScene>(), nullptr);
    // A help press that got through would have logged a gameHelp call.
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const std::string& t) {
        return t.find("gameHelp") != std::string::npos;
    }));
    releaseTransport();
    // With the transport free, the start press from before is carried out without a second tap.
    world.session.step(2);
    EXPECT_NE(runningScreen<HallStandIn>(), nullptr);
    eng::setLogSink({});
}

TEST_F(LoginTest, SignInTimeOutIsCancelledByTheAnswer) {
    // The sign-in takes its password digest from the store, so one is put there first.
    const auto digest = shell::digestToData(defaultVisitorPasswordDigest());
    store().setData("VisitorBankPassword", digest.data(), digest.size());
    AndroidClass android;

    {  // no answer: the time-out shows its prompt after 35 s
        // Takes the connection but never answers, so only the time-out can end the sign-in.
        kovitest::ScriptedPeer silent;
        LobbyAddress::set(silent.host(), silent.port());
        LoginScene* login = show();
        login->loginEngineConnect();
        login->onVisitorLogonLobbyClick("phone", android.getUUID(), android.getMachineID());
        ASSERT_TRUE(silent.accept());
        // 34.9 s is just short of the 35 s limit. The 0.2 s below bring it to 35.1 s, so the
        // prompt has to appear between the two checks.
        world.session.advance(34.9f);
        EXPECT_EQ(login->getChildByTag(LoginScene::kTagFailure), nullptr);
        world.session.advance(0.2f);
        EXPECT_NE(login->getChildByTag(LoginScene::kTagFailure), nullptr);
        EXPECT_TRUE(backend().drewText(shell::loginText("islogout")));
        // The time-out shows a prompt, but the connection is still there. It has to end before the
        // second block can sign in.
        silent.close();
        ASSERT_TRUE(transportFree());
    }
    {  // answered: no prompt later; the end of lists sets the title
        // Back to the fixture's server, which does answer.
        LobbyAddress::set("127.0.0.1", port);
        LoginScene* login = show();
        login->loginEngineConnect();
        // cancelBtnCallBack is the only caller of loginEngineConnect and marks
        // the sign-in failed; here the handlers run as a fresh sign-in would.
        login->onVisitorLogonLobbyClick("phone", android.getUUID(), android.getMachineID());
        ASSERT_TRUE(stepUntil([&] { return store().getString("loginTitle") != ""; }));
        ASSERT_TRUE(transportFree());
        // Goes past the 35 s limit: a time-out that the answer had not cancelled would show its
        // prompt here.
        world.session.advance(36);
        EXPECT_EQ(login->getChildByTag(LoginScene::kTagFailure), nullptr);
        // The default is true, so this passes only if false was really stored.
        EXPECT_FALSE(store().getBool("UserOrVisitorSinin", true));
    }
}

TEST_F(LoginTest, ARefusedSignInOffersTheAccountAndVisitorButtons) {
    // The server expects another password than the default digest stored below, so the sign-in is
    // refused.
    knownVisitorWithPassword("other1");
    const auto digest = shell::digestToData(defaultVisitorPasswordDigest());
    store().setData("VisitorBankPassword", digest.data(), digest.size());
    LoginScene* login = show();
    login->loginEngineConnect();
    AndroidClass android;
    login->onVisitorLogonLobbyClick("phone", android.getUUID(), android.getMachineID());
    // The refusal arrives over a real connection, so the case steps frames until the dialog is
    // there instead of counting them.
    ASSERT_TRUE(stepUntil([&] { return login->getChildByTag(LoginScene::kTagFailure); }));
    world.session.step();
    EXPECT_TRUE(login->isSignInFailed());
    EXPECT_TRUE(backend().drewText(shell::loginText("visitor")));
    auto* box = login->getChildByTag(LoginScene::kTagFailure);
    const eng::Size s = box->getContentSize();
    // The right-hand button of the refusal box, which leads to the visitor dialog.
    backend().tap(box->convertToWorldSpace({s.width / 2 + 50, s.height / 2 - 40}));
    world.session.step();
    EXPECT_NE(login->getChildByTag(LoginScene::kTagVisitorDialog), nullptr);
}

}  // namespace

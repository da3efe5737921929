// The loading scene: its timeline, the automatic visitor sign-in against the
// local lobby server, and every way it can end.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "KoviClientConfig.h"
#include "Loading.h"
#include "LoginScene.h"
#include "ScriptedPeer.h"
#include "ShellFixture.h"
#include "ShellText.h"
#include "VisitorLog.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/ProgressTimer.h"

namespace {

using namespace shelltest;

// Drives Loading through the shared shell fixture. Frames advance only when a case steps the
// session, so times are counted in frames and not in real time.
class LoadingTest : public ShellFixture {
protected:
    // Not the first start: the splash comes at once.
    Loading* start(bool firstStart = false) {
        if (!firstStart) {
            // A stored "MMPay" is what tells the scene that this is a later start. On a first
            // start the scene writes the 1 itself.
            store().setInt("MMPay", 1);
        }
        world.run(Loading::createScene());
        // The pointer belongs to the running scene, so it must not be used once another scene has
        // replaced it.
        return runningScreen<Loading>();
    }
    float bar(Loading* l) { return l->getProgressBar()->getPercentage(); }
    std::string settingsFile() {
        // Reads the file and not the store, so a case sees what has really reached the disk.
        std::ifstream in(store().filePath());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // A clock a case may set for a while: the fixture's lobby server reads
    // the clock until TearDown has stopped it, so it outlives the case.
    eng::ManualClock manualClock{std::chrono::hours(1)};
};

TEST_F(LoadingTest, BarTimelineAndTheRequestAtTwoPointTwoSeconds) {
    Loading* l = start();
    ASSERT_NE(l, nullptr);
    // The caption picture is part of the splash, so finding it in the first frame shows that there
    // was no first-start delay.
    EXPECT_TRUE(backend().drewPictureAt("loginPage/loading_005.png", {200, 22}));
    // The scene's actions start counting with the frame after the one that
    // showed it; times below are from then, in frames of 1/64 s.
    world.session.step();
    world.session.step(64);  // 1 s
    // The bar fills at 45 per second: 45 after 64 frames, 90 after 128.
    EXPECT_NEAR(bar(l), 45, 0.01);
    world.session.step(64);  // 2 s
    EXPECT_NEAR(bar(l), 90, 0.01);
    world.session.step(12);  // 2.1875 s: still held, nothing sent
    EXPECT_NEAR(bar(l), 90, 0.01);
    EXPECT_FALSE(store().contains("loginTitle"));
    EXPECT_EQ(LobbyEngine::getInstance()->getPendingOp(), LOBBY_OP_NONE);
    // Frame 141 is the first at or past 2.2 s: 140 / 64 = 2.1875 and 141 / 64 = 2.203. The title
    // is stored in that same frame.
    world.session.step();  // 2.203 s
    EXPECT_EQ(store().getString("loginTitle"), shell::stringsText("visitor"));
    ASSERT_TRUE(stepUntil([&] { return runningScreen<LoginScene>() != nullptr; }));
    EXPECT_EQ(accounts.size(), 1u);
}

TEST_F(LoadingTest, BarShowsOneBandOfTheStripAboveTheCaption) {
    start();
    const float scale = eng::Director::getInstance()->getContentScaleFactor();
    // Content size is in points, so it is scaled to pixels and divided by the six bands of the
    // strip. A strip 60 points high at scale 2 would have 120 pixels, 20 for each band, drawn 10
    // points high.
    const float bandPixels =
        eng::Sprite::create("loginPage/loding.png")->getContentSize().height * scale / 6;
    const auto captions = backend().findPicture("loginPage/loading_005.png");
    ASSERT_EQ(captions.size(), 1u);
    const float captionTop = eng::HeadlessBackend::bounds(*captions[0]).maxY();
    // Samples the picture every tenth of a second while the bar runs, so a band of the wrong
    // height or place shows up in more than one frame.
    for (int frame = 0; frame < 6; ++frame) {
        world.session.advance(0.1f);
        const auto drawn = backend().findPicture("loginPage/loding.png");
        // Fatal, because with nothing drawn the loop below would check nothing and still pass.
        ASSERT_FALSE(drawn.empty()) << backend().describe();
        for (const eng::DrawCommand* c : drawn) {
            // The source rectangle is measured in texture pixels, the drawn bounds below in
            // points, hence the division by scale there.
            EXPECT_NEAR(c->source.size.height, bandPixels, 0.5f) << "frame " << frame;
            const eng::Rect r = eng::HeadlessBackend::bounds(*c);
            EXPECT_NEAR(r.size.height, bandPixels / scale, 0.5f) << "frame " << frame;
            EXPECT_GT(r.minY(), captionTop) << "frame " << frame;
        }
    }
}

TEST_F(LoadingTest, FirstStartWaitsHalfASecondAndStoresOnlyTheDefaultsDigests) {
    Loading* l = start(/*firstStart=*/true);
    EXPECT_EQ(store().getInt("MMPay"), 1);
    EXPECT_FALSE(backend().drewPictureAt("loginPage/loading_005.png", {200, 22}));
    // 32 frames of 1/64 s are the half second that a first start waits before the splash.
    world.session.step(32);
    EXPECT_TRUE(backend().drewPictureAt("loginPage/loading_005.png", {200, 22}));
    ASSERT_NE(l->getProgressBar(), nullptr);

    ASSERT_TRUE(stepUntil([&] { return runningScreen<LoginScene>() != nullptr; }));
    // No password was stored, so the scene has to fall back on the default one and save its
    // digest.
    const Digest16 want = defaultVisitorPasswordDigest();
    EXPECT_EQ(shell::digestFromData(store().getData("VisitorBankPassword")).toUtf8(),
              want.toUtf8());
    EXPECT_EQ(store().getData("VisitorBankPassword").size(), 66u);
    EXPECT_EQ(store().getString("VisitorPasswordASCII"),
              asciiDigest(kovi_config::kDefaultVisitorPassword));
    // The server got the same digest; the password itself is nowhere on disk.
    const auto account = accounts.findByMachineId(AndroidClass().getMachineID());
    ASSERT_TRUE(account);
    EXPECT_EQ(account->password, want.toUtf8());
    // Finding the digest also proves that the right file was read; an empty text would pass the
    // search for the password without showing anything.
    const std::string file = settingsFile();
    EXPECT_NE(file.find(want.toUtf8()), std::string::npos) << "flushed";
    EXPECT_EQ(file.find(kovi_config::kDefaultVisitorPassword), std::string::npos);
}

TEST_F(LoadingTest, AStoredDigestIsSentUnchangedAndNotRewritten) {
    const Digest16 mine = passwordDigest("abc123");
    const auto data = shell::digestToData(mine);
    store().setData("VisitorBankPassword", data.data(), data.size());
    // The server account gets the same password as the stored digest, so the sign-in succeeds only
    // if that digest is sent as it is.
    knownVisitorWithPassword("abc123");
    start();
    ASSERT_TRUE(stepUntil([&] { return runningScreen<LoginScene>() != nullptr; }));
    EXPECT_EQ(store().getData("VisitorBankPassword"), data);
    // The default-password path writes this key, as the first-start case shows, so its absence
    // means that path was not taken.
    EXPECT_FALSE(store().contains("VisitorPasswordASCII"));
}

TEST_F(LoadingTest, AcceptanceStoresTheIdentityAndWaitsForAFreeTransport) {
    // Any value other than 0 counts as a stored face id and must survive the acceptance.
    store().setInt("visitorFacedId", 5);
    Loading* l = start();
    ASSERT_TRUE(stepUntil([&] { return store().contains("gameId"); }));
    const auto account = accounts.findByMachineId(AndroidClass().getMachineID());
    ASSERT_TRUE(account);
    // The expected values come from the server's own account record, so the case does not depend
    // on which ids the server hands out.
    EXPECT_EQ(store().getInt("id"), static_cast<int>(account->userId));
    EXPECT_EQ(store().getInt("gameId"), static_cast<int>(account->gameId));
    EXPECT_EQ(store().getString("userNickname"), account->nickName);
    EXPECT_EQ(store().getInt("visitorFacedId"), 5) << "a face id already stored stays";
    // "visitorName" was empty: the visitor's own keys follow the account.
    EXPECT_EQ(store().getString("visitorNickName"), account->nickName);
    EXPECT_EQ(store().getInt("visitorId"), static_cast<int>(account->userId));
    EXPECT_EQ(store().getInt("visitorGameId"), static_cast<int>(account->gameId));
    ASSERT_TRUE(stepUntil([&] { return runningScreen<LoginScene>() != nullptr; }));
    (void)l;

    // The end of lists while a connection still holds the transport: the
    // login scene waits for it, drawing meanwhile.
    kovitest::ScriptedPeer peer;
    Loading* again = start();
    // The ten frames stepped below are far short of the 141 after which the scene sends its own
    // request, so its sign-in does not interfere with the held connection.
    holdTransport(peer);
    // Called directly, in place of a server that sends its lists to the end.
    again->registListFinCallback();
    const uint64_t drawn = backend().framesRendered();
    world.session.step(10);
    EXPECT_NE(runningScreen<Loading>(), nullptr);
    // One rendered frame for each step proves that the wait does not block the main thread.
    EXPECT_EQ(backend().framesRendered(), drawn + 10);
    releaseTransport();
    world.session.step(2);
    EXPECT_NE(runningScreen<LoginScene>(), nullptr);
}

TEST_F(LoadingTest, AFaceIdIsStoredWhenNoneWas) {
    start();
    ASSERT_TRUE(stepUntil([&] { return runningScreen<LoginScene>() != nullptr; }));
    const auto account = accounts.findByMachineId(AndroidClass().getMachineID());
    ASSERT_TRUE(account);
    // The first sign-in created the account. Changing it on the server makes the second sign-in
    // carry face id 17.
    ASSERT_TRUE(accounts.update(account->userId, [](kovi::server::Account& a) {
        a.faceId = 17;
        return true;
    }));
    // 0 counts as no face id, so the one from the server is taken.
    store().setInt("visitorFacedId", 0);
    // A name in "visitorName" is what keeps the scene from overwriting the visitor's own keys.
    store().setString("visitorName", "my phone");
    store().setString("visitorNickName", "kept");
    // The first scene's connection must have let go of the transport before a second scene can
    // sign in.
    ASSERT_TRUE(transportFree());
    start();
    ASSERT_TRUE(stepUntil([&] { return runningScreen<LoginScene>() != nullptr; }));
    EXPECT_EQ(store().getInt("visitorFacedId"), 17);
    // A visitor dialog once succeeded: its keys stay.
    EXPECT_EQ(store().getString("visitorNickName"), "kept");
    // The account copy was taken before the update, but the update changed only the face id, so
    // the nickname still matches.
    EXPECT_EQ(store().getString("userNickname"), account->nickName);
}

TEST_F(LoadingTest, RefusalOpensTheVisitorDialogWithoutTheServersText) {
    // The store holds no digest, so the scene sends the default one, which does not match this
    // account and is refused.
    knownVisitorWithPassword("other1");
    Loading* l = start();
    ASSERT_TRUE(stepUntil([&] { return childOf<VisitorLog>(l) != nullptr; }));
    EXPECT_EQ(childOf<VisitorLog>(l)->getLocalZOrder(), 8);
    world.session.step();
    EXPECT_TRUE(backend().drewPictureAt(
        "bank/visitorLog.png",
        {200, 120 + eng::Sprite::create("common/popBox.png")->getContentSize().height / 2 - 16}));
    EXPECT_FALSE(backend().drewText("The visitor password is wrong."));
    world.session.step(16);
    // A quarter of a second after the refusal the bar has still not moved on from 98.
    EXPECT_NEAR(bar(l), 98, 0.01) << "the bar stays where the refusal left it";
    // The server then closes the connection: nothing more is shown.
    ASSERT_TRUE(transportFree());
    // Gives a failure dialog a few frames in which it could appear, so that its absence means
    // something.
    world.session.step(4);
    EXPECT_EQ(l->getChildByTag(Loading::kTagFailure), nullptr);
}

// Answers a visitor sign-in and closes before the room list.
class AcceptThenClose final : public kovi::server::Service {
public:
    const char* name() const override { return "accept-then-close"; }
    // Takes any packet as the sign-in, whatever its ids and content, and replies with a fixed
    // identity.
    bool onPacket(kovi::server::Connection& c, uint16_t, uint16_t,
                  std::span<const uint8_t>) override {
        LobbyLogonSuccess ok;
        ok.userId = 4242;
        ok.gameId = 424242;
        ok.nickName = Name16::fromUtf8("closer");
        const auto bytes = rec::encode(ok);
        c.send(MDM_MB_LOGON, SUB_MB_LOGON_SUCCESS, bytes);
        // The close takes effect only after the reply has been sent, so the client sees the
        // acceptance first and the lost connection second.
        c.closeAfterSend();
        return true;
    }
};

TEST_F(LoadingTest, EachLostConnectionShowsTheFailureDialog) {
    const std::string isConnect = shell::loginText("isConnect");
    // Waits for the dialog, then checks its text and both buttons. An assertion that fails in here
    // leaves only the lambda, and ASSERT_TRUE needs it to return void.
    auto expectFailureDialog = [&](Loading* l, const char* what) {
        ASSERT_TRUE(stepUntil([&] { return l->getChildByTag(Loading::kTagFailure) != nullptr; }))
            << what;
        // The dialog exists as a node before it has been drawn, and the checks below look at drawn
        // output.
        world.session.step();
        EXPECT_TRUE(backend().drewText(isConnect)) << what;
        EXPECT_FALSE(backend().findPicture("common/exit.png").empty()) << what;
        EXPECT_FALSE(backend().findPicture("common/again.png").empty()) << what;
        // The next block starts another scene, which needs the transport that this connection
        // still used.
        ASSERT_TRUE(transportFree());
    };

    {  // socket error: nobody listens
        unsigned short gone;
        {
            kovitest::ScriptedPeer closed;
            // The port belonged to a real listener that ends with this scope, so nothing answers
            // there any more.
            gone = closed.port();
        }
        LobbyAddress::set("127.0.0.1", gone);
        expectFailureDialog(start(), "socket error");
    }
    {  // closed by the server after the acceptance, before the lists
        // Declared before the server that uses it, so it is destroyed after it.
        AcceptThenClose closer;
        kovi::server::Server other;
        std::string error;
        // Port 0 lets the system pick a free port, and the one picked is returned.
        const int p = other.listen("127.0.0.1", 0, &closer, &error);
        ASSERT_GT(p, 0) << error;
        other.start();
        LobbyAddress::set("127.0.0.1", static_cast<unsigned short>(p));
        expectFailureDialog(start(), "closed after acceptance");
        EXPECT_EQ(store().getInt("id"), 4242) << "the acceptance was stored";
        other.stop();
    }
    {  // nothing heard for more than 60 s
        eng::ManualClock& clock = manualClock;
        eng::ScopedClock scoped(clock);
        kovitest::ScriptedPeer silent;
        LobbyAddress::set(silent.host(), silent.port());
        Loading* l = start();
        // 150 frames are about 2.34 s, past the 2.2 s at which the scene connects, so the peer has
        // a connection to accept.
        world.session.step(150);
        ASSERT_TRUE(silent.accept());
        ASSERT_TRUE(silent.expectValidation());
        ASSERT_TRUE(NetEngine::getInstance()->awaitFreshStep());
        // Moves just past the 60 s limit at once, without any real waiting.
        clock.advance(61s);
        expectFailureDialog(l, "heartbeat lost");
        // The connection thread reads this clock until it has ended.
        ASSERT_TRUE(NetEngine::getInstance()->waitForConnectionResource(10s));
    }
}

TEST_F(LoadingTest, RetryBuildsANewLoadingSceneAndExitEndsTheApplication) {
    std::vector<std::string> lines;
    eng::setLogSink(
        [&](eng::LogLevel, const std::string&, const std::string& text) { lines.push_back(text); });
    // Counts the lines that start with this text. A loading scene logs one when it starts, so the
    // count tells how many have been built.
    auto mmPayInits = [&] {
        return std::count_if(lines.begin(), lines.end(),
                             [](const std::string& t) { return t.find("MMPayInit") == 0; });
    };
    unsigned short gone;
    {
        kovitest::ScriptedPeer closed;
        gone = closed.port();
    }
    LobbyAddress::set("127.0.0.1", gone);
    Loading* first = start();
    ASSERT_TRUE(stepUntil([&] { return first->getChildByTag(Loading::kTagFailure) != nullptr; }));
    EXPECT_EQ(mmPayInits(), 1);
    ASSERT_TRUE(transportFree());

    // Points back at the fixture's server before the tap, because the new scene connects to
    // whatever address is set by then.
    LobbyAddress::set("127.0.0.1", port);
    auto* box = first->getChildByTag(Loading::kTagFailure);
    const eng::Size s = box->getContentSize();
    // The retry button sits 50 right of and 40 below the centre of the box. Taps take world
    // coordinates, so the box converts them.
    backend().tap(box->convertToWorldSpace({s.width / 2 + 50, s.height / 2 - 40}));
    world.session.step(2);
    Loading* second = runningScreen<Loading>();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(mmPayInits(), 2);
    ASSERT_TRUE(stepUntil([&] { return runningScreen<LoginScene>() != nullptr; }))
        << "the new scene signs in again";

    LobbyAddress::set("127.0.0.1", gone);
    Loading* third = start();
    ASSERT_TRUE(stepUntil([&] { return third->getChildByTag(Loading::kTagFailure) != nullptr; }));
    box = third->getChildByTag(Loading::kTagFailure);
    // The exit button mirrors the retry button on the left. The size read from the first box
    // serves here too.
    backend().tap(box->convertToWorldSpace({s.width / 2 - 50, s.height / 2 - 40}));
    world.session.step(2);
    EXPECT_TRUE(eng::Director::getInstance()->isEnded());
    // The sink writes into the local vector, so it has to go before the vector does.
    eng::setLogSink({});
}

TEST_F(LoadingTest, AResultQueuedForADestroyedSceneReachesNothing) {
    start();
    // One frame that shows the scene and 141 more to pass 2.2 s, so the request has just been
    // sent.
    world.session.step(142);
    ASSERT_NE(LobbyEngine::getInstance()->getPendingOp(), LOBBY_OP_NONE);
    // The answer waits in the main-thread queue while the scene goes.
    ASSERT_TRUE(
        testsupport::waitUntil([] { return eng::MainThreadQueue::instance().pending() > 0; }));
    // Destroys the scene while its answer is still queued.
    eng::Director::getInstance()->reset();
    ASSERT_TRUE(transportFree());
    // Runs the queued answer now. It has to find its scene gone and neither store an identity nor
    // touch a freed object.
    eng::MainThreadQueue::instance().drain();
    EXPECT_FALSE(store().contains("gameId"));
    EXPECT_EQ(eng::Director::getInstance()->getRunningScene(), nullptr);
}

}  // namespace

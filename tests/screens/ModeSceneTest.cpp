// The lobby hall and its bottom bar on the headless backend with the real
// assets, against the local lobby and game servers over loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AccountStore.h"
#include "Android/AndroidClass.h"
#include "Bank/BankPasswordClass.h"
#include "BottomFunction.h"
#include "Game/ZarnikGameRoom.h"
#include "GameServer.h"
#include "KoviClientConfig.h"
#include "LobbyEngine.h"
#include "LobbyServer.h"
#include "LoginScene.h"
#include "ModeScene.h"
#include "Modules.h"
#include "NetEngine.h"
#include "NetworkReset.h"
#include "Protocol/Encoding.h"
#include "Protocol/RecordCodec.h"
#include "ScreenTestUtil.h"
#include "ServerCore.h"
#include "SingleClass.h"
#include "UserClass.h"
#include "VisibleRect.h"
#include "engine/Dictionary.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/NativeMethods.h"
#include "engine/SettingsStore.h"

namespace {

using testsupport::ScreenWorld;

// Reads the shipped strings file again on each call, so expectations follow the text in the assets
// instead of repeating it here.
std::string stringsText(const char* key) {
    return eng::Dictionary::createWithContentsOfFile("fonts/strings.xml").valueForKey(key);
}

// Frames until `done` holds, with real time passing for the connection thread.
template <typename Done>
bool stepUntil(ScreenWorld& world, Done done) {
    // The deadline uses the steady clock, so a change of the system time can't shorten or stretch
    // the wait. The condition is tested before the first frame, so one that already holds costs no
    // step, and a timeout comes back as false for the caller to assert on.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        world.session.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Searches the direct children only, by type and not by tag. The scene must not be null; null
// comes back when it holds no hall.
ModeScene* hallOf(eng::Scene* scene) {
    for (eng::Node* child : scene->getChildren()) {
        if (auto* hall = dynamic_cast<ModeScene*>(child)) {
            return hall;
        }
    }
    return nullptr;
}

// Null means either that no scene runs or that the running scene has no hall in it. The tests rely
// on the second case to see that the hall has been left.
ModeScene* runningHall() {
    eng::Scene* s = eng::Director::getInstance()->getRunningScene();
    return s != nullptr ? hallOf(s) : nullptr;
}

// The cast turns a missing child and a child of another type into the same null, so one check
// covers both. The hall itself must not be null.
BottomFunction* barOf(ModeScene* hall) {
    return dynamic_cast<BottomFunction*>(hall->getChildByTag(ModeScene::kTagBottom));
}

// Gives a connection that is still closing up to ten seconds to let go of the shared NetEngine
// before the next user needs it.
void freeTransport() {
    NetEngine::getInstance()->waitForConnectionResource(std::chrono::seconds(10));
}

// Lines logged while it lives.
struct LogLines {
    // The sink keeps a pointer to this object, so the object has to stay where it was built until
    // the destructor installs an empty sink. Lines logged before construction are not seen, so
    // create it before the action under test.
    LogLines() {
        eng::setLogSink([this](eng::LogLevel, const std::string& tag, const std::string& text) {
            lines.push_back(tag + ": " + text);
        });
    }
    ~LogLines() { eng::setLogSink({}); }
    bool has(const std::string& part) const {
        for (const auto& l : lines) {
            if (l.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    std::vector<std::string> lines;
};

// A lobby and one room of kind 109 on loopback; the hall's clients (the
// process-wide ones) signed in as a visitor with the default password.
class HallWithServers : public ::testing::Test {
protected:
    // The order matters: the game room listens first because its port has to go into the
    // directory, and the server starts once both listeners are registered.
    void SetUp() override {
        SingleClass::singleClass()->reset();
        std::string error;
        kovi::server::GameRoomOptions o;
        o.kind = 109;
        game = std::make_unique<kovi::server::GameRoomService>(server, accounts, o);
        // Port 0 lets the system pick a free port, so runs don't collide on a fixed number. The
        // call returns the port that was chosen.
        gamePort = static_cast<uint16_t>(server.listen("127.0.0.1", 0, game.get(), &error));
        ASSERT_GT(gamePort, 0) << error;
        // Ports of rooms that are not there: nothing listens on port 1.
        rooms.set({{110, "127.0.0.1", 1},
                   {108, "127.0.0.1", 1},
                   {109, "127.0.0.1", gamePort},
                   {109, "127.0.0.1", 1}});
        lobbyService = std::make_unique<kovi::server::LobbyService>(accounts, rooms);
        lobbyPort =
            static_cast<uint16_t>(server.listen("127.0.0.1", 0, lobbyService.get(), &error));
        ASSERT_GT(lobbyPort, 0) << error;
        server.start();
        freeTransport();
    }

    void TearDown() override {
        // The factory is static, and a test may have stored a lambda that refers to its own
        // locals. Clearing it here keeps the next test from calling into a finished one.
        ModeScene::gameSceneFactory = {};
        // The clients are shut down while the server still runs, so they close against a live
        // peer; the server stops afterwards.
        testsupport::endNetworkClients();
        server.stop();
    }

    // Signs in through the lobby client and stores the identity the way the
    // sign-in screens do.
    void signIn(ScreenWorld& world) {
        LobbyEngine* lobby = LobbyEngine::getInstance();
        lobby->registNetEngine(NetEngine::getInstance());
        // Both flags live on this stack frame and the callbacks hold references to them, which is
        // why the callbacks are emptied again further down.
        bool done = false;
        bool accepted = false;
        lobby->registRegistOrLogonCallback([&](CMD_MB_LogonRsp r) { accepted = r.accepted(); });
        lobby->registListFinCallback([&] { done = true; });
        // A disconnect also ends the wait. A refused or dropped sign-in then fails at once on the
        // accepted check instead of using up the whole timeout.
        lobby->registDiscCallback([&](ENUM_DISC_REASON) { done = true; });
        CMD_MB_LogonOtherPlatform req;
        fillVisitorLogonRequest(req, "hall-phone", "hall-uuid", "hall-machine", 7,
                                defaultVisitorPasswordDigest());
        ASSERT_TRUE(lobby->vistorRegist(req, "127.0.0.1", lobbyPort));
        ASSERT_TRUE(stepUntil(world, [&] { return done; }));
        ASSERT_TRUE(accepted);
        lobby->registRegistOrLogonCallback({});
        lobby->registListFinCallback({});
        lobby->registDiscCallback({});
        // The sign-in connection has to be gone before a test opens the hall or a game room, since
        // they share the one transport.
        freeTransport();
        uint16_t nick[32];
        lobby->getNickName(nick);
        // 32 UTF-16 units need at most 3 bytes each in UTF-8, as a surrogate pair takes 4 bytes
        // for two units. That makes 96 bytes plus a terminator, which fits in 128.
        char text[128];
        UTF16toUTF8(nick, 32, text, sizeof text);
        auto& store = eng::SettingsStore::instance();
        store.setString("visitorNickName", text);
        store.setInt("gameId", static_cast<int>(lobby->getGameId()));
    }

    // Members are destroyed in reverse order. The server goes first, as it was handed raw pointers
    // to both services, then the services, and last the directory and accounts they were built
    // from.
    kovi::server::AccountStore accounts;
    kovi::server::RoomDirectory rooms;
    std::unique_ptr<kovi::server::GameRoomService> game;
    std::unique_ptr<kovi::server::LobbyService> lobbyService;
    kovi::server::Server server;
    uint16_t gamePort = 0;
    uint16_t lobbyPort = 0;
};

TEST_F(HallWithServers, ShowsTheSignedInPlayerAndTheLayout) {
    ScreenWorld world;
    signIn(world);
    LobbyEngine* lobby = LobbyEngine::getInstance();
    world.run(ModeScene::createScene());
    world.session.step();
    auto& b = world.backend();

    // The outer two game pictures stand at equal distances from the centre, c.x / 2 + 16 each.
    // With c.x at 200, for example, they are at 84 and 316, both 116 away.
    const eng::Vec2 c = VisibleRect::center();
    EXPECT_TRUE(b.drewPictureAt("modePage/titleName.png", {c.x, 240 - 19}));
    EXPECT_TRUE(b.drewPictureAt("modePage/mirovel.png", {c.x / 2 - 16, c.y}));
    EXPECT_TRUE(b.drewPictureAt("modePage/tazorin.png", c));
    EXPECT_TRUE(b.drewPictureAt("modePage/fenrallo.png", {c.x * 1.5f + 16, c.y}));
    EXPECT_TRUE(b.drewPictureAt("modePage/horn1.png", {30, 240 - 46}, 1));

    const uint16_t face = lobby->getFaceId();
    ASSERT_LT(face, 240);
    EXPECT_FALSE(b.findPicture(UserClass::avatarPath(face)).empty());
    // The fallback of -1 can't equal an unsigned face id, so a key that was never written fails
    // the check.
    EXPECT_EQ(eng::SettingsStore::instance().getInt("FacedId", -1), face);
    EXPECT_TRUE(b.drewText(std::to_string(lobby->getGameId())));
    EXPECT_TRUE(b.drewText(eng::SettingsStore::instance().getString("visitorNickName")));
    BottomFunction* bar = barOf(runningHall());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->goldLabel()->getString(),
              BottomFunction::getPutMoneyStringByInt(lobby->getScore()));
    EXPECT_TRUE(b.drewText(bar->goldLabel()->getString()));

    // Entering took the transport back for the lobby and cleared the game.
    EXPECT_EQ(SingleClass::singleClass()->currentGame, 0);
    EXPECT_EQ(b.headlessAudio().currentMusic(), "Sound/LOBBY.ogg");
    EXPECT_FLOAT_EQ(b.headlessAudio().musicVolume(), 0.5f);  // never saved
}

TEST_F(HallWithServers, GameChoiceConnectsToTheFirstRoomOfItsKind) {
    ScreenWorld world;
    signIn(world);
    int shownGame = 0;
    ModeScene::gameSceneFactory = [&](int g) {
        shownGame = g;
        return eng::Scene::create();
    };
    world.run(ModeScene::createScene());
    ModeScene* hall = runningHall();
    // The animal-wheel room stands behind rooms of the other two kinds.
    world.backend().tap(VisibleRect::center());
    world.session.step();
    // While the connection is being made, the waiting layer is up and the back key is off, so the
    // player can't leave halfway through.
    EXPECT_NE(hall->getChildByTag(ModeScene::kTagWaiting), nullptr);
    EXPECT_FALSE(hall->backKeyListening());
    EXPECT_EQ(SingleClass::singleClass()->currentGame, 2);

    ASSERT_TRUE(stepUntil(world, [&] { return shownGame != 0; }));
    EXPECT_EQ(shownGame, 2);
    // The directory lists kind 109 twice, first with the real port and then with port 1. A
    // connected room therefore shows that the first entry was taken.
    EXPECT_EQ(ZarnikGameRoom::getInstance()->GetRoomState(), GameRoom::ROOM_CONNECTED);
    // The factory has run by now, but the new scene replaces the hall on a following frame, hence
    // one more step.
    world.session.step();
    EXPECT_EQ(runningHall(), nullptr);
}

// No factory is set here, so there is no scene to change to. The hall has to stay the running
// scene, which also keeps the hall pointer valid during the waits.
TEST_F(HallWithServers, GameNotBuiltYetGivesTheRoomUpWithThePrompt) {
    ScreenWorld world;
    signIn(world);
    world.run(ModeScene::createScene());
    ModeScene* hall = runningHall();
    hall->tigerButtonTo();
    ASSERT_TRUE(stepUntil(world, [&] { return hall->getChildByTag(ModeScene::kTagPrompt); }));
    EXPECT_EQ(runningHall(), hall);
    EXPECT_TRUE(world.backend().drewText(stringsText("Disconect")));
    // The room may reach the idle state some frames after the prompt appears, so this is waited
    // for and not checked at once.
    EXPECT_TRUE(stepUntil(world, [] {
        return ZarnikGameRoom::getInstance()->GetRoomState() == GameRoom::ROOM_IDLE;
    }));
}

TEST_F(HallWithServers, KindWithoutRoomShowsThePromptAndConfirmGoesBack) {
    // Replaces the directory with one that lacks kind 108. It has to happen before signIn, because
    // that is when the lobby sends the room list.
    rooms.set({{109, "127.0.0.1", gamePort}, {110, "127.0.0.1", gamePort}});
    ScreenWorld world;
    signIn(world);
    world.run(ModeScene::createScene());
    ModeScene* hall = runningHall();
    LogLines log;
    hall->carButtonTo();
    ASSERT_TRUE(stepUntil(world, [&] { return hall->getChildByTag(ModeScene::kTagPrompt); }));
    EXPECT_TRUE(log.has("Kovi.C: Game Room(108, 0) of kind Not found."));
    EXPECT_EQ(SingleClass::singleClass()->currentGame, 1);  // left as chosen
    EXPECT_NE(hall->getChildByTag(ModeScene::kTagWaiting), nullptr);

    // The prompt swallows touches below it: a tap on the animal-wheel button does nothing.
    world.backend().tap(VisibleRect::center());
    world.session.step(3);
    // In the hall without a prompt the same tap selects game 2, so a value still at 1 shows that
    // the touch never reached the button.
    EXPECT_EQ(SingleClass::singleClass()->currentGame, 1);

    // Confirming has to undo all that the failed choice left behind: the prompt, the waiting layer
    // beneath it and the disabled back key.
    hall->menuBackCallBack();
    world.session.step();
    EXPECT_EQ(hall->getChildByTag(ModeScene::kTagPrompt), nullptr);
    EXPECT_EQ(hall->getChildByTag(ModeScene::kTagWaiting), nullptr);
    EXPECT_TRUE(hall->backKeyListening());
}

TEST_F(HallWithServers, BackKeyWaitsForTheTransportWithoutBlocking) {
    ScreenWorld world;
    signIn(world);
    world.run(ModeScene::createScene());
    ModeScene* hall = runningHall();
    // An open game connection holds the one transport.
    ZarnikGameRoom* room = ZarnikGameRoom::getInstance();
    room->registNetEngine(NetEngine::getInstance());
    ASSERT_TRUE(room->connect("127.0.0.1", gamePort));
    ASSERT_TRUE(stepUntil(world, [&] { return room->GetRoomState() == GameRoom::ROOM_CONNECTED; }));

    world.backend().pressBack();
    // The frame count is taken after the key press. More than 20 new frames in the next half
    // second prove that waiting for the transport does not hold up the main loop.
    const uint64_t frames = world.backend().framesRendered();
    world.session.advance(0.5f);
    EXPECT_EQ(runningHall(), hall);
    EXPECT_GT(world.backend().framesRendered(), frames + 20);  // still drawing

    room->disconnect();
    ASSERT_TRUE(
        stepUntil(world, [] { return NetEngine::getInstance()->IsConnectionResourceAvailable(); }));
    // The two advances bracket the 0.2 s delay: after 0.1 s the hall must still be there, and
    // after 0.3 s in total it must be gone.
    world.session.advance(0.1f);
    EXPECT_EQ(runningHall(), hall);  // 0.2 s after the transport is free
    world.session.advance(0.2f);
    EXPECT_EQ(runningHall(), nullptr);
}

// The bank as the back key sees it.
class FakeBank : public eng::Layer, public LobbyBankDialog {
public:
    // Tells the back key which tab is open: non-zero for deposit, zero for gift. The back key test
    // sets it to 0.
    int depositTabShown() const override { return depositTab; }
    // Closing forgets the typed password and hands the carried gold to the bar, where a negative
    // amount is skipped. Removal comes last, since afterwards there is no parent to ask and the
    // object may already be destroyed.
    void bankCloseBtn() override {
        SingleClass::singleClass()->bankPassword.clear();
        auto* bar = dynamic_cast<BottomFunction*>(getParent());
        if (bar != nullptr && SingleClass::singleClass()->carriedGold >= 0) {
            bar->setScoreCreate(SingleClass::singleClass()->carriedGold);
        }
        removeFromParent();
    }
    int depositTab = 1;
};

// The parent keeps the layer alive and the returned pointer doesn't own it. Returning it lets
// calls be nested, so that a prompt can be put on the dialog just added.
eng::Node* addLayer(eng::Node* parent, int tag, int z = 5) {
    auto* l = eng::Layer::create();
    parent->addChild(l, z, tag);
    return l;
}

// All dialogs are open at the same time, so the order in which they vanish comes from the back
// key's own chain and not from the order in which they were opened.
TEST(ModeSceneBackKey, ClosesDialogsInTheirFixedOrderThenLeavesForTheLogin) {
    ScreenWorld world;
    SingleClass::singleClass()->reset();
    world.run(ModeScene::createScene());
    ModeScene* hall = runningHall();
    BottomFunction* bar = barOf(hall);
    ASSERT_NE(bar, nullptr);

    addLayer(hall, ModeScene::kTagRelief);
    addLayer(addLayer(hall, ModeScene::kTagSignIn), ModeScene::kTagSignInPrompt);
    addLayer(addLayer(bar, BottomFunction::kTagBankPassword),
             BottomFunction::kTagBankPasswordPrompt);
    addLayer(addLayer(bar, BottomFunction::kTagNewBankPassword),
             BottomFunction::kTagNewBankPasswordPrompt);
    addLayer(bar, BottomFunction::kTagSafetyTips);
    addLayer(bar, BottomFunction::kTagRanking);
    auto* bank = eng::createObject<FakeBank>();
    bank->depositTab = 0;
    bar->addChild(bank, 4, BottomFunction::kTagBank);
    addLayer(bank, ModeScene::kTagBankPrompt);
    eng::Node* confirm = addLayer(bank, ModeScene::kTagGiftConfirm);
    addLayer(addLayer(confirm, ModeScene::kTagGiftConfirmBox), ModeScene::kTagGiftConfirmPrompt);
    eng::Node* tabs = addLayer(bank, ModeScene::kTagBankTabs);
    // This deposit prompt is there to be passed over. With the gift tab showing, no press of the
    // back key may be spent on it, and it goes away together with the bank.
    addLayer(addLayer(tabs, ModeScene::kTagDepositPanel), ModeScene::kTagDepositPrompt);
    eng::Node* gift = addLayer(tabs, ModeScene::kTagGiftPanel);
    addLayer(gift, ModeScene::kTagGiftPrompt);
    SingleClass::singleClass()->carriedGold = 1234567;
    SingleClass::singleClass()->bankPassword = "typed";
    world.session.step();

    auto gone = [](eng::Node* parent, int tag) { return parent->getChildByTag(tag) == nullptr; };
    // These parents are looked up once, before any press. Each is asked about its prompt just in
    // the step that closes that prompt, while the parent is still in the tree; the step after it
    // removes the parent.
    eng::Node* signIn = hall->getChildByTag(ModeScene::kTagSignIn);
    eng::Node* gate = bar->getChildByTag(BottomFunction::kTagBankPassword);
    eng::Node* fresh = bar->getChildByTag(BottomFunction::kTagNewBankPassword);
    eng::Node* box = confirm->getChildByTag(ModeScene::kTagGiftConfirmBox);
    // One entry per press, in the expected order. The check runs before and after the press, so a
    // dialog that closes too early fails just like one that doesn't close.
    struct Step {
        const char* what;
        std::function<bool()> closed;
    } steps[] = {
        {"relief", [&] { return gone(hall, ModeScene::kTagRelief); }},
        {"check-in prompt", [&] { return gone(signIn, ModeScene::kTagSignInPrompt); }},
        {"check-in", [&] { return gone(hall, ModeScene::kTagSignIn); }},
        {"gate prompt", [&] { return gone(gate, BottomFunction::kTagBankPasswordPrompt); }},
        {"gate", [&] { return gone(bar, BottomFunction::kTagBankPassword); }},
        {"new password prompt",
         [&] { return gone(fresh, BottomFunction::kTagNewBankPasswordPrompt); }},
        {"new password", [&] { return gone(bar, BottomFunction::kTagNewBankPassword); }},
        {"safety reminder", [&] { return gone(bar, BottomFunction::kTagSafetyTips); }},
        {"ranking", [&] { return gone(bar, BottomFunction::kTagRanking); }},
        {"bank prompt", [&] { return gone(bank, ModeScene::kTagBankPrompt); }},
        {"gift confirmation prompt", [&] { return gone(box, ModeScene::kTagGiftConfirmPrompt); }},
        {"gift confirmation", [&] { return gone(bank, ModeScene::kTagGiftConfirm); }},
        // The gift tab is shown: the deposit panel's prompt is not its business.
        {"gift panel prompt", [&] { return gone(gift, ModeScene::kTagGiftPrompt); }},
    };
    // Holds an extra reference, so the bank object outlives its own removal from the bar and the
    // raw pointer stays valid to the end of the test.
    eng::RefPtr<eng::Node> keepBank(bank);
    for (const Step& s : steps) {
        EXPECT_FALSE(s.closed()) << s.what;
        world.backend().pressBack();
        world.session.step();
        EXPECT_TRUE(s.closed()) << s.what;
    }
    // After the 13 listed presses the bank itself is still open; the next press closes it through
    // bankCloseBtn.
    EXPECT_FALSE(gone(bar, BottomFunction::kTagBank));
    world.backend().pressBack();
    world.session.step();
    EXPECT_TRUE(gone(bar, BottomFunction::kTagBank));
    // The fake bank passed 1234567 to the bar, which writes it in groups of four digits from the
    // right.
    EXPECT_EQ(bar->goldLabel()->getString(), "123,4567");
    EXPECT_TRUE(SingleClass::singleClass()->bankPassword.empty());

    // Nothing left open: to the login scene, 0.2 s after the transport is free.
    world.backend().pressBack();
    world.session.step();
    // Leaving is delayed, so one frame after the press the hall still runs. The 0.25 s that follow
    // are enough for the 0.2 s delay.
    EXPECT_EQ(runningHall(), hall);
    world.session.advance(0.25f);
    eng::Scene* now = eng::Director::getInstance()->getRunningScene();
    ASSERT_NE(now, nullptr);
    bool login = false;
    for (eng::Node* child : now->getChildren()) {
        login = login || dynamic_cast<LoginScene*>(child) != nullptr;
    }
    EXPECT_TRUE(login);
}

// The chain finds dialogs by tag. This prompt adds one child without a known tag, so a single
// press leaves the hall as if nothing were open.
TEST(ModeSceneBackKey, UntaggedNoNetworkPromptIsNotInTheChain) {
    ScreenWorld world;
    world.run(ModeScene::createScene());
    ModeScene* hall = runningHall();
    BottomFunction* bar = barOf(hall);
    const size_t before = bar->getChildrenCount();
    bar->NoNetworkConnection();
    EXPECT_EQ(bar->getChildrenCount(), before + 1);
    world.backend().pressBack();
    world.session.advance(0.25f);
    EXPECT_EQ(runningHall(), nullptr);
}

// A host whose network state the test sets; it counts the pages it opens.
struct NetworkHost {
    // Registers a fake Java class under the name the client looks up. The signatures are in JNI
    // form: ()Z takes nothing and returns a boolean, ()V returns nothing. The lambdas refer to
    // this object, so the destructor has to unregister the class.
    NetworkHost() {
        auto cls = std::make_shared<eng::NativeObject>();
        auto inst = std::make_shared<eng::NativeObject>();
        cls->addMethod("hasNetwork", "()Z",
                       [this](const eng::NativeArgs&) { return eng::NativeValue{network}; });
        cls->addMethod("getInstance", "()Lorg/kovi/client/KoviActivity;",
                       [inst](const eng::NativeArgs&) { return eng::NativeValue{inst}; });
        // Both pages share one counter, so the tests see how many pages were opened but not which.
        for (const char* page : {"gameHelp", "openActivity"}) {
            inst->addMethod(page, "()V", [this](const eng::NativeArgs&) {
                ++pages;
                return eng::NativeValue{};
            });
        }
        eng::NativeRegistry::instance().registerClass(AndroidClass::kHostClass, cls);
    }
    ~NetworkHost() { eng::NativeRegistry::instance().unregisterClass(AndroidClass::kHostClass); }
    bool network = true;
    int pages = 0;
};

TEST(BottomBar, PagesAndThePlayersScreenWaitForANetwork) {
    ScreenWorld world;
    NetworkHost host;
    world.run(ModeScene::createScene());
    BottomFunction* bar = barOf(runningHall());
    ASSERT_NE(bar, nullptr);
    const size_t before = bar->getChildrenCount();
    bar->helpButtonTo();
    bar->activityButtonTo();
    bar->userButtonInit();
    // Three buttons were pressed but two pages are counted, because the player's screen is not
    // opened through either host page.
    EXPECT_EQ(host.pages, 2);
    EXPECT_EQ(bar->getChildrenCount(), before) << "no prompt with a network";

    host.network = false;
    // Going through member pointers repeats the same three presses with the network off. The page
    // count must stay at 2 while the bar gains children.
    for (auto press : {&BottomFunction::helpButtonTo, &BottomFunction::activityButtonTo,
                       &BottomFunction::userButtonInit}) {
        (bar->*press)();
    }
    EXPECT_EQ(host.pages, 2) << "no page opens without a network";
    EXPECT_GT(bar->getChildrenCount(), before) << "the no-network prompt shows";
}

// Writes one record per slot, with the oldest trumpet in slot 0. An empty list writes nothing, and
// slots beyond the end of the list are left as they are.
void storeTrumpets(const std::vector<CMD_GR_S_SendTrumpet>& trumpets) {
    auto& store = eng::SettingsStore::instance();
    for (size_t i = 0; i < trumpets.size(); ++i) {
        const auto bytes = rec::encode(trumpets[i]);
        store.setData("SystemMessage" + std::to_string(i), bytes.data(), bytes.size());
    }
}

CMD_GR_S_SendTrumpet trumpet(const char* nick, const char* text) {
    CMD_GR_S_SendTrumpet t;
    // The limit is one unit less than the array, which leaves room for the terminator. The damaged
    // records further down fill that last unit on purpose.
    kovi::utf8ToUtf16(nick, t.nickName.data, t.nickName.kUnits - 1);
    kovi::utf8ToUtf16(text, t.message.data, t.message.kUnits - 1);
    return t;
}

// The texts the rolling line shows, in order, until it has shown `count`
// changes of text or a generous number of steps has run.
std::vector<std::string> rolledTexts(ScreenWorld& world, ModeScene* hall, size_t count) {
    // The text already on the line counts as the first entry, so a second call begins with the
    // text the previous one ended on.
    std::vector<std::string> shown{hall->rollingLabel()->getString()};
    // Asking for more texts than exist uses up the whole frame budget. That is how the tests prove
    // that nothing follows the empty line: a count of 3 that returns 2 entries has watched all
    // 20000 steps.
    for (int frame = 0; frame < 20000 && shown.size() < count; ++frame) {
        // Each step lasts one roll interval, so the line is sampled on every move and a
        // short-lived text isn't missed.
        world.session.step(1, ModeScene::kRollInterval);
        if (hall->rollingLabel()->getString() != shown.back()) {
            shown.push_back(hall->rollingLabel()->getString());
        }
    }
    return shown;
}

class RollingLine : public ::testing::Test {
protected:
    void SetUp() override { freeTransport(); }
    // The room loads the saved trumpets when it is made.
    void run(ScreenWorld& world, const std::vector<CMD_GR_S_SendTrumpet>& saved) {
        // The records must be stored before the old room is destroyed and the hall built, because
        // a room that already exists would keep the trumpets it loaded earlier.
        storeTrumpets(saved);
        ZarnikGameRoom::destroyInstance();
        world.run(ModeScene::createScene());
        hall = runningHall();
    }
    // Drops the room along with its loaded trumpets, so they don't show up in the next test's
    // hall.
    void TearDown() override { ZarnikGameRoom::destroyInstance(); }
    ModeScene* hall = nullptr;
};

TEST_F(RollingLine, NoTrumpetsShowsTheWelcomeOnceThenNothing) {
    ScreenWorld world;
    run(world, {});
    const std::string welcome = stringsText("LobbyClass");
    ASSERT_FALSE(welcome.empty());
    EXPECT_EQ(hall->rollingLabel()->getPositionX(), 350);
    EXPECT_EQ(rolledTexts(world, hall, 3), (std::vector<std::string>{welcome, ""}));
    EXPECT_FALSE(hall->getChildByTag(ModeScene::kTagHorn)->isVisible());
    // The empty line keeps travelling and wrapping.
    const float x = hall->rollingLabel()->getPositionX();
    world.session.step(5, ModeScene::kRollInterval);
    EXPECT_LT(hall->rollingLabel()->getPositionX(), x);
}

TEST_F(RollingLine, OneAndManyTrumpetsRollNewestFirstEachOnce) {
    {
        // The inner block ends the first world before the second one is created, so two never
        // exist at once.
        ScreenWorld world;
        run(world, {trumpet("Ann", "hello")});
        EXPECT_EQ(rolledTexts(world, hall, 4),
                  (std::vector<std::string>{stringsText("LobbyClass"), "[Ann] : hello", ""}));
    }
    ScreenWorld world;
    run(world, {trumpet("A", "first"), trumpet("B", "second"), trumpet("C", "third")});
    EXPECT_EQ(rolledTexts(world, hall, 2),
              (std::vector<std::string>{stringsText("LobbyClass"), "[C] : third"}));
    EXPECT_TRUE(hall->getChildByTag(ModeScene::kTagHorn)->isVisible());
    // Asks for five texts and gets four, so after the oldest trumpet the line goes empty and none
    // of them comes round again.
    EXPECT_EQ(rolledTexts(world, hall, 5),
              (std::vector<std::string>{"[C] : third", "[B] : second", "[A] : first", ""}));
    EXPECT_FALSE(hall->getChildByTag(ModeScene::kTagHorn)->isVisible());
}

TEST_F(RollingLine, WrapsOnlyOnceTheRightEndHasPassedTheStripStart) {
    ScreenWorld world;
    run(world, {trumpet("Long", std::string(100, 'x').c_str())});
    // Step to the long line, then watch it wrap.
    rolledTexts(world, hall, 2);
    eng::Label* label = hall->rollingLabel();
    const float width = label->getContentSize().width;
    ASSERT_GT(width, 300);
    // Remembers the position before each step, so after the loop it holds the last place where the
    // long line was still shown.
    float last = label->getPositionX();
    while (label->getString() != "") {
        last = label->getPositionX();
        world.session.step(1, ModeScene::kRollInterval);
    }
    // The two limits pin the wrap to within two units. With a strip start of 100 and a width of
    // 400, the right end passes at -300, so the last position must be above -300 and at most -298.
    EXPECT_LE(last - 1, ModeScene::kStripLeft - width + 1);
    EXPECT_GT(last, ModeScene::kStripLeft - width);
}

TEST_F(RollingLine, DamagedSavedTrumpetsAreCutNotFatal) {
    CMD_GR_S_SendTrumpet broken = trumpet("Eve", "ok");
    // Units 0 and 1 hold "ok", so the bad unit comes right after them. The text is cut there, and
    // the 'z' behind it is dropped as well.
    broken.message.data[2] = 0xD800;  // a lone surrogate after "ok"
    broken.message.data[3] = 'z';
    CMD_GR_S_SendTrumpet full;
    for (auto& u : full.nickName.data) {
        u = 'n';  // no terminator at all
    }
    for (auto& u : full.message.data) {
        u = 0x4E2D;  // 128 CJK characters, no terminator
    }
    EXPECT_EQ(ModeScene::trumpetLine(broken), "[Eve] : ok");
    const std::string longLine = ModeScene::trumpetLine(full);
    // A name field without a terminator yields 31 letters. With the two brackets that is 33
    // characters, one byte each in UTF-8.
    EXPECT_EQ(longLine.substr(0, 33), "[" + std::string(31, 'n') + "]");

    ScreenWorld world;
    storeTrumpets({broken});
    // A record cut short in the store.
    const auto bytes = rec::encode(trumpet("Cut", "short"));
    // Stores just the first 20 bytes of the encoded record. The line must still be queued and
    // start with the sender's name.
    eng::SettingsStore::instance().setData("SystemMessage1", bytes.data(), 20);
    ZarnikGameRoom::destroyInstance();
    world.run(ModeScene::createScene());
    hall = runningHall();
    // The newest slot is at the front of the queue, so the shortened record from slot 1 comes
    // before the broken one from slot 0.
    ASSERT_EQ(hall->rollingQueue().size(), 2u);
    EXPECT_EQ(hall->rollingQueue().back(), "[Eve] : ok");
    EXPECT_EQ(hall->rollingQueue().front().rfind("[Cut", 0), 0u);
}

TEST(BottomBar, BankButtonAsksTheDefaultPasswordVisitorForABankPasswordFirst) {
    ScreenWorld world;
    SingleClass::singleClass()->reset();
    LobbyEngine* lobby = LobbyEngine::getInstance();
    // The lobby client is shared by the whole process, so its password is saved here and put back
    // at the end of the test.
    Digest16 saved;
    lobby->getPasswordUniCode(saved.data);
    lobby->setPasswordUniCode(defaultVisitorPasswordDigest().data);
    world.run(ModeScene::createScene());
    BottomFunction* bar = barOf(runningHall());

    bar->botBankButtonTo();
    world.session.step();
    // The flag is raised as soon as the reminder is shown, and it is still 1 after the reminder
    // has been closed with Later.
    EXPECT_EQ(SingleClass::singleClass()->openBankAfterNewPassword, 1);
    eng::Node* tips = bar->getChildByTag(BottomFunction::kTagSafetyTips);
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(bar->getChildByTag(BottomFunction::kTagBankPassword), nullptr);
    EXPECT_TRUE(world.backend().drewPictureAt(
        "bank/visitorSafety.png", tips->convertToWorldSpace({tips->getContentSize().width / 2,
                                                             tips->getContentSize().height - 16})));
    // Later closes the reminder and nothing else.
    const eng::Size s = tips->getContentSize();
    // The point is given in the dialog's own coordinates, 60 left of its middle, and converted to
    // the screen, so it follows the dialog if that is moved.
    world.backend().tap(tips->convertToWorldSpace({s.width / 2 - 60, s.height / 5.8f}));
    world.session.step(2);
    EXPECT_EQ(bar->getChildByTag(BottomFunction::kTagSafetyTips), nullptr);
    EXPECT_EQ(SingleClass::singleClass()->openBankAfterNewPassword, 1);

    // A player with a bank password of their own: the prompt, never the reminder.
    SingleClass::singleClass()->openBankAfterNewPassword = 0;
    lobby->setPasswordUniCode(passwordDigest("abc123").data);
    LogLines log;
    bar->botBankButtonTo();
    world.session.step();
    EXPECT_EQ(bar->getChildByTag(BottomFunction::kTagSafetyTips), nullptr);
    EXPECT_EQ(SingleClass::singleClass()->openBankAfterNewPassword, 0);
    eng::Node* gate = bar->getChildByTag(BottomFunction::kTagBankPassword);
    // The cast gives null for a missing child and for one of the wrong class, so both fail here
    // before the pointer is used.
    ASSERT_NE(dynamic_cast<BankPasswordClass*>(gate), nullptr);
    EXPECT_EQ(gate->getLocalZOrder(), 5);
    // The default password is never what gets logged.
    for (const auto& line : log.lines) {
        EXPECT_EQ(line.find(kovi_config::kDefaultVisitorPassword), std::string::npos) << line;
    }
    lobby->setPasswordUniCode(saved.data);
}

TEST(BottomBar, MoneyTextInGroupsOfFourDigits) {
    // The cases cover both sides of the first separator (9999 and 10000), zeros kept inside groups
    // (1,0000,0001) and both ends of the 64-bit range. INT64_MIN matters because its positive
    // value doesn't fit in the type, so simply negating it would overflow.
    struct Case {
        long long gold;
        const char* text;
    } cases[] = {
        {0, "0"},
        {9999, "9999"},
        {10000, "1,0000"},
        {1234567, "123,4567"},
        {-1234567, "-123,4567"},
        {100000001, "1,0000,0001"},
        {INT64_MAX, "922,3372,0368,5477,5807"},
        {INT64_MIN, "-922,3372,0368,5477,5808"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BottomFunction::getPutMoneyStringByInt(c.gold), c.text) << c.gold;
    }
}

TEST(BottomBar, LongNicknameIsCutToItsWidth) {
    ScreenWorld world;
    // The name has to be in the store before the hall is created, as the bar takes it from there.
    eng::SettingsStore::instance().setString("visitorNickName", "AVeryLongVisitorNickname");
    world.run(ModeScene::createScene());
    // Searches for the beginning of the name, which must survive the cut, and expects it to be
    // drawn exactly once.
    const auto texts = world.backend().findText("AVery");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0]->text.find("..."), std::string::npos);
    // The drawn width may exceed the nickname width by 8 * 0.5 * 3 = 12 units at most.
    EXPECT_LE(eng::HeadlessBackend::bounds(*texts[0]).size.width,
              BottomFunction::kNicknameWidth + 8 * 0.5f * 3);
}

}  // namespace

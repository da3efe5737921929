// The account sign-in and registration dialogs, headless, against the local
// lobby server over loopback (or a scripted peer where the server must stay
// silent or misbehave).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "AccountForm.h"
#include "AccountLogin.h"
#include "LobbyAddress.h"
#include "LobbyEngine.h"
#include "NetEngine.h"
#include "Protocol/LobbyCmd.h"
#include "RegisterLayer.h"
#include "ScreenTestUtil.h"
#include "ScriptedPeer.h"
#include "ShellFixture.h"
#include "ShellHooks.h"
#include "ShellText.h"
#include "engine/Clock.h"
#include "engine/EditBox.h"
#include "engine/MainThreadQueue.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kAccount = "player01";
constexpr const char* kPassword = "secret99";

// Dialog points of the buttons (the dialogs cover the design area).
const eng::Vec2 kLoginConfirm{135, 65};
const eng::Vec2 kLoginRegister{200, 65};
const eng::Vec2 kLoginCancel{265, 65};
const eng::Vec2 kLoginToggle{135, 90};
const eng::Vec2 kRegisterConfirm{127.5f, 60};
const eng::Vec2 kRegisterCancel{272.5f, 60};
const eng::Vec2 kPromptConfirm{200, 95};  // the sign-in dialog's failure prompt

std::string text(const char* key) {
    return shell::stringsText(key);
}

eng::Vec2 centreOf(const eng::Node* node) {
    const eng::Rect r = node->getBoundingBoxInWorld();
    return {r.midX(), r.midY()};
}

int countTagged(const eng::Node* parent, int tag) {
    int n = 0;
    for (const eng::Node* child : parent->getChildren()) {
        n += child->getTag() == tag ? 1 : 0;
    }
    return n;
}

class AccountDialogs : public shelltest::ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ShellHooks::lobbyHallScene = [this] {
            auto* hall = eng::Scene::create();
            hall->setName("hall");
            ++hallScenes;
            return hall;
        };
        auto* scene = eng::Scene::create();
        opener = eng::Layer::create();
        scene->addChild(opener);
        world.run(scene);
    }

    void TearDown() override {
        eng::Director::getInstance()->getEventDispatcher().setEnabled(true);
        ShellFixture::TearDown();
    }

    void addAccount(const std::string& name, const std::string& password) {
        const std::string digest = account::digestAscii(passwordDigest(password));
        ASSERT_TRUE(accounts.createAccount(name, "Nick " + name, digest, digest, 1, 1));
    }

    AccountLogin* openLogin() {
        auto* dialog = AccountLogin::create();
        opener->addChild(dialog, 7);
        step();
        return dialog;
    }

    void step(int frames = 1, float dt = 1.0f / 64) { world.session.step(frames, dt); }
    void tap(eng::Vec2 p) {
        world.backend().tap(p);
        step();
    }
    // Types into a box as a player would: touch, text, return.
    void type(eng::EditBox* box, const std::string& typed) {
        tap(centreOf(box));
        world.backend().typeText(typed);
        world.backend().pressReturn();
        step();
    }

    bool inputOn() const { return eng::Director::getInstance()->getEventDispatcher().isEnabled(); }
    // Taps while the lobby server holds its answers, so the wait the press
    // starts is seen however fast the server would answer.
    void tapWhileTheServerWaits(eng::Vec2 p) {
        server.stop();
        tap(p);
    }
    void letTheServerAnswer() { server.start(); }
    bool inHall() const {
        auto* running = eng::Director::getInstance()->getRunningScene();
        return running && running->getName() == "hall";
    }

    eng::Layer* opener = nullptr;
    int hallScenes = 0;
};

TEST(AccountRules, LettersDigitsAndLength) {
    struct Case {
        const char* text;
        bool characters;
        bool length;
    } cases[] = {
        {"abcde", true, false},
        {"abcdef", true, true},
        {"AZaz09", true, true},
        {"abcdefghijklmnop", true, true},
        {"abcdefghijklmnopq", true, false},
        {"abc_def", false, true},
        {"abc def", false, true},
        {"\xC3\xA4"
         "bcdef",
         false, true},
        {"", true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shell::hasOnlyLettersAndDigits(c.text), c.characters) << c.text;
        EXPECT_EQ(shell::hasAllowedLength(c.text), c.length) << c.text;
    }
}

TEST_F(AccountDialogs, SignInDialogLayoutAndMaskedBoxes) {
    store().setString("name", kAccount);
    store().setBool("isSavePassword", true);
    AccountLogin* dialog = openLogin();
    auto& drawn = world.backend();
    EXPECT_TRUE(drawn.drewPictureAt("common/popBox.png", {200, 120}));
    EXPECT_TRUE(drawn.drewPictureAt("common/sureItem.png", kLoginConfirm));
    EXPECT_TRUE(drawn.drewPictureAt("loginPage/registerItem.png", kLoginRegister));
    EXPECT_TRUE(drawn.drewPictureAt("common/cancelItem.png", kLoginCancel));
    EXPECT_TRUE(drawn.drewPictureAt("ReplaceHead/cheak.png", {134.8f, 90}));
    EXPECT_TRUE(drawn.drewPictureAt("loginPage/remCode.png", {165, 90.5f}));
    EXPECT_TRUE(drawn.drewPictureAt("common/close.png", {337, 194}));

    EXPECT_EQ(dialog->accountBox()->getText(), kAccount);
    EXPECT_EQ(dialog->accountBox()->getInputFlag(), eng::EditBox::InputFlag::None);
    EXPECT_EQ(dialog->passwordBox()->getInputFlag(), eng::EditBox::InputFlag::Password);
    EXPECT_EQ(dialog->passwordBox()->getText(), AccountLogin::kRememberedMask);
    EXPECT_FALSE(drawn.drewText(AccountLogin::kRememberedMask));
    EXPECT_EQ(dialog->accountBox()->getMaxLength(), 16);
}

TEST_F(AccountDialogs, TypedSignInAcceptedKeepsOnlyDigestsAndReachesTheHall) {
    addAccount(kAccount, kPassword);
    AccountLogin* dialog = openLogin();
    type(dialog->accountBox(), kAccount);
    type(dialog->passwordBox(), kPassword);
    tapWhileTheServerWaits(kLoginConfirm);
    EXPECT_FALSE(inputOn());
    EXPECT_NE(dialog->getChildByTag(AccountLogin::kTagProtect), nullptr);
    letTheServerAnswer();

    ASSERT_TRUE(stepUntil([&] { return inHall(); }));
    EXPECT_EQ(hallScenes, 1);
    EXPECT_TRUE(inputOn());

    const Digest16 digest = passwordDigest(kPassword);
    const auto found = accounts.findByName(kAccount);
    ASSERT_TRUE(found);
    EXPECT_EQ(store().getString("name"), kAccount);
    EXPECT_EQ(store().getData("password"), shell::digestToData(digest));
    EXPECT_EQ(store().getData("password").size(), 66u);
    EXPECT_EQ(store().getString("UserPasswordASCII"), account::digestAscii(digest));
    EXPECT_EQ(store().getString("UserPasswordASCII").size(), 32u);
    EXPECT_EQ(store().getString("userNickname"), "Nick player01");
    EXPECT_EQ(store().getInt("id"), static_cast<int>(found->userId));
    EXPECT_EQ(store().getInt("gameId"), static_cast<int>(found->gameId));
    EXPECT_TRUE(store().getBool("logoutBtn"));
    EXPECT_TRUE(store().getBool("UserOrVisitorSinin"));
    EXPECT_EQ(store().getString("loginTitle"), text("username"));

    // On disk: owner-only, and the password itself nowhere.
    struct stat st {};
    ASSERT_EQ(::stat(store().filePath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
    std::ifstream file(store().filePath());
    std::stringstream contents;
    contents << file.rdbuf();
    EXPECT_EQ(contents.str().find(kPassword), std::string::npos);
}

TEST_F(AccountDialogs, RefusedSignInShowsTheServersTextOnceAndWritesNothing) {
    addAccount(kAccount, kPassword);
    AccountLogin* dialog = openLogin();
    type(dialog->accountBox(), kAccount);
    type(dialog->passwordBox(), "wrong123");
    tap(kLoginConfirm);
    ASSERT_TRUE(stepUntil([&] { return dialog->getChildByTag(AccountLogin::kTagPrompt); }));
    // The server's close that follows a refusal adds nothing.
    ASSERT_TRUE(transportFree());
    step(3);
    EXPECT_TRUE(world.backend().drewText("The account or the password is wrong."));
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(dialog->getChildByTag(AccountLogin::kTagProtect), nullptr);
    EXPECT_TRUE(store().getString("name").empty());
    EXPECT_TRUE(store().getData("password").empty());
    EXPECT_FALSE(store().getBool("UserOrVisitorSinin"));

    // The answer disarmed the time-out: no prompt comes back later.
    tap(kPromptConfirm);
    EXPECT_EQ(dialog->getChildByTag(AccountLogin::kTagPrompt), nullptr);
    step(1, AccountLogin::kSignInTimeout + 1);
    step();
    EXPECT_EQ(dialog->getChildByTag(AccountLogin::kTagPrompt), nullptr);
}

TEST_F(AccountDialogs, RememberedSignInUsesTheKeptDigestWithoutTestingTheAccount) {
    // A name the typed path would refuse: the remembered path does not test it.
    addAccount("old_name", kPassword);
    const auto data = shell::digestToData(passwordDigest(kPassword));
    store().setString("name", "old_name");
    store().setBool("isSavePassword", true);
    store().setData("password", data.data(), data.size());
    openLogin();
    tap(kLoginConfirm);
    ASSERT_TRUE(stepUntil([&] { return inHall(); }));
    EXPECT_EQ(store().getString("name"), "old_name");
    EXPECT_EQ(store().getData("password"), data);
    EXPECT_TRUE(store().getString("UserPasswordASCII").empty());
}

TEST_F(AccountDialogs, ToggleEditsAndCancelKeepIsSavePassword) {
    store().setString("name", kAccount);
    AccountLogin* dialog = openLogin();
    auto* mark = dialog->getChildByTag(AccountLogin::kTagCheckMark);
    tap(kLoginToggle);
    EXPECT_TRUE(store().getBool("isSavePassword"));
    EXPECT_TRUE(mark->isVisible());
    tap(kLoginToggle);
    EXPECT_FALSE(store().getBool("isSavePassword"));
    EXPECT_FALSE(mark->isVisible());

    // An edit of the account turns it off and empties the password box.
    tap(kLoginToggle);
    dialog->passwordBox()->setText(AccountLogin::kRememberedMask);
    type(dialog->accountBox(), "x");
    EXPECT_FALSE(store().getBool("isSavePassword"));
    EXPECT_FALSE(mark->isVisible());
    EXPECT_TRUE(dialog->passwordBox()->getText().empty());
    EXPECT_TRUE(dialog->isEdited());

    // Cancel turns it off before closing.
    tap(kLoginToggle);
    tap(kLoginCancel);
    EXPECT_FALSE(store().getBool("isSavePassword"));
    EXPECT_EQ(opener->getChildrenCount(), 0u);
}

TEST_F(AccountDialogs, SignInInputChecksShowThePromptAndSendNothing) {
    const struct {
        const char* account;
        const char* password;
    } cases[] = {{"abcde", kPassword},
                 {kAccount, "12345"},
                 {"abc_def", kPassword},
                 {kAccount, "pass word"},
                 {"\xC3\xA4\xC3\xA4\xC3\xA4", kPassword}};
    AccountLogin* dialog = openLogin();
    for (const auto& c : cases) {
        dialog->accountBox()->setText(c.account);
        type(dialog->passwordBox(), c.password);
        tap(kLoginConfirm);
        EXPECT_NE(dialog->getChildByTag(AccountLogin::kTagPrompt), nullptr) << c.account;
        EXPECT_TRUE(world.backend().drewText(text("DefaultPrompt")));
        EXPECT_TRUE(inputOn());
        EXPECT_EQ(LobbyEngine::getInstance()->getLobbyState(), LobbyEngine::LOBBY_IDLE);
        tap({200, 90});  // the input prompt's button
        EXPECT_EQ(dialog->getChildByTag(AccountLogin::kTagPrompt), nullptr) << c.account;
    }
}

// The registration dialog opened as players reach it: the sign-in dialog's
// register button.
class Registration : public AccountDialogs {
protected:
    RegisterLayer* openRegistration() {
        openLogin();
        tap(kLoginRegister);
        auto* dialog =
            dynamic_cast<RegisterLayer*>(opener->getChildByTag(AccountLogin::kTagRegister));
        EXPECT_NE(dialog, nullptr);
        return dialog;
    }
    void fill(RegisterLayer* dialog, const char* const (&texts)[5]) {
        for (int i = 0; i < 5; ++i) {
            dialog->box(i)->setText(texts[i]);
        }
    }
};

TEST_F(Registration, EachInputCheckPromptsBeforeAnythingIsSent) {
    const struct {
        const char* texts[5];
        const char* prompt;
    } cases[] = {
        {{"abcde", "", "", "", ""}, "prompt_8"},
        {{"abc_de", kPassword, kPassword, kPassword, kPassword}, "prompt_8"},
        {{"\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD", kPassword,
          kPassword, kPassword, kPassword},
         "prompt_8"},
        {{kAccount, "12345", "12345", kPassword, kPassword}, "prompt_9"},
        {{kAccount, "pass word", "pass word", kPassword, kPassword}, "prompt_9"},
        {{kAccount, kPassword, "secret98", "", ""}, "prompt_6"},
        {{kAccount, kPassword, kPassword, "12345", "12345"}, "prompt_10"},
        {{kAccount, kPassword, kPassword, "bank_pw1", "bank_pw1"}, "prompt_10"},
        {{kAccount, kPassword, kPassword, "bankpw12", "bankpw13"}, "prompt_7"},
    };
    RegisterLayer* dialog = openRegistration();
    ASSERT_NE(dialog, nullptr);
    for (int i = 1; i < 5; ++i) {
        EXPECT_EQ(dialog->box(i)->getInputFlag(), eng::EditBox::InputFlag::Password);
    }
    for (const auto& c : cases) {
        fill(dialog, c.texts);
        tap(kRegisterConfirm);
        ASSERT_NE(dialog->getChildByTag(RegisterLayer::kTagPrompt), nullptr) << c.prompt;
        EXPECT_TRUE(world.backend().drewText(text(c.prompt))) << c.texts[0] << " " << c.prompt;
        EXPECT_TRUE(inputOn());
        EXPECT_EQ(LobbyEngine::getInstance()->getLobbyState(), LobbyEngine::LOBBY_IDLE);
        tap({200, 90});
        EXPECT_EQ(dialog->getChildByTag(RegisterLayer::kTagPrompt), nullptr);
    }
    EXPECT_EQ(accounts.size(), 0u);
    EXPECT_TRUE(store().getString("name").empty());
}

TEST_F(Registration, AcceptedAccountSignsInWithOnePress) {
    RegisterLayer* dialog = openRegistration();
    ASSERT_NE(dialog, nullptr);
    // A bank password equal to the sign-in password is fine.
    type(dialog->box(0), kAccount);
    for (int i = 1; i < 5; ++i) {
        type(dialog->box(i), kPassword);
    }
    tapWhileTheServerWaits(kRegisterConfirm);
    EXPECT_FALSE(inputOn());
    letTheServerAnswer();
    ASSERT_TRUE(stepUntil(
        [&] { return opener->getChildByTag(RegisterLayer::kTagAccountLogin) != nullptr; }));
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(opener->getChildByTag(AccountLogin::kTagRegister), nullptr);

    const auto created = accounts.findByName(kAccount);
    ASSERT_TRUE(created);
    const Digest16 digest = passwordDigest(kPassword);
    EXPECT_EQ(created->password, account::digestAscii(digest));
    EXPECT_EQ(created->faceId, 1);
    EXPECT_EQ(created->nickName, kAccount);
    EXPECT_EQ(store().getData("password"), shell::digestToData(digest));
    EXPECT_EQ(store().getString("UserPasswordASCII"), account::digestAscii(digest));
    EXPECT_EQ(store().getInt("id"), static_cast<int>(created->userId));
    EXPECT_EQ(store().getString("name"), kAccount);
    EXPECT_TRUE(store().getBool("UserOrVisitorSinin"));

    auto* next =
        dynamic_cast<AccountLogin*>(opener->getChildByTag(RegisterLayer::kTagAccountLogin));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->accountBox()->getText(), kAccount);
    EXPECT_FALSE(next->passwordBox()->getText().empty());
    EXPECT_NE(next->passwordBox()->getText(), kPassword);
    ASSERT_TRUE(transportFree());
    tap(kLoginConfirm);
    ASSERT_TRUE(stepUntil([&] { return inHall(); }));
}

TEST_F(Registration, TakenNameShowsTheServersTextAndCancelReturns) {
    addAccount(kAccount, kPassword);
    store().setString("name", "previous1");
    RegisterLayer* dialog = openRegistration();
    ASSERT_NE(dialog, nullptr);
    const char* const texts[5] = {kAccount, "another1", "another1", "bankpw12", "bankpw12"};
    fill(dialog, texts);
    tap(kRegisterConfirm);
    ASSERT_TRUE(stepUntil([&] { return dialog->getChildByTag(RegisterLayer::kTagPrompt); }));
    ASSERT_TRUE(transportFree());
    step(3);
    EXPECT_TRUE(world.backend().drewText("The account name is taken."));
    EXPECT_EQ(dialog->getChildByTag(RegisterLayer::kTagProtect), nullptr);
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(store().getString("name"), "previous1");
    EXPECT_TRUE(store().getData("password").empty());
    EXPECT_EQ(dialog->box(1)->getText(), "another1");

    tap({200, 90});
    tap(kRegisterCancel);
    auto* back =
        dynamic_cast<AccountLogin*>(opener->getChildByTag(RegisterLayer::kTagAccountLogin));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->accountBox()->getText(), "previous1");
}

// Requests that cannot go out, answers that never come, and a server that
// accepts and then closes before the lists: a peer that says only what the
// test tells it.
class SilentLobby : public AccountDialogs {
protected:
    void SetUp() override {
        AccountDialogs::SetUp();
        LobbyAddress::set("127.0.0.1", peer.port());
    }
    void TearDown() override {
        peer.close();
        AccountDialogs::TearDown();
    }
    AccountLogin* confirmTyped() {
        AccountLogin* dialog = openLogin();
        dialog->accountBox()->setText(kAccount);
        type(dialog->passwordBox(), kPassword);
        tap(kLoginConfirm);
        return dialog;
    }
    // Outlives the connection thread, which reads the clock until TearDown ends it.
    eng::ManualClock clock;
    eng::ScopedClock scopedClock{clock};
    kovitest::ScriptedPeer peer;
};

TEST_F(SilentLobby, TimeOutAfter35SecondsWithTheInjectableClock) {
    AccountLogin* dialog = confirmTyped();
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(peer.expectValidation());
    ASSERT_TRUE(peer.recvPacket());  // the sign-in; never answered
    clock.advance(34s);
    step(1, 34.5f);
    EXPECT_EQ(dialog->getChildByTag(AccountLogin::kTagPrompt), nullptr);
    EXPECT_FALSE(inputOn());
    clock.advance(1s);
    step(1, 0.5f);
    EXPECT_NE(dialog->getChildByTag(AccountLogin::kTagPrompt), nullptr);
    EXPECT_EQ(dialog->getChildByTag(AccountLogin::kTagProtect), nullptr);
    EXPECT_TRUE(world.backend().drewText(text("Disconect")));
    EXPECT_TRUE(inputOn());
}

TEST_F(SilentLobby, ClosingTheDialogCancelsItsTimeOut) {
    AccountLogin* dialog = confirmTyped();
    ASSERT_TRUE(peer.accept());
    dialog->removeFromParent();
    clock.advance(40s);
    step(1, 40);
    step();
    EXPECT_EQ(opener->getChildrenCount(), 0u);
    EXPECT_FALSE(world.backend().drewText(text("Disconect")));
    // A late close by the server reaches no one.
    peer.close();
    ASSERT_TRUE(transportFree());
    step(3);
    EXPECT_FALSE(world.backend().drewText(text("Disconect")));
}

TEST_F(SilentLobby, RequestThatCannotBeSent) {
    // Another request is still pending: the lobby client takes no second one.
    LobbyEngine::getInstance()->registNetEngine(NetEngine::getInstance());
    CMD_MB_LogonAccounts pending;
    ASSERT_TRUE(LobbyEngine::getInstance()->logon(pending, "127.0.0.1", peer.port()));
    ASSERT_TRUE(peer.accept());
    AccountLogin* dialog = confirmTyped();
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(dialog->getChildByTag(AccountLogin::kTagProtect), nullptr);
    EXPECT_TRUE(world.backend().drewText(text("Disconect")));
    // Nothing went out, so no time-out is left to fire later.
    EXPECT_FALSE(dialog->isScheduled("delayUpdate"));
    tap(kPromptConfirm);
    EXPECT_EQ(dialog->getChildByTag(AccountLogin::kTagPrompt), nullptr);
    clock.advance(36s);
    step(1, 36);
    EXPECT_EQ(countTagged(dialog, AccountLogin::kTagPrompt), 0);

    // The registration dialog the same way.
    tap(kLoginRegister);
    auto* reg = dynamic_cast<RegisterLayer*>(opener->getChildByTag(AccountLogin::kTagRegister));
    ASSERT_NE(reg, nullptr);
    const char* const texts[5] = {kAccount, kPassword, kPassword, kPassword, kPassword};
    for (int i = 0; i < 5; ++i) {
        reg->box(i)->setText(texts[i]);
    }
    tap(kRegisterConfirm);
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(reg->getChildByTag(RegisterLayer::kTagProtect), nullptr);
    EXPECT_NE(reg->getChildByTag(RegisterLayer::kTagPrompt), nullptr);
    EXPECT_TRUE(world.backend().drewText(text("Disconect")));
}

TEST_F(SilentLobby, ARetryAfterAFailedSendWaitsTheWhole35Seconds) {
    // No lobby host: the first press cannot go out.
    LobbyAddress::set("", peer.port());
    AccountLogin* dialog = confirmTyped();
    ASSERT_NE(dialog->getChildByTag(AccountLogin::kTagPrompt), nullptr);
    tap(kPromptConfirm);
    clock.advance(20s);
    step(1, 20);
    // The player tries again once the host is known.
    LobbyAddress::set("127.0.0.1", peer.port());
    tap(kLoginConfirm);
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(peer.expectValidation());
    ASSERT_TRUE(peer.recvPacket());
    clock.advance(20s);
    step(1, 20);
    EXPECT_EQ(dialog->getChildByTag(AccountLogin::kTagPrompt), nullptr);
    EXPECT_FALSE(inputOn());
    clock.advance(15s);
    step(1, 15.5f);
    EXPECT_NE(dialog->getChildByTag(AccountLogin::kTagPrompt), nullptr);
    EXPECT_TRUE(inputOn());
}

TEST_F(SilentLobby, ALostConnectionCancelsTheTimeOut) {
    AccountLogin* dialog = confirmTyped();
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(peer.expectValidation());
    ASSERT_TRUE(peer.recvPacket());
    peer.reset();
    ASSERT_TRUE(stepUntil([&] { return dialog->getChildByTag(AccountLogin::kTagPrompt); }));
    EXPECT_FALSE(dialog->isScheduled("delayUpdate"));
    tap(kPromptConfirm);
    clock.advance(40s);
    step(1, 40);
    EXPECT_EQ(dialog->getChildByTag(AccountLogin::kTagPrompt), nullptr);
}

TEST_F(SilentLobby, ServerCloseAfterAcceptanceBeforeTheListsShowsThePrompt) {
    AccountLogin* dialog = confirmTyped();
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(peer.expectValidation());
    ASSERT_TRUE(peer.recvPacket());
    LobbyLogonSuccess ok;
    ok.userId = 4242;
    ok.gameId = 77;
    ok.nickName = Name16::fromUtf8("Nick");
    const auto bytes = rec::encode(ok);
    const std::vector<uint8_t> body(bytes.begin(), bytes.end());
    ASSERT_TRUE(peer.sendPacket(MDM_MB_LOGON, SUB_MB_LOGON_SUCCESS, body));
    ASSERT_TRUE(stepUntil([&] { return store().getInt("id") == 4242; }));
    EXPECT_FALSE(inputOn());
    peer.close();
    ASSERT_TRUE(stepUntil([&] { return dialog->getChildByTag(AccountLogin::kTagPrompt); }));
    EXPECT_TRUE(inputOn());
    EXPECT_EQ(dialog->getChildByTag(AccountLogin::kTagProtect), nullptr);
    EXPECT_EQ(hallScenes, 0);
}

}  // namespace

/*
 * Builds the welcome page once and handles its buttons, dialogs and back key. Entering the page
 * empties three lobby callbacks; loginEngineConnect puts the page's own handlers there, and their
 * results update the labels and settings or end in loginConnectFailure. That method shows one
 * dialog at a time, found again by its tag, and its buttons lead to cancelBtnCallBack or the
 * visitor dialog. The page leaves for the lobby hall through ShellHooks, and leaving_ then
 * silences the menu buttons. ExitGame is the quit dialog, which reports a cancel back to the page.
 */
#include "LoginScene.h"

#include <cstdio>

#include "LobbyAddress.h"
#include "LobbyEngine.h"
#include "NetEngine.h"
#include "NetLog.h"
#include "ShellHooks.h"
#include "ShellText.h"
#include "VisibleRect.h"
#include "VisitorLog.h"
#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/SettingsStore.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"

namespace {

constexpr eng::Color3B kGold{255, 222, 0};
// Handed to interceptString both when the page is built and when an accepted answer brings a new
// nickname, so both texts are held to the same limit.
constexpr float kNicknameWidth = 56;

eng::Label* label(const std::string& text, float size, eng::Vec2 at) {
    auto* l = eng::Label::create(text, "", size);
    l->setPosition(at);
    return l;
}

// The largest uint32_t, 4294967295, has 10 digits, so the 16 bytes hold any id and its zero.
std::string gameIdText(uint32_t gameId) {
    char text[16];
    std::snprintf(text, sizeof text, "%u", gameId);
    return text;
}

}  // namespace

eng::Scene* LoginScene::createScene() {
    return shell::sceneWith<LoginScene>();
}

LoginScene* LoginScene::create() {
    return eng::createObject<LoginScene>();
}

bool LoginScene::init() {
    if (!eng::Layer::init()) {
        return false;
    }
    // Reached only when the layer itself came up, so a page that fails to initialise leaves the
    // engine's receiver as it was.
    LobbyEngine::getInstance()->registNetEngine(NetEngine::getInstance());
    return true;
}

void LoginScene::onEnter() {
    eng::Layer::onEnter();
    shell::applyStoredVolumes();
    auto* lobby = LobbyEngine::getInstance();
    // Handlers left by an earlier screen are dropped on each entry, before the built_ test, so
    // this also happens when an already built page is entered again.
    lobby->registRegistOrLogonCallback({});
    lobby->registListFinCallback({});
    lobby->registDiscCallback({});
    // A page can be entered more than once; without this test a second entry would add the
    // children and the key listener again and restart the music.
    if (built_) {
        return;
    }
    built_ = true;
    buildPage();
    auto* keys = eng::KeyListener::create();
    keys->onKeyReleased = [this](eng::KeyCode key, eng::Event*) {
        if (key == eng::KeyCode::Back) {
            onKeyReleased();
        }
    };
    eventDispatcher().addListener(keys, this);
    eng::Audio::instance().playBackgroundMusic("Sound/LOGON.wav", true);
}

void LoginScene::buildPage() {
    const eng::Vec2 c = VisibleRect::center();
    const eng::Vec2 left = VisibleRect::left(), top = VisibleRect::top();
    const eng::Vec2 right = VisibleRect::right(), bottom = VisibleRect::bottom();
    // Centre of the login frame, from which the panel's other parts are offset. With right at
    // (480, 160), f is (395, 155) and the start button sits at (395, 140).
    const eng::Vec2 f(right.x - 85, right.y - 5);

    auto* bg = eng::Sprite::create("loginPage/bg.png");
    bg->setPosition(c);
    addChild(bg, 0);

    auto* lit = eng::Sprite::create("loginPage/bgPlate11.png");
    lit->setPosition(c.x - 40, c.y);
    addChild(lit, 1);
    lit->runAction(eng::RepeatForever::create(eng::Animate::create(eng::Animation::createWithFiles(
        {"loginPage/bgPlate11.png", "loginPage/bgPlate12.png"}, 0.2f))));

    auto* plate = eng::Sprite::create("loginPage/bgPlate2.png");
    plate->setPosition(c.x - 40, c.y + 17);
    addChild(plate, 2);
    plate->runAction(eng::RepeatForever::create(eng::RotateBy::create(7, 360)));

    auto* front = eng::Sprite::create("loginPage/bgPic.png");
    front->setPosition(c.x - 44, c.y - 6);
    addChild(front, 3);

    auto* frame = eng::Sprite::create("loginPage/logFrame.png");
    frame->setPosition(f);
    addChild(frame, 1);

    auto* title = label(user_.getUserdefaultLogin(), 7, {f.x - 36, f.y + 65});
    title->setColor(kGold);
    addChild(title, 2, kTagTitle);

    auto* pressedNotice = eng::Sprite::create("loginPage/noticeBotton.png");
    pressedNotice->setColor({255, 0, 0});
    notice_ =
        eng::MenuItemSprite::create(eng::Sprite::create("loginPage/noticeBotton.png"),
                                    pressedNotice, [this](eng::MenuItem*) { noticeButtonTo(); });
    notice_->setPosition(left.x - 10, top.y - 10);
    // The button starts 10 points beyond the left edge, jumps in and then wobbles. The turns add
    // up to 10 - 10 - 10 + 10 = 0, so it comes to rest upright; keep that sum at zero when
    // changing them.
    notice_->runAction(eng::Sequence::create({
        eng::JumpTo::create(1, {left.x + 45, top.y - 15}, 30, 1),
        eng::RotateBy::create(0.6f, 10),
        eng::RotateBy::create(0.6f, -10),
        eng::RotateBy::create(0.6f, -10),
        eng::RotateBy::create(0.6f, 10),
    }));
    auto* start = eng::MenuItemImage::create("loginPage/gameStartNormal.png",
                                             "loginPage/gameStartSelected.png",
                                             [this](eng::MenuItem*) { beginButtonTo(); });
    start->setPosition(f.x, f.y - 15);
    auto* help =
        eng::MenuItemImage::create("loginPage/gameHelpNormal.png", "loginPage/gameHelpSelected.png",
                                   [this](eng::MenuItem*) { gameHelpButtonTo(); });
    help->setPosition(f.x, f.y - 45);
    // These tags count within the menu, so they may equal tags of the page's own children, such as
    // 1 for both the notice item and the nickname label.
    notice_->setTag(kTagNoticeItem);
    start->setTag(kTagStartItem);
    help->setTag(kTagHelpItem);
    addChild(eng::Menu::create({notice_, start, help}), 2, kTagMenu);

    auto* headFrame = eng::Sprite::create("FenralloPage/headBg.png");
    headFrame->setPosition(f.x - 35, f.y + 35);
    addChild(headFrame, 2);
    auto* avatar = user_.userHead();
    avatar->setPosition(headFrame->getPositionX() - 0.5f, headFrame->getPositionY() + 1);
    addChild(avatar, 3, kTagAvatar);

    auto* idCaption = eng::Sprite::create("loginPage/perId.png");
    idCaption->setPosition(f.x - 5, f.y + 28);
    addChild(idCaption, 2);

    auto* nick = label(user_.interceptString(user_.getShowVisitorOrUserNickName(), kNicknameWidth),
                       10, {f.x + 16, f.y + 38});
    // Anchored at its bottom centre, the nickname spreads evenly to both sides when its text
    // changes; the game id below is anchored at its left end and grows to the right.
    nick->setAnchorPoint({0.5f, 0});
    addChild(nick, 2, kTagNickname);

    auto* gameId = label(gameIdText(static_cast<uint32_t>(user_.getUserdefaultID())), 10,
                         {f.x + 7, f.y + 21.5f});
    gameId->setAnchorPoint({0, 0});
    gameId->setColor(kGold);
    addChild(gameId, 2, kTagGameId);

    auto* version = eng::Label::create(android_.versionName(), "Arial", 12);
    version->setPosition(right.x - 45, bottom.y + 15);
    addChild(version, 1);
}

void LoginScene::noticeButtonTo() {
    if (leaving_) {
        return;
    }
    // Disabled until noticeAndGameHelp runs half a second later, so a quick double tap opens the
    // notice once. The timer is set on both branches, since otherwise the button would stay dead
    // after a network failure.
    notice_->setEnabled(false);
    if (android_.hasNetwork()) {
        android_.notice();
    } else {
        loginConnectFailure(kStateNoNetwork, shell::loginText("islogout_1"));
    }
    scheduleOnce([this](float) { noticeAndGameHelp(); }, 0.5f, "noticeAndGameHelp");
}

void LoginScene::noticeAndGameHelp() {
    notice_->setEnabled(true);
}

void LoginScene::gameHelpButtonTo() {
    if (leaving_) {
        return;
    }
    if (android_.hasNetwork()) {
        android_.gameHelp();
    } else {
        loginConnectFailure(kStateNoNetwork, shell::loginText("islogout_1"));
    }
}

void LoginScene::beginButtonTo() {
    if (leaving_) {
        return;
    }
    // Tested before leaving_ is set: nothing on this page clears that flag, so setting it first
    // would leave the buttons dead when there is no hall to go to.
    if (!ShellHooks::lobbyHallScene) {
        eng::debugLog("LoginScene: the lobby hall is not available");
        return;
    }
    // From here a second tap returns early, so only one scene change is queued while the transport
    // is still busy.
    leaving_ = true;
    shell::whenTransportFree(
        this, [] { eng::Director::getInstance()->replaceScene(ShellHooks::lobbyHallScene()); });
}

// The first failure wins: while a dialog is up, a later call is dropped with its state and text.
// The state picks the buttons, and a value outside the three kinds gives a box with none.
void LoginScene::loginConnectFailure(int loginState, const std::string& text) {
    if (getChildByTag(kTagFailure)) {
        return;
    }
    auto* box = eng::Sprite::create("loginPage/dialogBox.png");
    box->setPosition(VisibleRect::center());
    addChild(box, 7, kTagFailure);
    const eng::Size s = box->getContentSize();
    auto* l = eng::Label::create(text, "", 10, {150, 30}, eng::HAlign::Left, eng::VAlign::Top);
    l->setPosition(s.width / 2, s.height / 2 + 15);
    box->addChild(l);

    auto* menu = eng::Menu::create();
    auto add = [&](const char* normal, const char* pressed, float x, eng::MenuCallback cb) {
        auto* item = eng::MenuItemImage::create(normal, pressed, std::move(cb));
        item->setPosition(x, s.height / 2 - 40);
        menu->addChild(item);
    };
    switch (loginState) {
        case kStateRefused:
            // A refusal offers two choices, 50 points either side of the middle; the other kinds
            // have a single button at the middle.
            add("common/account.png", "common/account-1.png", s.width / 2 - 50,
                [this](eng::MenuItem*) { cancelBtnCallBack(); });
            add("common/visitorLogin.png", "common/visitorLogin-1.png", s.width / 2 + 50,
                [this](eng::MenuItem*) { visitorBtnCallBackVisitor(); });
            break;
        case kStateNotSent:
            add("common/sureItem.png", "common/sureItem-1.png", s.width / 2,
                [this](eng::MenuItem*) { cancelBtnCallBack(); });
            break;
        case kStateNoNetwork:
            // Makes removeDialog go through cancelBtnCallBack instead of only closing the box. It
            // is set after the early return above, so a dropped failure does not change it.
            closesWithRetry_ = 1;
            add("common/sureItem.png", "common/sureItem-1.png", s.width / 2,
                [this, box](eng::MenuItem*) { removeDialog(box); });
            break;
        default:
            break;
    }
    box->addChild(menu);
    shell::swallowTouches(box);
}

// Shared by the dialog's buttons and the back key. It registers the page's handlers again and
// marks the sign-in as failed, after which the end of the room list no longer changes the title or
// settings.
void LoginScene::cancelBtnCallBack() {
    loginEngineConnect();
    signInFailed_ = 1;
    auto& store = eng::SettingsStore::instance();
    const auto digest = store.getData("password");
    // Building the string from the iterator pair keeps zero bytes within the stored data, where a
    // C string would end at the first one.
    onUserLogonLobbyClick(store.getString("name"), std::string(digest.begin(), digest.end()));
    removeChildByTag(kTagFailure);
}

// On the retry path cancelBtnCallBack has already removed the dialog, so the last line finds
// nothing; it matters when the flag is not set.
void LoginScene::removeDialog(eng::Node*) {
    if (closesWithRetry_) {
        cancelBtnCallBack();
    }
    removeChildByTag(kTagFailure);
}

void LoginScene::visitorBtnCallBackVisitor() {
    if (auto* dialog = VisitorLog::create()) {
        // Order 8 places this above the failure dialog at 7, which stays beneath it and shows
        // again when the visitor dialog is closed.
        addChild(dialog, 8, kTagVisitorDialog);
    }
}

// The lobby client holds these handlers and can outlive the page they capture, so each one is
// wrapped by guard_. Registration replaces the previous handler of its kind, so repeated calls do
// not pile up.
void LoginScene::loginEngineConnect() {
    auto* lobby = LobbyEngine::getInstance();
    lobby->registRegistOrLogonCallback(
        guard_.wrap([this](CMD_MB_LogonRsp r) { onRegistOrLogonCallback(r); }));
    lobby->registListFinCallback(guard_.wrap([this] { registListFinCallback(); }));
    lobby->registDiscCallback(
        guard_.wrap([this](ENUM_DISC_REASON r) { onDisconnectedCallback(r); }));
}

void LoginScene::onRegistOrLogonCallback(CMD_MB_LogonRsp answer) {
    // Either answer ends the wait, so the time-out is cancelled before the answer is looked at;
    // otherwise it could open a failure dialog after a successful sign-in.
    unschedule("delayUpdate");
    if (!answer.accepted()) {
        signInFailed_ = 1;
        loginConnectFailure(kStateRefused, shell::loginText("visitor"));
        return;
    }
    const LobbyLogonSuccess ok = answer.success();
    const std::string nick = ok.nickName.toUtf8();
    if (auto* avatar = dynamic_cast<eng::Sprite*>(getChildByTag(kTagAvatar))) {
        // Only the texture is swapped, so the avatar keeps its tag, place and drawing order.
        avatar->setTexture(user_.setHeadSpriteInt(ok.faceId)->getTexture());
    }
    if (auto* l = dynamic_cast<eng::Label*>(getChildByTag(kTagNickname))) {
        l->setString(user_.interceptString(nick, kNicknameWidth));
    }
    // Stores the full nickname; only the label gets the shortened one.
    shell::storeAutomaticSignIn(ok, nick);
    if (auto* l = dynamic_cast<eng::Label*>(getChildByTag(kTagGameId))) {
        l->setString(gameIdText(ok.gameId));
    }
}

void LoginScene::registListFinCallback() {
    // The end of the list counts as a successful sign-in only if no refusal, failed start or
    // cancelled dialog has set the mark.
    if (!signInFailed_) {
        setIsLoginSuccess();
    }
}

// Shows the new title at once and stores the same text, with one flush covering both keys.
void LoginScene::setIsLoginSuccess() {
    const std::string visitor = shell::stringsText("visitor");
    if (auto* l = dynamic_cast<eng::Label*>(getChildByTag(kTagTitle))) {
        l->setString(visitor);
    }
    auto& store = eng::SettingsStore::instance();
    store.setString("loginTitle", visitor);
    store.setBool("UserOrVisitorSinin", false);
    store.flush();
}

void LoginScene::onDisconnectedCallback(ENUM_DISC_REASON reason) {
    // A close by the server is not treated as a failure: it returns before the unschedule, so a
    // time-out still waiting for an answer keeps running.
    if (reason == DISC_REASON_SERVER_CLOSED) {
        return;
    }
    // The answer will not come: its time-out would only repeat the failure later.
    unschedule("delayUpdate");
    loginConnectFailure(kStateNoNetwork, shell::loginText("isBankConnect"));
}

void LoginScene::onVisitorLogonLobbyClick(const std::string& name, const std::string& uniqueId,
                                          const std::string& machineId) {
    // Started before the request, so a request that was taken has a limit of 35 seconds. The
    // answer, a disconnect for another reason or a failed start cancels it by this name.
    scheduleOnce([this](float dt) { delayUpdate(dt); }, kSignInTimeout, "delayUpdate");
    CMD_MB_LogonOtherPlatform req;
    fillVisitorLogonRequest(
        req, name.c_str(), uniqueId.c_str(), machineId.c_str(),
        static_cast<uint32_t>(android_.getChannelId()),
        shell::digestFromData(eng::SettingsStore::instance().getData("VisitorBankPassword")));
    if (!LobbyEngine::getInstance()->vistorRegist(req, LobbyAddress::host(),
                                                  LobbyAddress::port())) {
        signInFailed_ = 1;
        // Nothing went out, so nothing is left to time out.
        unschedule("delayUpdate");
        loginConnectFailure(kStateNotSent, shell::loginText("islogout"));
    }
}

// Shows the same dialog as a request that could not start; if one is already up, this changes
// nothing.
void LoginScene::delayUpdate(float) {
    loginConnectFailure(kStateNotSent, shell::loginText("islogout"));
}

void LoginScene::onUserLogonLobbyClick(const std::string&, const std::string&) {}

// Each press undoes one layer, topmost first: the visitor dialog's own failure box, then that
// dialog, then the page's failure dialog. Only with none of these open does it toggle the quit
// dialog.
void LoginScene::onKeyReleased() {
    if (auto* visitor = getChildByTag(kTagVisitorDialog)) {
        if (auto* box = visitor->getChildByTag(VisitorLog::kTagFailure)) {
            box->removeFromParent();
        } else {
            visitor->removeFromParent();
        }
        return;
    }
    if (getChildByTag(kTagFailure)) {
        cancelBtnCallBack();
        return;
    }
    // The mark, not the child, decides the toggle. The first press adds the dialog and sets 1; the
    // second removes it and sets 0.
    if (!quitShown_) {
        if (auto* dialog = ExitGame::create()) {
            addChild(dialog, 12, kTagExitGame);
        }
        quitShown_ = 1;
        return;
    }
    removeChildByTag(kTagExitGame);
    quitShown_ = 0;
}

// ---- ExitGame

ExitGame* ExitGame::create() {
    return eng::createObject<ExitGame>();
}

bool ExitGame::init() {
    if (!eng::Layer::init()) {
        return false;
    }
    auto* box = eng::Sprite::create("loginPage/dialogBox.png");
    box->setPosition(VisibleRect::center());
    addChild(box, 100);
    // The whole layer is passed here, not just the box as in loginConnectFailure.
    shell::swallowTouches(this);
    const eng::Size s = box->getContentSize();
    auto* text = eng::Label::create(shell::loginText("isCloseGame"), "", 12, {},
                                    eng::HAlign::Center, eng::VAlign::Top);
    text->setPosition(s.width / 2, s.height / 2 + 20);
    box->addChild(text);
    auto* ok = eng::MenuItemImage::create("common/sureItem.png", "common/sureItem-1.png",
                                          [this](eng::MenuItem*) { exitGameScene(); });
    ok->setPosition(s.width / 2 - 40, s.height / 2 - 30);
    auto* cancel = eng::MenuItemImage::create("common/cancelItem.png", "common/cancelItem-1.png",
                                              [this](eng::MenuItem*) { cancelLayer(); });
    cancel->setPosition(s.width / 2 + 40, s.height / 2 - 30);
    box->addChild(eng::Menu::create({ok, cancel}));
    return true;
}

// The log instance is destroyed before the director is told to end.
void ExitGame::exitGameScene() {
    NetLog::getInstance();
    NetLog::destroyInstance();
    eng::Director::getInstance()->end();
}

// Clears the page's mark as well as closing. With the mark left at 1, the next back press would
// only reset it, and a second press would be needed to open the dialog again. The parent must be
// read before removeFromParent, which detaches this layer and may free it.
void ExitGame::cancelLayer() {
    if (auto* login = dynamic_cast<LoginScene*>(getParent())) {
        login->clearQuitMark();
    }
    removeFromParent();
}

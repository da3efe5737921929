#include "Loading.h"

#include "LobbyAddress.h"
#include "LobbyEngine.h"
#include "LoginScene.h"
#include "NetEngine.h"
#include "ShellHooks.h"
#include "ShellText.h"
#include "VisibleRect.h"
#include "VisitorLog.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/ProgressTimer.h"
#include "engine/SettingsStore.h"
#include "engine/Sprite.h"

namespace {

constexpr int kBarFrames = 6;

}  // namespace

eng::Scene* Loading::createScene() {
    return shell::sceneWith<Loading>();
}

Loading* Loading::create() {
    return eng::createObject<Loading>();
}

void Loading::regisitEngine() {
    auto* lobby = LobbyEngine::getInstance();
    lobby->registNetEngine(NetEngine::getInstance());
    lobby->registRegistOrLogonCallback(
        guard_.wrap([this](CMD_MB_LogonRsp r) { onRegistOrLogonCallback(r); }));
    lobby->registListFinCallback(guard_.wrap([this] { registListFinCallback(); }));
    lobby->registDiscCallback(guard_.wrap([this](ENUM_DISC_REASON r) { onDisconnectCallback(r); }));
}

bool Loading::init() {
    if (!eng::Layer::init()) {
        return false;
    }
    regisitEngine();
    AndroidClass().mmPayInit();
    auto& store = eng::SettingsStore::instance();
    if (store.getInt("MMPay") != 0) {
        loadingInit();
    } else {
        store.setInt("MMPay", 1);
        scheduleOnce([this](float) { loadingInit(); }, 0.5f, "loadingInit");
    }
    return true;
}

void Loading::loadingInit() {
    const eng::Vec2 c = VisibleRect::center();
    auto* splash = eng::Sprite::create("loginPage/splash_animation_end.jpg");
    splash->setPosition(c);
    addChild(splash, -1);

    auto* caption = eng::Sprite::create("loginPage/loading_005.png");
    caption->setPosition(c.x, VisibleRect::bottom().y + 22);
    addChild(caption);

    // The bar shows one band of the six-band strip at a time.
    auto* strip = eng::Sprite::create("loginPage/loding.png");
    const eng::Size band = strip->getContentSize();
    strip->setTextureRect(eng::Rect(0, 0, band.width, band.height / kBarFrames));
    strip->setPosition(c);
    strip->setVisible(false);
    addChild(strip);
    strip->runAction(eng::RepeatForever::create(shell::stripAnimation(strip, kBarFrames)));

    progress_ = eng::ProgressTimer::create(strip);
    progress_->setType(eng::ProgressTimer::Type::Bar);
    progress_->setMidpoint({0, 0});
    progress_->setBarChangeRate({1, 0});
    progress_->setPosition(c.x, VisibleRect::bottom().y + 44);
    addChild(progress_, 2);
    progress_->runAction(eng::Sequence::create({
        eng::ProgressFromTo::create(2, 0, 90),
        eng::DelayTime::create(0.2f),
        eng::CallFunc::create([this] { runactionModeCreate(); }),
    }));
}

void Loading::runactionModeCreate() {
    progress_->runAction(eng::ProgressFromTo::create(0.2f, 90, 98));
    userOrVisitorInitCreate();
}

void Loading::userOrVisitorInitCreate() {
    eng::SettingsStore::instance().setString("loginTitle", shell::stringsText("visitor"));
    onVisitorLogonLobbyClick(android_.androidVisitorName(), android_.getUUID(),
                             android_.getMachineID());
}

void Loading::onVisitorLogonLobbyClick(const std::string& name, const std::string& uniqueId,
                                       const std::string& machineId) {
    CMD_MB_LogonOtherPlatform req;
    fillVisitorLogonRequest(req, name.c_str(), uniqueId.c_str(), machineId.c_str(),
                            static_cast<uint32_t>(android_.getChannelId()),
                            visitorLogonDigest(eng::SettingsStore::instance()));
    if (!LobbyEngine::getInstance()->vistorRegist(req, LobbyAddress::host(),
                                                  LobbyAddress::port())) {
        LobbyEngine::getInstance()->registRegistOrLogonCallback({});
        connectFailure(kStateFailed, shell::loginText("isConnect"));
        return;
    }
    awaitingLobby_ = true;
}

void Loading::onRegistOrLogonCallback(CMD_MB_LogonRsp answer) {
    if (!answer.accepted()) {
        awaitingLobby_ = false;
        LobbyEngine::getInstance()->registRegistOrLogonCallback({});
        connectFailure(kStateRefused, "");
        return;
    }
    if (progress_) {
        progress_->runAction(eng::ProgressFromTo::create(0.3f, 98, 100));
    }
    const LobbyLogonSuccess ok = answer.success();
    const std::string nick = ok.nickName.toUtf8();
    eng::SettingsStore::instance().setString("userNickname", nick);
    shell::storeAutomaticSignIn(ok, nick);
}

void Loading::registListFinCallback() {
    awaitingLobby_ = false;
    shell::whenTransportFree(
        this, [] { eng::Director::getInstance()->replaceScene(LoginScene::createScene()); });
}

void Loading::onDisconnectCallback(ENUM_DISC_REASON reason) {
    switch (reason) {
        case DISC_REASON_CONNECT_TIMEOUT:
            eng::debugLog("Disconnect: timeout");
            break;
        case DISC_REASON_HEARTBEAT_LOST:
            eng::debugLog("Disconnect: lost heart of server");
            break;
        case DISC_REASON_SOCKET_ERROR:
            eng::debugLog("Disconnected: exception caught");
            break;
        default:
            eng::debugLog("Disconnected:normal");
            // A close after a refusal is expected; one while the sign-in or its
            // lists are still due would leave the splash waiting for ever.
            if (!awaitingLobby_) {
                return;
            }
            break;
    }
    awaitingLobby_ = false;
    connectFailure(kStateFailed, shell::loginText("isConnect"));
}

void Loading::connectFailure(int loadingState, const std::string& text) {
    removeChildByTag(kTagBusy);
    if (loadingState == kStateRefused) {
        visitorBtnCallBackVisitor();
        return;
    }
    if (loadingState != kStateFailed) {
        return;
    }
    auto* box = eng::Sprite::create("loginPage/dialogBox.png");
    box->setPosition(VisibleRect::center());
    addChild(box, 3, kTagFailure);
    const eng::Size s = box->getContentSize();
    auto* label =
        eng::Label::create(text, "", 10, {150, 25}, eng::HAlign::Center, eng::VAlign::Top);
    label->setPosition(s.width / 2, s.height / 2 + 15);
    box->addChild(label);
    auto* exit = eng::MenuItemImage::create("common/exit.png", "common/exit-1.png",
                                            [this](eng::MenuItem*) { exitBtnCallBack(); });
    exit->setPosition(s.width / 2 - 50, s.height / 2 - 40);
    auto* again = eng::MenuItemImage::create("common/again.png", "common/again-1.png",
                                             [this](eng::MenuItem*) { againBtnCallBack(); });
    again->setPosition(s.width / 2 + 50, s.height / 2 - 40);
    box->addChild(eng::Menu::create({exit, again}));
}

void Loading::visitorBtnCallBackVisitor() {
    if (auto* dialog = VisitorLog::create()) {
        addChild(dialog, 8);
    }
}

void Loading::exitBtnCallBack() {
    eng::Director::getInstance()->end();
}

void Loading::againBtnCallBack() {
    eng::Director::getInstance()->replaceScene(Loading::createScene());
}

void Loading::visitorBtnCallBack() {
    regisitEngine();
    addChild(shell::busyLayer(), 9, kTagBusy);
    auto& store = eng::SettingsStore::instance();
    store.setString("loginTitle", shell::stringsText("visitor"));
    store.setBool("UserOrVisitorSinin", false);
    onVisitorLogonLobbyClick(android_.androidVisitorName(), android_.getUUID(),
                             android_.getMachineID());
}

void Loading::accoutBtnCallBack() {
    if (!ShellHooks::accountLoginDialog) {
        eng::debugLog("Loading: the account sign-in dialog is not available");
        return;
    }
    if (eng::Layer* dialog = ShellHooks::accountLoginDialog()) {
        addChild(dialog, 7);
    }
}

void Loading::onLogonLobbyClick(const std::string& account, const std::string& passwordDigestData) {
    CMD_MB_LogonAccounts req;
    req.head = kLogonHead;
    req.accounts = Name16::fromUtf8(account);
    req.password = shell::digestFromData(
        std::vector<uint8_t>(passwordDigestData.begin(), passwordDigestData.end()));
    if (!LobbyEngine::getInstance()->logon(req, LobbyAddress::host(), LobbyAddress::port())) {
        LobbyEngine::getInstance()->registRegistOrLogonCallback({});
        connectFailure(kStateFailed, shell::loginText("isConnect"));
        return;
    }
    awaitingLobby_ = true;
}

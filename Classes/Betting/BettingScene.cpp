/*
 * Runs the session of a betting scene from the splash and the logon to the stand-up and the return
 * to ModeScene. build() registers the handlers and makes the countdown before it logs on; the
 * first phase then reaches setRemoveImageGif(), which takes the splash away and starts the game.
 * One timer, kWatchdog, covers the wait for the logon, for the next phase and for the stand-up,
 * and its expiry ends in connectFail(), as do a lost connection and a refused request. Room
 * results arrive through guard_, which onExit() revokes before the registrations are emptied.
 */
#include "Betting/BettingScene.h"

#include <algorithm>
#include <ctime>

#include "Game/ZarnikGameRoom.h"
#include "LobbyEngine.h"
#include "ModeScene.h"
#include "NetEngine.h"
#include "Protocol/Encoding.h"
#include "SetGameVoice.h"
#include "SingleClass.h"
#include "VisibleRect.h"
#include "WaitingLayer.h"
#include "buffAnimation.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Random.h"
#include "engine/SettingsStore.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"

namespace {

// Both offsets count from the centre of the box picture, positive upwards: 20 and -25 put the text
// 20 above it and the button 25 below. The box does not close itself, so confirm has to leave the
// scene or remove the box.
eng::Node* dialogBox(const std::string& text, eng::Size textArea, float textDy, float buttonDy,
                     std::function<void()> confirm) {
    auto* box = eng::Sprite::create("loginPage/dialogBox.png");
    const eng::Size s = box->getContentSize();
    auto* label = eng::Label::create(text, "", 10, textArea, eng::HAlign::Center, eng::VAlign::Top);
    label->setPosition(s.width / 2, s.height / 2 + textDy);
    box->addChild(label);
    auto* ok = eng::MenuItemImage::create("common/sureItem.png", "common/sureItem-1.png",
                                          [confirm](eng::MenuItem*) { confirm(); });
    ok->setPosition(s.width / 2, s.height / 2 + buttonDy);
    auto* menu = eng::Menu::create({ok});
    // A menu at the origin keeps the button's position in the coordinates of the box.
    menu->setPosition(0, 0);
    box->addChild(menu, 1);
    return box;
}

}  // namespace

BettingScene::BettingScene(BettingSceneConfig config) : config_(std::move(config)) {}

BettingScene::~BettingScene() = default;

bool BettingScene::init() {
    if (!eng::Layer::init()) {
        return false;
    }
    // The splash stands until the first phase; the rest is built now or when
    // the scene is first shown, as the game has it.
    waitingLayer_ = WaitingLayer::create();
    addChild(waitingLayer_, config_.splashZ, config_.splashTag);
    waitingLayer_->initPic(config_.splash, 90, 97);
    // With this set the logon goes out before the scene is on screen, and the later onEnter()
    // finds built_ set and does nothing more.
    if (config_.buildWhenCreated) {
        build();
    }
    return true;
}

void BettingScene::onEnter() {
    eng::Layer::onEnter();
    build();
}

// Calls the derived scene's resetRound() and buildScreen(), so it may run from init() or later but
// not from the constructor, where those overrides are not yet in force.
void BettingScene::build() {
    if (built_) {
        return;
    }
    // Set before the work starts, so a failure further down, such as a logon that cannot be sent,
    // does not lead to a second build.
    built_ = true;
    SingleClass::singleClass()->currentGame = config_.game;

    volumes_ = shell::storedVolumes(eng::SettingsStore::instance());
    shell::applyStoredVolumes();

    // The bookkeeping goes back to its start before buildScreen(), which may then store pointers
    // to new nodes without having them reset afterwards.
    resetRound();
    awaitingFirstPhase_ = true;
    recordPanelOpened_ = false;
    lightStartPending_ = true;

    eng::Random::seed(static_cast<uint32_t>(std::time(nullptr)));

    buildScreen();

    showRollingMsg();
    registGameRoom();
    // The countdown registers for the scene messages as it is made: before
    // the logon goes out, or the first of them could come with no one to
    // take it, and the game would never start.
    countdown_ = Countdown::create(this, CountdownLook::ofGame(config_.game));
    if (countdown_ != nullptr) {
        addChild(countdown_, config_.countdownZ);
    }
    onGameLogonClick();

    // Armed even if the logon has just failed: when it fires, connectFail() finds the dialog
    // already up and adds no second one.
    scheduleOnce([this](float dt) { delayUpdate(dt); }, config_.firstWatchdog, kWatchdog);
}

void BettingScene::onExit() {
    withdrawGameRoom();
    eng::Layer::onExit();
}

// Each handler is wrapped by guard_, because the client is a singleton that outlives the scene
// while the lambdas hold a plain this. A handler added here needs its empty counterpart in
// withdrawGameRoom().
void BettingScene::registGameRoom() {
    ZarnikGameRoom* room = ZarnikGameRoom::getInstance();
    room->registSubPlaceJettonCallback(
        guard_.wrap([this](CMD_S_PlaceJetton r) { onPlaceJettonCallback(r); }));
    room->registSubPlaceJettonFailCallback(
        guard_.wrap([this](CMD_S_PlaceJettonFail r) { onPlaceJettonFailCallback(r); }));
    room->registPlayerStandupCallback(
        guard_.wrap([this](CMD_GR_UserStatus r) { onPlayerStatusCallback(r); }));
    room->registSystemMessageCallback(
        guard_.wrap([this](CMD_CM_SystemMessage r) { onSystemMessageCallback(r); }));
    room->registTrumpetCallback(
        guard_.wrap([this](CMD_GR_S_SendTrumpet r) { onTrumpetCallback(r); }));
    room->registPlayerScoreCallback(
        guard_.wrap([this](CMD_GR_MobileUserScore r) { onPlayerScoreCallback(r); }));
    room->registMobileLogonCallback(guard_.wrap([this](CMD_MB_LogonRsp r) { onLogonCallback(r); }));
    room->registSubUserChangeBankerCallback(
        guard_.wrap([this](CMD_S_ChangeBanker r) { onChangeBankerCallback(r); }));
    room->registDiscCallback(
        guard_.wrap([this](ENUM_DISC_REASON r) { onDisconnectedCallback(r); }));
    room->registSubUserCancelBankerCallback(
        guard_.wrap([this](CMD_S_CancelBanker r) { bankerDownCallback(r); }));
    // The mapping functions read constant tables only: they may outlive the scene.
    room->registWinIndexToJettonAreaFunc(config_.winIndexToJettonArea);
    room->registWinIndexToWheelPosFunc(config_.winIndexToWheelPos);
    room->registUserReqFailCallback(
        guard_.wrap([this](CMD_GR_RequestFailure r) { userReqFailCallback(r); }));
    room->registSubUserApplyBankerCallback(
        guard_.wrap([this](CMD_S_ApplyBanker r) { onApplyBankerCallback(r); }));
}

void BettingScene::withdrawGameRoom() {
    // Results posted before now find nothing to call.
    guard_.revoke();
    ZarnikGameRoom* room = ZarnikGameRoom::getInstance();
    room->registSubPlaceJettonCallback({});
    room->registSubPlaceJettonFailCallback({});
    room->registPlayerStandupCallback({});
    room->registSystemMessageCallback({});
    room->registTrumpetCallback({});
    room->registPlayerScoreCallback({});
    room->registMobileLogonCallback({});
    room->registSubUserChangeBankerCallback({});
    room->registDiscCallback({});
    room->registSubUserCancelBankerCallback({});
    room->registUserReqFailCallback({});
    room->registSubUserApplyBankerCallback({});
}

void BettingScene::onGameLogonClick() {
    LobbyEngine* lobby = LobbyEngine::getInstance();
    CMD_GR_LogonMobile req;
    req.gameKind = config_.kind;
    req.userId = lobby->getUserId();
    lobby->getPasswordUniCode(req.password.data);
    lobby->getMachineID(req.machineId.data);
    // A false return means the request did not go out, so no answer will come and the dialog is
    // shown at once instead of after the watchdog.
    if (!ZarnikGameRoom::getInstance()->logon(req)) {
        connectFail(shell::stringsText("Disconect"));
    }
}

void BettingScene::onLogonCallback(const CMD_MB_LogonRsp& rsp) {
    if (rsp.accepted()) {
        return;  // the first phase message starts the game
    }
    // The parent owns the splash, so removing it ends the pointer's use; waitingLayer_ is cleared
    // with it here and in initGame().
    removeChildByTag(config_.splashTag);
    waitingLayer_ = nullptr;
    showRefusal(rsp.refusalText(config_.refusalUnits));
    // The resulting local close is ignored by onDisconnectedCallback(), and the refusal stays the
    // one text the player sees.
    ZarnikGameRoom::getInstance()->disconnect();
}

// Puts the box on a dark shade that swallows touches, so the half-started scene below cannot be
// used. The shade carries failureTag, which makes a later connectFail() return without a second
// dialog.
void BettingScene::showRefusal(const std::string& text) {
    auto* shade = eng::LayerColor::create({0, 0, 0, 200});
    auto* box = dialogBox(text, config_.refusalText, 10, -30, [this] { menuBackCallBack(); });
    const eng::Size s = shade->getContentSize();
    box->setPosition(s.width / 2, s.height / 2);
    shade->addChild(box);
    shell::swallowTouches(shade);
    addChild(shade, 10, config_.failureTag);
}

// The exit overlay goes first, even when a dialog already stands, or its busy layer would stay
// over a scene whose stand-up can no longer be answered.
void BettingScene::connectFail(const std::string& text) {
    removeChildByTag(config_.exitOverlayTag);
    if (getChildByTag(config_.failureTag) != nullptr) {
        return;  // one dialog at a time
    }
    auto* box = dialogBox(text, config_.failureText, 20, -25, [this] { menuBackCallBack(); });
    box->setPosition(VisibleRect::center());
    shell::swallowTouches(box);
    addChild(box, 10, config_.failureTag);
}

void BettingScene::menuBackCallBack() {
    eng::Director::getInstance()->replaceScene(ModeScene::createScene());
}

// The watchdog's end. The connection is closed before the dialog appears, so a late answer from
// the server cannot carry the game on behind it.
void BettingScene::delayUpdate(float) {
    ZarnikGameRoom::getInstance()->disconnect();
    connectFail(shell::stringsText("Disconect"));
}

// Countdown calls this through CountdownHost. Only the first call starts the game; later ones find
// awaitingFirstPhase_ false and change nothing.
void BettingScene::setRemoveImageGif() {
    if (awaitingFirstPhase_) {
        initGame();
        awaitingFirstPhase_ = false;
    }
}

void BettingScene::setCountDownSprite(const std::string& picture) {
    // The timer has to be dropped first, since scheduleOnce leaves an armed one at its remaining
    // time. With the default of 35, a phase that comes 30 seconds after the last gives the full 35
    // again, not 5.
    unschedule(kWatchdog);
    scheduleOnce([this](float dt) { delayUpdate(dt); }, config_.phaseWatchdog, kWatchdog);
    if (auto* phase = dynamic_cast<eng::Sprite*>(getChildByTag(config_.phaseTag))) {
        phase->setTexture(picture);
    }
}

void BettingScene::initGame() {
    unschedule(kWatchdog);
    removeChildByTag(config_.splashTag);
    waitingLayer_ = nullptr;
    startGame();
    // Per-frame updates start only after startGame(), so update() does not meet a banker panel or
    // chips that are still to be made.
    scheduleUpdate();
    backKey_ = eng::KeyListener::create();
    backKey_->onKeyReleased = [this](eng::KeyCode key, eng::Event*) {
        if (key == eng::KeyCode::Back) {
            onKeyReleased();
        }
    };
    eventDispatcher().addListener(backKey_, this);
}

// Back closes one thing at a time: an open record panel first, then the voice panel, and only with
// neither open does it leave the game.
void BettingScene::onKeyReleased() {
    if (eng::Node* record = getChildByTag(config_.recordTag)) {
        record->removeFromParent();
        return;
    }
    if (auto* voice = dynamic_cast<SetGameVoice*>(getChildByTag(config_.voiceTag))) {
        voice->cancelMenuCallBack();
        return;
    }
    exitButtonTo();
}

void BettingScene::recordButtonTo() {
    // Set before the panel is made, so it holds even when createRecordPanel() returns null.
    recordPanelOpened_ = true;
    eng::Node* panel = createRecordPanel();
    if (panel == nullptr) {
        return;
    }
    shell::swallowTouches(panel);
    addChild(panel, config_.recordZ, config_.recordTag);
}

void BettingScene::voiceButtonTo() {
    if (getChildByTag(config_.voiceTag) == nullptr) {
        addChild(SetGameVoice::create(), config_.voiceZ, config_.voiceTag);
    }
}

void BettingScene::exitButtonTo() {
    ZarnikGameRoom::getInstance()->saveMessages();
    // Harmless when the exit runs a second time: the listener is gone already.
    if (backKey_ != nullptr) {
        eventDispatcher().removeListener(backKey_);
        backKey_ = nullptr;
    }
    removeChildByTag(config_.exitOverlayTag);
    auto* overlay = shell::busyLayer(10);
    const eng::Vec2 c = VisibleRect::center();
    auto* text = eng::Label::create(shell::stringsText("ExitGame"), "", 8);
    text->setPosition(c.x, c.y - 25);
    overlay->addChild(text, 10);
    addChild(overlay, 9, config_.exitOverlayTag);
    onStandupClick();
}

void BettingScene::onStandupClick() {
    // An armed watchdog keeps its remaining time.
    scheduleOnce([this](float dt) { delayUpdate(dt); }, config_.phaseWatchdog, kWatchdog);
    ZarnikGameRoom* room = ZarnikGameRoom::getInstance();
    const uint16_t chair = room->GetPlayerChairId();
    const uint16_t table = room->GetPlayerTableId();
    if (chair == INVALID_CHAIR || table == INVALID_TABLE) {
        removeChildByTag(config_.exitOverlayTag);
        return;
    }
    CMD_GR_UserStandUp req{table, chair, 1};
    // As with the logon, a request that cannot be sent gets no answer, so the failure is shown
    // without waiting.
    if (!room->userStandUp(req)) {
        room->disconnect();
        connectFail(shell::stringsText("Disconect"));
    }
}

void BettingScene::onPlayerStatusCallback(const CMD_GR_UserStatus& status) {
    ZarnikGameRoom* room = ZarnikGameRoom::getInstance();
    // Status messages of other players and other status values come here too; only the player's
    // own stand-up ends the scene.
    if (status.userId != room->GetPlayerId() || status.userStatus != kStoodUp) {
        return;
    }
    unschedule(kWatchdog);
    room->disconnect();
    // The change of scene waits until the transport is free after the disconnect, unlike the
    // dialogs' way back, which replaces the scene directly.
    shell::whenTransportFree(
        this, [] { eng::Director::getInstance()->replaceScene(ModeScene::createScene()); });
}

void BettingScene::onDisconnectedCallback(ENUM_DISC_REASON reason) {
    if (reason == DISC_REASON_SERVER_CLOSED) {
        connectFail(shell::stringsText("ServerDic"));
    } else if (reason != DISC_REASON_CLOSED_LOCALLY) {
        // A local close stays silent because this scene caused it, and the code that closed the
        // connection shows its own dialog or leaves.
        connectFail(shell::stringsText("Disconect"));
    }
}

void BettingScene::userReqFailCallback(const CMD_GR_RequestFailure& failure) {
    char text[1024] = {};
    // Takes the smaller of the configured limit and the record's size. With 256 units of at most 3
    // UTF-8 bytes each, the text needs 768 bytes and fits the buffer.
    const size_t units = std::min(config_.requestFailureUnits, failure.describe.kUnits);
    // The converter reads one unit fewer than it is given.
    UTF16toUTF8(failure.describe.data, static_cast<int>(units) + 1, text, sizeof text);
    ZarnikGameRoom::getInstance()->disconnect();
    connectFail(text);
}

void BettingScene::showRollingMsg() {
    rollingLabel_ = eng::Label::create(shell::stringsText(config_.rollingKey), "Arial", 12);
    // Anchored at its left edge, so the label's x is where the text begins and rollingUpdate() can
    // compare it with the negative width.
    rollingLabel_->setAnchorPoint({0, 0.5f});
    rollingLabel_->setPosition(VisibleRect::right().x, VisibleRect::top().y - 10);
    addChild(rollingLabel_, config_.rollingZ);
    schedule([this](float dt) { rollingUpdate(dt); }, kRollInterval, kRolling);
}

// Moves the line one unit left per tick, about 50 a second at 0.02. A text 120 wide is gone at x =
// -120; the label then jumps to the right edge and takes the oldest waiting message, or goes blank
// if none waits. Each message therefore rolls through once.
void BettingScene::rollingUpdate(float) {
    float x = static_cast<float>(static_cast<int>(rollingLabel_->getPositionX() - 1));
    if (x <= -rollingLabel_->getContentSize().width) {
        x = static_cast<float>(static_cast<int>(VisibleRect::right().x));
        if (rollingMessages_.empty()) {
            rollingLabel_->setString("");
        } else {
            rollingLabel_->setString(rollingMessages_.front());
            rollingMessages_.pop_front();
        }
    }
    rollingLabel_->setPositionX(x);
}

void BettingScene::onSystemMessageCallback(const CMD_CM_SystemMessage& message) {
    // The length field counts no more units than the record holds.
    const size_t units = std::min<size_t>(message.length, CMD_CM_SystemMessage::kTextUnits);
    char text[256] = {};
    // All `units` of them (the converter reads one fewer than it is given),
    // in at most 255 bytes.
    UTF16toUTF8(message.text, static_cast<int>(units) + 1, text, sizeof text);
    rollingMessages_.emplace_back(text);
}

void BettingScene::onTrumpetCallback(const CMD_GR_S_SendTrumpet& trumpet) {
    // Trumpets share the queue with the system messages and roll in order of arrival.
    rollingMessages_.push_back(ModeScene::trumpetLine(trumpet));
}

/*
 * Runs the hall between login and the games. onEnter builds the screen once, starts the rolling
 * messages and the back key, and hands the transport to the lobby. Entering a game goes from
 * enterGame, which puts up the waiting layer, through EnterGameClick and onGameConnectClick to a
 * connection whose outcome comes back in the two callbacks. Success replaces the scene, while a
 * failure ends in connectFail, whose prompt leads to menuBackCallBack to undo the entry. The
 * shared currentGame carries the choice between these steps, and waitingLayer_ and leaving_ keep a
 * second entry from starting.
 */
#include "ModeScene.h"

#include <cmath>

#include "Android/AndroidClass.h"
#include "BottomFunction.h"
#include "Game/ZarnikGameRoom.h"
#include "LobbyEngine.h"
#include "LobbyLayout.h"
#include "LoginScene.h"
#include "NetEngine.h"
#include "Protocol/Encoding.h"
#include "Rewards/ReliefPayment.h"
#include "Rewards/SignIn.h"
#include "ShellText.h"
#include "SingleClass.h"
#include "VisibleRect.h"
#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"

namespace {

using lobby::addPicture;
using lobby::button;

// Accepts a null node, so callers can pass the result of a tag lookup straight in.
bool hasChild(eng::Node* node, int tag) {
    return node != nullptr && node->getChildByTag(tag) != nullptr;
}

// Removes the child `inner` of the child `outer` of `parent` when both are
// there, else `outer` itself; false when `outer` is not there.
bool closeInnerOrOuter(eng::Node* parent, int outer, int inner) {
    eng::Node* dialog = parent->getChildByTag(outer);
    if (dialog == nullptr) {
        return false;
    }
    // One level goes per call: with a prompt open, the first back key press removes the prompt and
    // the next one the dialog.
    if (hasChild(dialog, inner)) {
        dialog->removeChildByTag(inner);
    } else {
        parent->removeChild(dialog);
    }
    return true;
}

// The bank's back-key steps: its prompt, the gift confirmation, the prompt of
// the shown tab, and last the bank itself.
void walkBank(eng::Node* bank) {
    // Each step returns once it has closed something, so one key press never closes two levels.
    if (hasChild(bank, ModeScene::kTagBankPrompt)) {
        bank->removeChildByTag(ModeScene::kTagBankPrompt);
        return;
    }
    if (eng::Node* confirm = bank->getChildByTag(ModeScene::kTagGiftConfirm)) {
        eng::Node* box = confirm->getChildByTag(ModeScene::kTagGiftConfirmBox);
        // If the confirmation has no box, hasChild gives false and the whole confirmation is
        // removed.
        if (hasChild(box, ModeScene::kTagGiftConfirmPrompt)) {
            box->removeChildByTag(ModeScene::kTagGiftConfirmPrompt);
        } else {
            bank->removeChild(confirm);
        }
        return;
    }
    auto* dialog = dynamic_cast<LobbyBankDialog*>(bank);
    if (eng::Node* tabs = bank->getChildByTag(ModeScene::kTagBankTabs)) {
        // A bank node that does not implement LobbyBankDialog is treated as showing the deposit
        // tab.
        const bool deposit = dialog == nullptr || dialog->depositTabShown() == 1;
        const int panelTag = deposit ? ModeScene::kTagDepositPanel : ModeScene::kTagGiftPanel;
        const int promptTag = deposit ? ModeScene::kTagDepositPrompt : ModeScene::kTagGiftPrompt;
        eng::Node* panel = tabs->getChildByTag(panelTag);
        // A missing panel or prompt falls through to closing the bank itself.
        if (hasChild(panel, promptTag)) {
            panel->removeChildByTag(promptTag);
            return;
        }
    }
    // The dialog closes by its own method where it has one; a plain node is simply detached.
    if (dialog != nullptr) {
        dialog->bankCloseBtn();
    } else {
        bank->removeFromParent();
    }
}

}  // namespace

// Empty until someone sets it. Without it, onConnectedCallback gives up even a successful
// connection.
std::function<eng::Scene*(int)> ModeScene::gameSceneFactory;

bool ModeScene::closePromptOrDialog(eng::Node* parent, int outer, int inner) {
    return closeInnerOrOuter(parent, outer, inner);
}

void ModeScene::bankBackKey(eng::Node* bank) {
    walkBank(bank);
}

eng::Scene* ModeScene::createScene() {
    return shell::sceneWith<ModeScene>();
}

ModeScene* ModeScene::create() {
    return eng::createObject<ModeScene>();
}

bool ModeScene::init() {
    return eng::Layer::init();
}

int ModeScene::gameKind(int game) {
    // Game 2 gives 109. Anything outside 1 to 3, including the 0 that stands for no game, gives 0.
    return game >= 1 && game <= 3 ? 107 + game : 0;
}

std::string ModeScene::trumpetLine(const CMD_GR_S_SendTrumpet& trumpet) {
    // The converter stops at an ill-formed unit and always terminates, so a
    // damaged stored trumpet only shows what came before the fault.
    char nick[1024];
    char text[1024];
    UTF16toUTF8(trumpet.nickName.data, int(trumpet.nickName.kUnits), nick, sizeof nick);
    UTF16toUTF8(trumpet.message.data, int(trumpet.message.kUnits), text, sizeof text);
    // A sender "Ann" with the text "hi" becomes "[Ann] : hi".
    return std::string("[") + nick + "]" + " : " + text;
}

void ModeScene::onEnter() {
    eng::Layer::onEnter();
    // The layer can enter the stage more than once; a second build would double the children, the
    // timer and the queued messages.
    if (built_) {
        return;
    }
    built_ = true;

    shell::applyStoredVolumes();

    // A game that was left holds the transport's listener slot.
    SingleClass::singleClass()->currentGame = 0;
    LobbyEngine::getInstance()->registNetEngine(NetEngine::getInstance());

    build();

    std::vector<CMD_GR_S_SendTrumpet> trumpets;
    ZarnikGameRoom::getInstance()->getTrumpets(trumpets);
    // Walked from the back, so the last stored trumpet rolls first: A, B, C is queued as C, B, A.
    for (auto it = trumpets.rbegin(); it != trumpets.rend(); ++it) {
        rollingQueue_.push_back(trumpetLine(*it));
    }
    showRollingMsg();

    // The tag matters: onKeyReleased reaches the bar's dialogs and the bank through it.
    addChild(BottomFunction::create(), 4, kTagBottom);
    eng::Audio::instance().playBackgroundMusic("Sound/LOBBY.ogg", true);
    registerBackKey();
}

void ModeScene::onExit() {
    // A game result still queued for the main thread must not reach a hall
    // that has left the screen.
    guard_.revoke();
    eng::Layer::onExit();
}

void ModeScene::build() {
    const eng::Vec2 center = VisibleRect::center();
    const eng::Vec2 top = VisibleRect::top();
    addPicture(this, "common/blackBg.png", center, 0);
    addPicture(this, "common/titleBg.png", {top.x, top.y - 19}, 3);
    addPicture(this, "modePage/titleName.png", {center.x, top.y - 19}, 4);

    const eng::Vec2 leftTop = VisibleRect::leftTop();
    const eng::Vec2 rightTop = VisibleRect::rightTop();
    auto* back = button("common/titleBackNormal.png", "common/titleBackSelected.png",
                        {leftTop.x + 27, leftTop.y - 17}, [this] { backButtonTo(); });
    auto* relief = button("modePage/saveGoldNormal.png", "modePage/saveGoldselected.png",
                          {center.x + 120, top.y - 17}, [this] { saveGoldButtonTo(); });
    auto* sign = button("modePage/signNormal.png", "modePage/signSelected.png",
                        {rightTop.x - 27, rightTop.y - 17}, [this] { signButtonTo(); });
    auto* car = button("modePage/mirovel.png", "modePage/mirovel.png",
                       {center.x / 2 - 16, center.y}, [this] { carButtonTo(); });
    // The game buttons carry tags so that enterGame can find the pressed one and animate it.
    car->setTag(kTagCarButton);
    auto* tiger =
        button("modePage/tazorin.png", "modePage/tazorin.png", center, [this] { tigerButtonTo(); });
    tiger->setTag(kTagTigerButton);
    auto* fenrallo = button("modePage/fenrallo.png", "modePage/fenrallo.png",
                            {center.x * 1.5f + 16, center.y}, [this] { fenralloButtonTo(); });
    fenrallo->setTag(kTagFenralloButton);
    auto* menu = eng::Menu::create({back, relief, sign, car, tiger, fenrallo});
    // With the menu at the origin, the button positions above are in the hall's own coordinates.
    menu->setPosition(0, 0);
    addChild(menu, 4, kTagMenu);

    auto* horn = eng::Sprite::create("modePage/horn1.png");
    horn->setPosition(VisibleRect::left().x + 30, top.y - 46);
    addChild(horn, 3, kTagHorn);
    std::vector<std::string> frames;
    for (int i = 1; i <= 5; ++i) {
        frames.push_back("modePage/horn" + std::to_string(i) + ".png");
    }
    horn->runAction(eng::RepeatForever::create(
        eng::Animate::create(eng::Animation::createWithFiles(frames, 0.1f))));

    // At z 2 this picture lies over the rolling text at 1 and under the horn and the title
    // background at 3.
    addPicture(this, "modePage/blackBgMsg.png", center, 2);
}

void ModeScene::showRollingMsg() {
    rollingLabel_ = eng::Label::create(shell::stringsText("LobbyClass"), "Arial", 12);
    // Anchored at the left edge, so the label's x is where its text begins; rollingUpdate relies
    // on this to tell when the text has passed.
    rollingLabel_->setAnchorPoint({0, 0.5f});
    rollingLabel_->setPosition(VisibleRect::right().x - 50, VisibleRect::top().y - 47);
    addChild(rollingLabel_, 1);
    // One unit every 0.02 s is a speed of about 50 units a second.
    schedule([this](float dt) { rollingUpdate(dt); }, kRollInterval, "rolling");
}

void ModeScene::rollingUpdate(float) {
    float x = std::trunc(rollingLabel_->getPositionX() - 1);
    // True once the right end of the text has reached kStripLeft: a text 100 wide restarts at x =
    // 52 - 100 = -48. The text changes only here, so none is cut off halfway.
    if (x <= kStripLeft - rollingLabel_->getContentSize().width) {
        x = std::trunc(VisibleRect::right().x - 50);
        eng::Node* horn = getChildByTag(kTagHorn);
        if (!rollingQueue_.empty()) {
            rollingLabel_->setString(rollingQueue_.front());
            // Each trumpet rolls once. When the queue is empty, the text is cleared and the horn
            // hidden.
            rollingQueue_.pop_front();
            if (horn != nullptr) {
                horn->setVisible(true);
            }
        } else {
            rollingLabel_->setString("");
            if (horn != nullptr) {
                horn->setVisible(false);
            }
        }
    }
    rollingLabel_->setPositionX(x);
}

void ModeScene::registerBackKey() {
    backKey_ = eng::KeyListener::create();
    backKey_->onKeyReleased = [this](eng::KeyCode key, eng::Event*) {
        if (key == eng::KeyCode::Back) {
            onKeyReleased();
        }
    };
    // Bound to this layer. menuBackCallBack calls this method again after an abandoned entry, so
    // it must not run while a listener is still active, or one press would be handled twice.
    eventDispatcher().addListener(backKey_, this);
}

bool ModeScene::backKeyListening() const {
    return backKey_ != nullptr && eventDispatcher().hasListener(backKey_);
}

// Closes at most one thing per press and returns at once. The order is relief payment, check-in,
// password dialogs, safety tips or ranking, then the bank; the hall itself is left only when none
// of them is open.
void ModeScene::onKeyReleased() {
    if (eng::Node* relief = getChildByTag(kTagRelief)) {
        removeChild(relief);
        return;
    }
    if (closePromptOrDialog(this, kTagSignIn, kTagSignInPrompt)) {
        return;
    }
    if (eng::Node* bar = getChildByTag(kTagBottom)) {
        if (closePromptOrDialog(bar, BottomFunction::kTagBankPassword,
                                BottomFunction::kTagBankPasswordPrompt) ||
            closePromptOrDialog(bar, BottomFunction::kTagNewBankPassword,
                                BottomFunction::kTagNewBankPasswordPrompt)) {
            return;
        }
        for (int tag : {BottomFunction::kTagSafetyTips, BottomFunction::kTagRanking}) {
            if (eng::Node* dialog = bar->getChildByTag(tag)) {
                bar->removeChild(dialog);
                return;
            }
        }
        if (eng::Node* bank = bar->getChildByTag(BottomFunction::kTagBank)) {
            bankBackKey(bank);
            return;
        }
    }
    backButtonTo();
}

void ModeScene::backButtonTo() {
    // Set once and not cleared again in this class, so repeated presses start a single return to
    // login, and enterGame refuses to begin while it is under way.
    if (leaving_) {
        return;
    }
    leaving_ = true;
    // A lobby request may still hold the transport: keep drawing until it is free.
    shell::whenTransportFree(
        this, [this] { scheduleOnce([this](float) { logionCallBack(); }, 0.2f, "toLogin"); });
}

void ModeScene::logionCallBack() {
    eng::Director::getInstance()->replaceScene(LoginScene::createScene());
}

void ModeScene::saveGoldButtonTo() {
    // When no dialog could be created, nothing is added. The tag lets the back key find it.
    if (auto* relief = ReliefPayment::create()) {
        addChild(relief, 5, kTagRelief);
    }
}

void ModeScene::signButtonTo() {
    // Checked before the dialog is created: without a network the player gets the failure prompt
    // instead.
    if (!AndroidClass().hasNetwork()) {
        connectFail();
        return;
    }
    if (auto* signIn = SignIn::create()) {
        addChild(signIn, 5, kTagSignIn);
    }
}

void ModeScene::carButtonTo() {
    enterGame(1, kTagCarButton, "loginPage/splashCar.png");
}

void ModeScene::tigerButtonTo() {
    enterGame(2, kTagTigerButton, "loginPage/splashTiger.png");
}

void ModeScene::fenralloButtonTo() {
    enterGame(3, kTagFenralloButton, "loginPage/splashFenrallo.png");
}

void ModeScene::enterGame(int game, int buttonTag, const char* splash) {
    // waitingLayer_ stays set from here until menuBackCallBack clears it, which blocks further
    // presses during the whole attempt.
    if (waitingLayer_ != nullptr || leaving_) {
        return;  // one entry at a time
    }
    // The dispatcher held the only reference to the listener.
    eventDispatcher().removeListener(backKey_);
    backKey_ = nullptr;
    waitingLayer_ = WaitingLayer::create();
    addChild(waitingLayer_, 5, kTagWaiting);
    // Must be set before connecting: onGameConnectClick picks the room by it and
    // onConnectedCallback the scene.
    SingleClass::singleClass()->currentGame = game;
    if (eng::Node* menu = getChildByTag(kTagMenu)) {
        if (eng::Node* pressed = menu->getChildByTag(buttonTag)) {
            // Shrinks the button to half size and back again, 0.2 s in all.
            auto* pulse = eng::ScaleBy::create(0.1f, 0.5f);
            pressed->runAction(eng::Sequence::create({pulse, pulse->reverse()}));
        }
    }
    waitingLayer_->initPic(splash, 0, 90);
}

void ModeScene::EnterGameClick() {
    ZarnikGameRoom* room = ZarnikGameRoom::getInstance();
    // The room now takes over the transport that onEnter had given to the lobby.
    room->registNetEngine(NetEngine::getInstance());
    // Both callbacks are registered before the connection starts, so that no result is missed, and
    // are wrapped by guard_ so that onExit can cut them off.
    room->registConnectedCallback(guard_.wrap([this] { onConnectedCallback(); }));
    room->registDiscCallback(
        guard_.wrap([this](ENUM_DISC_REASON reason) { onDisconnectedCallback(reason); }));
    onGameConnectClick();
}

void ModeScene::onGameConnectClick() {
    const int kind = gameKind(SingleClass::singleClass()->currentGame);
    tagGameServer server;
    // No room of this kind, or a game number that maps to 0, ends in the failure prompt without a
    // connection attempt.
    if (!LobbyEngine::getInstance()->getRoomByKind(server, kind, 0)) {
        connectFail();
        eng::logPrint(eng::LogLevel::Error, "Kovi.C", "Game Room(%d, %d) of kind Not found.", kind,
                      0);
        return;
    }
    char address[256];
    UTF16toUTF8(server.address.data, int(server.address.kUnits), address, sizeof address);
    // True means only that the attempt has begun; its outcome arrives through the callbacks
    // registered in EnterGameClick.
    if (ZarnikGameRoom::getInstance()->connect(address, server.port)) {
        eng::logPrint(eng::LogLevel::Error, "Kovi.C", "Game Room Connecting.");
    } else {
        eng::logPrint(eng::LogLevel::Error, "Kovi.C", "Game Room Connect fail.");
        connectFail();
    }
}

void ModeScene::onConnectedCallback() {
    const int game = SingleClass::singleClass()->currentGame;
    if (game < 1 || game > 3) {
        return;
    }
    // An unset factory and one that returns no scene are handled alike.
    eng::Scene* scene = gameSceneFactory ? gameSceneFactory(game) : nullptr;
    if (scene == nullptr) {
        // The game's screen is not in this build: give the room up again.
        eng::debugLog("ModeScene: the scene of game %d is not available yet", game);
        ZarnikGameRoom::getInstance()->disconnect();
        // If the disconnect also reports through onDisconnectedCallback, connectFail still shows
        // just one prompt.
        connectFail();
        return;
    }
    eng::Director::getInstance()->replaceScene(scene);
}

void ModeScene::onDisconnectedCallback(ENUM_DISC_REASON reason) {
    // A connection closed by the server brings up no prompt here; every other reason does.
    if (reason != DISC_REASON_SERVER_CLOSED) {
        connectFail();
    }
}

void ModeScene::connectFail() {
    if (getChildByTag(kTagPrompt) != nullptr) {
        return;  // one prompt at a time
    }
    lobby::disconnectPrompt(this, 10, kTagPrompt, -25, [this](eng::Node*) { menuBackCallBack(); });
}

// Undoes enterGame after a failure. The prompt can also come from signButtonTo, with no waiting
// layer and the back key still active, so both are checked first.
void ModeScene::menuBackCallBack() {
    if (waitingLayer_ != nullptr) {
        removeChild(waitingLayer_);
        // Left set, it would make enterGame turn down every later choice and would point to a
        // removed layer.
        waitingLayer_ = nullptr;
    }
    removeChildByTag(kTagPrompt);
    // Left as it was, the back key would stay dead in this hall until it is
    // shown again.
    if (!backKeyListening()) {
        registerBackKey();
    }
}

/*
 * Builds the visitor password dialog and carries one sign-in attempt through to the lobby hall.
 * The OK button checks the typed text, puts up the busy layer, registers three lobby callbacks and
 * sends the request. The answer callback stores the identity or reports the refusal, the
 * end-of-lists callback changes the scene, and the disconnect callback reports a connection lost
 * in between. awaitingLobby_ ties these together by telling whether a close of the connection
 * still matters. Failures go through connectFail(), which also gives input back.
 */
#include "VisitorLog.h"

#include "Android/AndroidClass.h"
#include "LobbyAddress.h"
#include "LobbyEngine.h"
#include "MD5.h"
#include "NetEngine.h"
#include "ShellHooks.h"
#include "ShellText.h"
#include "VisibleRect.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scale9Sprite.h"
#include "engine/SettingsStore.h"
#include "engine/Sprite.h"

VisitorLog* VisitorLog::create() {
    return eng::createObject<VisitorLog>();
}

VisitorLog::~VisitorLog() {
    // The box may outlive the dialog for a moment (the keyboard's focus).
    if (passwordBox_) {
        passwordBox_->setDelegate(nullptr);
    }
}

bool VisitorLog::init() {
    if (!eng::Layer::init()) {
        return false;
    }
    box_ = eng::Sprite::create("common/popBox.png");
    box_->setPosition(VisibleRect::center());
    addChild(box_, 0);
    const float w = box_->getContentSize().width, h = box_->getContentSize().height;

    auto* title = eng::Sprite::create("bank/visitorLog.png");
    title->setPosition(w / 2, h - 16);
    box_->addChild(title, 2);
    auto* upper = eng::Sprite::create("loginPage/editSprite.png");
    upper->setPosition(w / 2, h / 2 + 25);
    box_->addChild(upper, 0);
    auto* lower = eng::Sprite::create("loginPage/editSprite.png");
    lower->setPosition(w / 2, h / 2 - 15);
    box_->addChild(lower, 0);
    // Centres of the two field backgrounds, in the box's own coordinates; the labels and the edit
    // box are placed relative to them, so moving a background moves its contents too.
    const eng::Vec2 u = upper->getPosition(), l = lower->getPosition();

    auto addLabel = [this](const std::string& text, float size, eng::Vec2 at) {
        auto* label = eng::Label::create(text, "", size);
        label->setPosition(at);
        box_->addChild(label, 0);
        return label;
    };
    addLabel(shell::loginText("visitorTitle"), 10, {w / 2 - 62, l.y + 1});
    addLabel(shell::loginText("visitorAcctor"), 10, {w / 2 - 62, u.y + 1});
    // Kept as a member because the name shown here is also the one sent in the request and stored
    // on acceptance.
    accountName_ = AndroidClass().androidVisitorName();
    // Anchored at its left edge, so a longer name grows to the right instead of spreading over the
    // caption beside it.
    addLabel(accountName_, 9, {u.x - 26, u.y + 1})->setAnchorPoint({0, 0.5f});
    addLabel(shell::loginText("inputStrPassword"), 9, {w / 3, h / 2 + 50});

    passwordBox_ = eng::EditBox::create({125, 25}, eng::Scale9Sprite::create());
    passwordBox_->setPosition(l.x + 30, l.y + 1);
    passwordBox_->setFont("Arial", 9);
    passwordBox_->setPlaceHolder(shell::loginText("visitorPassword"));
    passwordBox_->setPlaceholderFontColor(eng::Color3B{78, 98, 124});
    passwordBox_->setMaxLength(kMaxPassword);
    passwordBox_->setInputMode(eng::EditBox::InputMode::Any);
    passwordBox_->setReturnType(eng::EditBox::ReturnType::Default);
    passwordBox_->setInputFlag(eng::EditBox::InputFlag::Password);
    passwordBox_->setTitle(shell::loginText("visitorPleasePassword"));
    passwordBox_->setDelegate(this);
    box_->addChild(passwordBox_, 5);

    auto* close = eng::MenuItemImage::create("common/close.png", "common/close-1.png",
                                             [this](eng::MenuItem*) { visitorCloseBtn(); });
    close->setPosition(w - 7, h - 20);
    auto* ok = eng::MenuItemImage::create("common/sureItem.png", "common/sureItem-1.png",
                                          [this](eng::MenuItem*) { visitorPasswordBtn(); });
    ok->setPosition(w / 2 - 60, h / 5.5f);
    auto* cancel = eng::MenuItemImage::create("common/cancelItem.png", "common/cancelItem-1.png",
                                              [this](eng::MenuItem*) { visitorCloseBtn(); });
    cancel->setPosition(w / 2 + 60, h / 5.5f);
    box_->addChild(eng::Menu::create({close, ok, cancel}), 2);

    shell::swallowTouches(this);
    return true;
}

// visitorPasswordBtn() takes an empty result as approval, so both failure texts must be non-empty;
// an empty one would let a refused password be sent.
std::string VisitorLog::checkPassword(const std::string& password) {
    if (!shell::hasOnlyLettersAndDigits(password)) {
        return shell::loginText("passwordError_1");
    }
    if (!shell::hasAllowedLength(password)) {
        return shell::loginText("passwordError");
    }
    return {};
}

// Input is switched off first, so a second tap cannot start another attempt. It comes back through
// connectFail() or, once the lists are in, registListFinCallback(); a new way out of the attempt
// has to restore it as well.
void VisitorLog::visitorPasswordBtn() {
    shell::setAllInput(false);
    const std::string password = passwordBox_->getText();
    if (const std::string error = checkPassword(password); !error.empty()) {
        connectFail(error);
        return;
    }
    // Added only after the password has passed the check, so a text refused locally leaves no busy
    // layer behind.
    addChild(shell::busyLayer(4), 3, kTagBusy);

    auto* lobby = LobbyEngine::getInstance();
    lobby->registNetEngine(NetEngine::getInstance());
    // The callbacks are in place before the request goes out, so even a very quick answer finds
    // its receiver.
    lobby->registRegistOrLogonCallback(
        guard_.wrap([this](CMD_MB_LogonRsp r) { onRegistOrLogonCallback(r); }));
    lobby->registDiscCallback(
        guard_.wrap([this](ENUM_DISC_REASON r) { onDisconnectedCallback(r); }));
    lobby->registListFinCallback(guard_.wrap([this] { registListFinCallback(); }));

    AndroidClass android;
    onVisitorLogonLobbyClick(accountName_, android.getUUID(), android.getMachineID(), password);
}

// Computes both digest forms before sending, since onRegistOrLogonCallback() stores them long
// after the typed text is gone. The binary form goes into the request and the text form is only
// stored.
void VisitorLog::onVisitorLogonLobbyClick(const std::string& name, const std::string& uniqueId,
                                          const std::string& machineId,
                                          const std::string& password) {
    typedDigest_ = passwordDigest(password);
    // An MD5 digest is 16 bytes, which makes 32 hex characters plus the terminating zero.
    char ascii[33] = {};
    MD5_Encode_ASCII(password.data(), password.size(), ascii);
    typedDigestAscii_ = ascii;

    CMD_MB_LogonOtherPlatform req;
    fillVisitorLogonRequest(req, name.c_str(), uniqueId.c_str(), machineId.c_str(),
                            static_cast<uint32_t>(AndroidClass().getChannelId()), typedDigest_);
    // When the request cannot be started, the three callbacks are taken back, so later lobby
    // events do not act on an attempt already reported as failed.
    if (!LobbyEngine::getInstance()->vistorRegist(req, LobbyAddress::host(),
                                                  LobbyAddress::port())) {
        auto* lobby = LobbyEngine::getInstance();
        lobby->registRegistOrLogonCallback({});
        lobby->registDiscCallback({});
        lobby->registListFinCallback({});
        removeBusy();
        connectFail(shell::loginText("isConnect"));
        return;
    }
    // Set only once the request is under way; from here on a close by the server counts as a
    // failure.
    awaitingLobby_ = true;
}

// Acceptance does not end the wait: the lists are still due, so the busy layer and awaitingLobby_
// stay as they are until registListFinCallback().
void VisitorLog::onRegistOrLogonCallback(CMD_MB_LogonRsp answer) {
    if (!answer.accepted()) {
        // Cleared at once so that the server's close after the refusal is ignored and does not
        // raise a second failure box. The disconnect callback itself stays registered.
        awaitingLobby_ = false;
        auto* lobby = LobbyEngine::getInstance();
        lobby->registRegistOrLogonCallback({});
        lobby->registListFinCallback({});
        removeBusy();
        connectFail(answer.refusalText(50));
        return;
    }
    const LobbyLogonSuccess ok = answer.success();
    auto& store = eng::SettingsStore::instance();
    // The digests written below are those of the password just accepted, so a refused password
    // never replaces the stored one.
    store.setString("visitorName", accountName_);
    const auto digest = shell::digestToData(typedDigest_);
    store.setData("VisitorBankPassword", digest.data(), digest.size());
    store.setInt("id", static_cast<int>(ok.userId));
    store.setInt("gameId", static_cast<int>(ok.gameId));
    store.setInt("visitorGameId", static_cast<int>(ok.gameId));
    store.setString("visitorNickName", ok.nickName.toUtf8());
    store.setBool("UserOrVisitorSinin", false);
    store.setString("loginTitle", shell::stringsText("visitor"));
    store.setString("VisitorPasswordASCII", typedDigestAscii_);
    // Written out now rather than at the scene change, so the identity is on disk even if the
    // application ends while the lists are loading.
    store.flush();
}

void VisitorLog::registListFinCallback() {
    awaitingLobby_ = false;
    shell::setAllInput(true);
    // Without a hall to go to, the busy layer is removed and the dialog stays usable.
    if (!ShellHooks::lobbyHallScene) {
        eng::debugLog("VisitorLog: the lobby hall is not available");
        removeBusy();
        return;
    }
    shell::whenTransportFree(
        this, [] { eng::Director::getInstance()->replaceScene(ShellHooks::lobbyHallScene()); });
}

// After a refusal awaitingLobby_ is false, so a server close returns early; the same close between
// acceptance and the end of the lists is reported. Any other reason is reported whatever the flag
// says.
void VisitorLog::onDisconnectedCallback(ENUM_DISC_REASON reason) {
    // The server closes after a refusal; a close while the answer or the lists
    // are still due would leave the busy layer up for ever.
    if (reason == DISC_REASON_SERVER_CLOSED && !awaitingLobby_) {
        return;
    }
    awaitingLobby_ = false;
    removeBusy();
    connectFail(shell::loginText("isBankConnect"));
}

// Shows the text in a box at z-order 20, above the dialog at 0 and the busy layer at 3. Its button
// removes just that box, so the dialog stays for another try.
void VisitorLog::connectFail(const std::string& text) {
    shell::setAllInput(true);
    auto* box = eng::Sprite::create("loginPage/dialogBox.png");
    box->setPosition(VisibleRect::center());
    addChild(box, 20, kTagFailure);
    const eng::Size s = box->getContentSize();
    auto* label = eng::Label::create(text, "", 10, {150, 30}, eng::HAlign::Left, eng::VAlign::Top);
    label->setPosition(s.width / 2, s.height / 2 + 15);
    box->addChild(label);
    // Holding the bare box pointer works because the button is a descendant of the box it removes.
    auto* ok = eng::MenuItemImage::create("common/sureItem.png", "common/sureItem-1.png",
                                          [this, box](eng::MenuItem*) { removeDialog(box); });
    ok->setPosition(s.width / 2, s.height / 2 - 20);
    box->addChild(eng::Menu::create({ok}));
    shell::swallowTouches(box);
}

void VisitorLog::removeDialog(eng::Node* box) {
    box->removeFromParent();
}

void VisitorLog::visitorCloseBtn() {
    eng::Director::getInstance()->end();
}

void VisitorLog::exitBtnCallBack() {
    eng::Director::getInstance()->end();
}

void VisitorLog::removeBusy() {
    removeChildByTag(kTagBusy);
}

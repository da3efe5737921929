#include "AccountLogin.h"

#include "AccountForm.h"
#include "LobbyAddress.h"
#include "LobbyEngine.h"
#include "NetEngine.h"
#include "RegisterLayer.h"
#include "ShellHooks.h"
#include "ShellText.h"
#include "VisibleRect.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/SettingsStore.h"
#include "engine/Sprite.h"

namespace {

constexpr const char* kTimeoutKey = "delayUpdate";
// The server's refusal text is cut here.
constexpr size_t kRefusalUnits = 100;

// A row picture with its caption, placed in the pop box.
void addRow(eng::Node* popBox, eng::Vec2 at, const std::string& caption) {
    auto* row = eng::Sprite::create("loginPage/editSprite.png");
    row->setPosition(at);
    popBox->addChild(row);
    auto* label = eng::Label::create(caption, "", 10);
    label->setAnchorPoint({0.5f, 0.5f});
    label->setPosition(30, row->getContentSize().height / 2 + 1.5f);
    row->addChild(label);
}

}  // namespace

AccountLogin* AccountLogin::create() {
    return eng::createObject<AccountLogin>();
}

AccountLogin::~AccountLogin() {
    if (account_) {
        account_->setDelegate(nullptr);
    }
    if (password_) {
        password_->setDelegate(nullptr);
    }
}

bool AccountLogin::init() {
    if (!eng::Layer::init()) {
        return false;
    }
    buildDialog();
    auto& store = eng::SettingsStore::instance();
    const std::string name = store.getString("name");
    if (!name.empty()) {
        account_->setText(name);
    }
    remember_ = store.getBool("isSavePassword");
    if (remember_) {
        checkMark()->setVisible(true);
        password_->setText(kRememberedMask);
    }
    shell::swallowTouches(this);
    return true;
}

void AccountLogin::buildDialog() {
    const eng::Vec2 c = VisibleRect::center();
    const float px = c.x;
    const float py = c.y;
    auto* popBox = eng::Sprite::create("common/popBox.png");
    popBox->setPosition(c);
    addChild(popBox, 0, kTagPopBox);
    const float pw = popBox->getContentSize().width;
    const float ph = popBox->getContentSize().height;

    auto* title = eng::Sprite::create("loginPage/nameSp.png");
    title->setPosition(pw / 2, ph - 15);
    popBox->addChild(title);
    addRow(popBox, {pw / 2, ph / 2 + 40}, shell::stringsText("prompt_1"));
    addRow(popBox, {pw / 2, ph / 2}, shell::stringsText("prompt_2"));

    account_ = account::createTextBox(this, shell::stringsText("accNameTitle"), false);
    account_->setPosition(px - 42, ph / 2 + 41);
    popBox->addChild(account_, 2);
    password_ = account::createTextBox(this, shell::stringsText("accPasswordTitle"), true);
    password_->setPosition(px - 42, ph / 2 + 1);
    popBox->addChild(password_, 2);

    auto* toggle = eng::MenuItemToggle::create(
        [this](eng::MenuItem*) { menusavePasswordCallBack(); },
        {eng::MenuItemImage::create("ReplaceHead/cheakBg.png", "ReplaceHead/cheakBg.png"),
         eng::MenuItemImage::create("ReplaceHead/cheakBg.png", "ReplaceHead/cheakBg.png")});
    toggle->setScale(1.2f);
    toggle->setPosition(px - 65, py - 30);

    auto* mark = eng::Sprite::create("ReplaceHead/cheak.png");
    mark->setScale(1.2f);
    mark->setPosition(px - 65.2f, py - 30);
    mark->setVisible(false);
    addChild(mark, 2, kTagCheckMark);

    auto* caption = eng::Sprite::create("loginPage/remCode.png");
    caption->setPosition(px - 35, py - 29.5f);
    addChild(caption);

    auto* sure = eng::MenuItemImage::create("common/sureItem.png", "common/sureItem-1.png",
                                            [this](eng::MenuItem*) { menuSureCallBack(); });
    sure->setPosition(px - 65, py - 55);
    auto* regis =
        eng::MenuItemImage::create("loginPage/registerItem.png", "loginPage/registerItem-1.png",
                                   [this](eng::MenuItem*) { menuRegisCallBack(); });
    regis->setPosition(px, py - 55);
    auto* cancel = eng::MenuItemImage::create("common/cancelItem.png", "common/cancelItem-1.png",
                                              [this](eng::MenuItem*) { menuCancelCallBack(); });
    cancel->setPosition(px + 65, py - 55);
    auto* close = eng::MenuItemImage::create("common/close.png", "common/close-1.png",
                                             [this](eng::MenuItem*) { menuCancelCallBack(); });
    close->setPosition(px + pw / 2 - 8, ph - 6);
    auto* menu = eng::Menu::create({toggle, sure, regis, cancel, close});
    menu->setPosition(0, 0);
    addChild(menu, 1);
}

eng::Node* AccountLogin::checkMark() const {
    return getChildByTag(kTagCheckMark);
}

void AccountLogin::editBoxEditingDidBegin(eng::EditBox* box) {
    if (box == password_) {
        password_->setText("");
    }
}

void AccountLogin::editBoxEditingDidEnd(eng::EditBox*) {}

void AccountLogin::editBoxTextChanged(eng::EditBox* box, const std::string&) {
    edited_ = true;
    if (box == account_) {
        password_->setText("");
    }
    if (remember_) {
        remember_ = false;
        checkMark()->setVisible(false);
        eng::SettingsStore::instance().setBool("isSavePassword", false);
    }
}

void AccountLogin::editBoxReturn(eng::EditBox*) {}

void AccountLogin::menusavePasswordCallBack() {
    remember_ = !remember_;
    eng::SettingsStore::instance().setBool("isSavePassword", remember_);
    checkMark()->setVisible(remember_);
}

void AccountLogin::menuSureCallBack() {
    shell::setAllInput(false);
    confirmedAccount_ = account_->getText();
    if (!edited_ && !password_->getText().empty()) {
        // The remembered password: the digest kept from the last sign-in.
        rejistFun();
        const auto stored = eng::SettingsStore::instance().getData("password");
        onLogonLobby(confirmedAccount_.c_str(), shell::digestFromData(stored));
        return;
    }
    const std::string& password = password_->getText();
    if (!shell::hasOnlyLettersAndDigits(confirmedAccount_) ||
        !shell::hasOnlyLettersAndDigits(password) || !shell::hasAllowedLength(confirmedAccount_) ||
        !shell::hasAllowedLength(password)) {
        fun();
        return;
    }
    rejistFun();
    onLogonLobbyClick(confirmedAccount_.c_str(), password.c_str());
}

void AccountLogin::rejistFun() {
    auto* lobby = LobbyEngine::getInstance();
    lobby->registNetEngine(NetEngine::getInstance());
    lobby->registRegistOrLogonCallback(
        guard_.wrap([this](CMD_MB_LogonRsp r) { onRegistOrLogonCallback(r); }));
    lobby->registDiscCallback(
        guard_.wrap([this](ENUM_DISC_REASON r) { onDisconnectedCallback(r); }));
    lobby->registListFinCallback(guard_.wrap([this] { registListFinCallback(); }));
    removeChildByTag(kTagProtect);
    addChild(shell::busyLayer(4), 3, kTagProtect);
}

void AccountLogin::fun() {
    shell::setAllInput(true);
    showPrompt(shell::stringsText("DefaultPrompt"), false);
}

void AccountLogin::onLogonLobbyClick(const char* account, const char* password) {
    confirmedDigest_ = passwordDigest(password);
    typedPassword_ = true;
    confirmedAccount_ = account;
    sendLogon(confirmedDigest_);
}

void AccountLogin::onLogonLobby(const char* account, const Digest16& digest) {
    confirmedDigest_.clear();
    typedPassword_ = false;
    confirmedAccount_ = account;
    sendLogon(digest);
}

void AccountLogin::sendLogon(const Digest16& digest) {
    CMD_MB_LogonAccounts req;
    req.head = kLogonHead;
    req.password = digest;
    req.accounts = Name16::fromUtf8(confirmedAccount_);
    awaitingLists_ = false;
    // Arming an armed one-shot keeps its remaining time: each try starts afresh.
    unschedule(kTimeoutKey);
    scheduleOnce([this](float dt) { delayUpdate(dt); }, kSignInTimeout, kTimeoutKey);
    if (!LobbyEngine::getInstance()->logon(req, LobbyAddress::host(), LobbyAddress::port())) {
        // Nothing went out, so nothing is left to time out.
        unschedule(kTimeoutKey);
        shell::setAllInput(true);
        connectFail(shell::stringsText("Disconect").c_str());
    }
}

void AccountLogin::onRegistOrLogonCallback(CMD_MB_LogonRsp answer) {
    unschedule(kTimeoutKey);
    if (!answer.accepted()) {
        shell::setAllInput(true);
        confirmedDigest_.clear();
        connectFail(answer.refusalText(kRefusalUnits).c_str());
        return;
    }
    const LobbyLogonSuccess ok = answer.success();
    // A typed password is kept as its digest, whatever the toggle shows.
    const bool typed = edited_ && typedPassword_;
    account::storeAccountIdentity(confirmedAccount_, typed ? &confirmedDigest_ : nullptr, ok);
    confirmedDigest_.clear();
    awaitingLists_ = true;
}

void AccountLogin::registListFinCallback() {
    unschedule(kTimeoutKey);
    awaitingLists_ = false;
    shell::setAllInput(true);
    shell::whenTransportFree(this, [this] {
        if (!ShellHooks::lobbyHallScene) {
            eng::debugLog("AccountLogin: the lobby hall is not available");
            removeChildByTag(kTagProtect);
            return;
        }
        eng::Director::getInstance()->replaceScene(ShellHooks::lobbyHallScene());
    });
}

void AccountLogin::onDisconnectedCallback(ENUM_DISC_REASON reason) {
    // A close by the server follows every refusal; after an acceptance it
    // means the lists will never come.
    if (reason == DISC_REASON_SERVER_CLOSED && !awaitingLists_) {
        return;
    }
    // The answer will not come: its time-out would only repeat the failure later.
    unschedule(kTimeoutKey);
    awaitingLists_ = false;
    shell::setAllInput(true);
    connectFail(shell::stringsText("Disconect").c_str());
}

void AccountLogin::delayUpdate(float) {
    shell::setAllInput(true);
    connectFail(shell::stringsText("Disconect").c_str());
}

void AccountLogin::connectFail(const char* text) {
    removeChildByTag(kTagProtect);
    showPrompt(text, true);
}

void AccountLogin::showPrompt(const std::string& text, bool failure) {
    // At most one prompt: a later failure shows nothing new.
    if (getChildByTag(kTagPrompt)) {
        return;
    }
    auto* box = account::createPromptBox(
        text,
        [failure](eng::Size s) -> account::PromptLook {
            const float buttonY = failure ? s.height / 2 - 25 : s.height / 3 - 10;
            return {{100, 40},
                    {s.width / 2, s.height / 2 + 20},
                    {s.width / 2, buttonY},
                    failure ? 10 : 1};
        },
        [this] { menuBackCallBack(); });
    box->setPosition(VisibleRect::center());
    shell::swallowTouches(box);
    addChild(box, failure ? 10 : 3, kTagPrompt);
}

void AccountLogin::menuBackCallBack() {
    removeChildByTag(kTagPrompt);
}

void AccountLogin::menuRegisCallBack() {
    eng::Node* parent = getParent();
    if (!parent) {
        return;
    }
    if (auto* dialog = RegisterLayer::create()) {
        shell::swallowTouches(dialog);
        parent->addChild(dialog, 4, kTagRegister);
    }
    removeFromParent();
}

void AccountLogin::menuCancelCallBack() {
    if (remember_) {
        remember_ = false;
        checkMark()->setVisible(false);
        eng::SettingsStore::instance().setBool("isSavePassword", false);
    }
    removeFromParent();
}

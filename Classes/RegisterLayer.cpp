#include "RegisterLayer.h"

#include "AccountForm.h"
#include "AccountLogin.h"
#include "Android/AndroidClass.h"
#include "LobbyAddress.h"
#include "LobbyEngine.h"
#include "NetEngine.h"
#include "ShellText.h"
#include "VisibleRect.h"
#include "engine/EditBox.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/SettingsStore.h"
#include "engine/Sprite.h"

namespace {

// The server's refusal text is cut here.
constexpr size_t kRefusalUnits = 128;

}  // namespace

RegisterLayer* RegisterLayer::create() {
    return eng::createObject<RegisterLayer>();
}

bool RegisterLayer::init() {
    if (!eng::Layer::init()) {
        return false;
    }
    auto* lobby = LobbyEngine::getInstance();
    lobby->registNetEngine(NetEngine::getInstance());
    lobby->registRegistOrLogonCallback(
        guard_.wrap([this](CMD_MB_LogonRsp r) { onRegistOrLogonCallback(r); }));
    lobby->registListFinCallback(guard_.wrap([this] { registListFinCallback(); }));
    lobby->registDiscCallback(
        guard_.wrap([this](ENUM_DISC_REASON r) { onDisconnectedCallback(r); }));
    return true;
}

void RegisterLayer::onEnter() {
    eng::Layer::onEnter();
    if (!built_) {
        built_ = true;
        buildDialog();
    }
}

void RegisterLayer::buildDialog() {
    auto* popBox = eng::Sprite::create("common/popBox.png");
    popBox->setPosition(VisibleRect::center());
    addChild(popBox, 1, kTagPopBox);
    const float pw = popBox->getContentSize().width;
    const float ph = popBox->getContentSize().height;

    auto* title = eng::Sprite::create("loginPage/registerPicture.png");
    title->setPosition(pw / 2, ph / 12 * 11 + 1);
    popBox->addChild(title);

    const float rowY[5] = {ph / 9 * 7, ph / 3 * 2, ph / 9 * 5, ph / 9 * 4, ph / 3};
    const char* titles[5] = {"accNameTitle", "accPasswordTitle", "RegistSurePasswordTitle",
                             "RegsitBankPasswordTitle", "RegistSureBankPasswordTitle"};
    for (int i = 0; i < 5; ++i) {
        auto* row = eng::Sprite::create("loginPage/editBoxBackground.png");
        row->setPosition(pw / 2, rowY[i]);
        popBox->addChild(row);
        const eng::Size rs = row->getContentSize();
        auto* caption =
            eng::Label::create(shell::stringsText("prompt_" + std::to_string(i + 1)), "", 10);
        caption->setPosition(rs.width / 5, rs.height / 2 + 1);
        row->addChild(caption);

        auto* box = account::createTextBox(nullptr, shell::stringsText(titles[i]), i > 0);
        box->setPosition(row->getPositionX() + rs.width / 5, row->getPositionY() + 1);
        popBox->addChild(box, 2);
        boxes_[i] = box;
    }

    auto* sure = eng::MenuItemImage::create("common/sureItem.png", "common/sureItem-1.png",
                                            [this](eng::MenuItem*) { confirmMenuCallBack(); });
    sure->setPosition(pw / 4, ph / 5);
    auto* cancel = eng::MenuItemImage::create("common/cancelItem.png", "common/cancelItem-1.png",
                                              [this](eng::MenuItem*) { cancelMenuCallBack(); });
    cancel->setPosition(pw / 4 * 3, ph / 5);
    auto* close = eng::MenuItemImage::create("common/close.png", "common/close-1.png",
                                             [this](eng::MenuItem*) { closeMenuCallBack(); });
    close->setPosition(pw - 8, ph - 22);
    auto* menu = eng::Menu::create({sure, cancel, close});
    menu->setPosition(0, 0);
    popBox->addChild(menu);
}

void RegisterLayer::confirmMenuCallBack() {
    shell::setAllInput(false);
    if (!built_) {
        shell::setAllInput(true);
        return;
    }
    std::string text[5];
    for (int i = 0; i < 5; ++i) {
        text[i] = boxes_[i]->getText();
    }
    const auto length = [&](int i) { return shell::hasAllowedLength(text[i]); };
    const auto chars = [&](int i) { return shell::hasOnlyLettersAndDigits(text[i]); };
    const struct {
        bool passed;
        const char* prompt;
    } checks[] = {
        {length(0), "prompt_8"}, {chars(0), "prompt_8"},           {length(1), "prompt_9"},
        {chars(1), "prompt_9"},  {text[2] == text[1], "prompt_6"}, {length(3), "prompt_10"},
        {chars(3), "prompt_10"}, {text[4] == text[3], "prompt_7"},
    };
    for (const auto& check : checks) {
        if (!check.passed) {
            createPromptLayer(shell::stringsText(check.prompt).c_str());
            return;
        }
    }
    submitInformation(text[0].c_str(), text[1].c_str(), text[3].c_str());
}

void RegisterLayer::submitInformation(const char* account, const char* password,
                                      const char* bankPassword) {
    createProtectLayer();
    account_ = account;
    passwordDigest_ = passwordDigest(password);
    CMD_GP_RegisterAccounts req;
    req.head = kLogonHead;
    req.password = passwordDigest_;
    req.bankPassword = passwordDigest(bankPassword);
    req.faceId = 1;
    req.gender = 1;
    req.accounts = Name16::fromUtf8(account_);
    req.nickName = req.accounts;
    req.channelId = static_cast<uint32_t>(AndroidClass().getChannelId());
    awaitingLists_ = false;
    if (!LobbyEngine::getInstance()->regist(req, LobbyAddress::host(), LobbyAddress::port())) {
        connectFail();
    }
}

void RegisterLayer::createProtectLayer() {
    removeChildByTag(kTagProtect);
    addChild(shell::busyLayer(0, {0, 0, 0, 0}), 8, kTagProtect);
}

void RegisterLayer::createPromptLayer(const char* text) {
    shell::setAllInput(true);
    // One prompt at a time: a later one replaces the one before.
    removeChildByTag(kTagPrompt);
    auto* layer = eng::Layer::create();
    shell::swallowTouches(layer);
    auto* box = account::createPromptBox(
        text,
        [](eng::Size s) -> account::PromptLook {
            return {{138, 40},
                    {s.width / 2, s.height / 3 * 2 - 20},
                    {s.width / 2, s.height / 3 - 10},
                    1,
                    true};
        },
        [this] { closePromptLayer(); });
    box->setPosition(VisibleRect::center());
    layer->addChild(box, 3);
    addChild(layer, 3, kTagPrompt);
}

void RegisterLayer::closePromptLayer() {
    removeChildByTag(kTagPrompt);
}

void RegisterLayer::onRegistOrLogonCallback(CMD_MB_LogonRsp answer) {
    removeChildByTag(kTagProtect);
    if (!answer.accepted()) {
        passwordDigest_.clear();
        createPromptLayer(answer.refusalText(kRefusalUnits).c_str());
        return;
    }
    const LobbyLogonSuccess ok = answer.success();
    account::storeAccountIdentity(account_, &passwordDigest_, ok);
    passwordDigest_.clear();
    awaitingLists_ = true;
}

void RegisterLayer::registListFinCallback() {
    awaitingLists_ = false;
    shell::setAllInput(true);
    handOver(account_, true);
}

void RegisterLayer::onDisconnectedCallback(ENUM_DISC_REASON reason) {
    // A close by the server follows every refusal; after an acceptance it
    // means the lists will never come.
    if (reason == DISC_REASON_SERVER_CLOSED && !awaitingLists_) {
        return;
    }
    awaitingLists_ = false;
    shell::setAllInput(true);
    connectFail();
}

void RegisterLayer::connectFail() {
    removeChildByTag(kTagProtect);
    createPromptLayer(shell::stringsText("Disconect").c_str());
}

void RegisterLayer::cancelMenuCallBack() {
    handOver(eng::SettingsStore::instance().getString("name"), false);
}

void RegisterLayer::closeMenuCallBack() {
    cancelMenuCallBack();
}

void RegisterLayer::handOver(const std::string& account, bool filledIn) {
    eng::Node* parent = getParent();
    if (!parent) {
        return;
    }
    if (auto* dialog = AccountLogin::create()) {
        dialog->accountBox()->setText(account);
        if (filledIn) {
            // The new password is signed in with the digest just stored; the
            // box only shows that there is one.
            dialog->passwordBox()->setText(AccountLogin::kRememberedMask);
        }
        parent->addChild(dialog, 3, kTagAccountLogin);
    }
    removeFromParent();
}

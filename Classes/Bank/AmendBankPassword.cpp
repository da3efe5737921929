#include "Bank/AmendBankPassword.h"

#include "Bank/BankShared.h"
#include "LobbyAddress.h"
#include "LobbyEngine.h"
#include "LobbyLayout.h"
#include "NetEngine.h"
#include "ShellText.h"
#include "VisibleRect.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/SettingsStore.h"
#include "engine/Sprite.h"

namespace {

constexpr size_t kMessageUnits = 128;
constexpr size_t kMessageOffset = 4;

// The first failed check, as a key of "common/getRewardStrings.xml", or
// nullptr. The old password is only tested for being there: its form is the
// server's business.
const char* firstFailedCheck(const std::string& o, const std::string& n, const std::string& c) {
    return bank::firstFailure({
        {o.empty(), "bankPasswordPrompt-5"},
        {n.empty(), "bankPasswordPrompt-6"},
        {c.empty(), "bankPasswordPrompt-7"},
        {!shell::hasAllowedLength(n), "bankPasswordPrompt-3"},
        {!shell::hasOnlyLettersAndDigits(n), "bankPasswordPrompt-4"},
        {n != c, "bankPasswordPrompt-2"},
    });
}

}  // namespace

AmendBankPassword* AmendBankPassword::create() {
    return eng::createObject<AmendBankPassword>();
}

bool AmendBankPassword::init() {
    if (!eng::Layer::init()) {
        return false;
    }
    bank::takeLobbyCallbacks(
        guard_, [this](CMD_GP_UserServiceRsp r) { onUserServiceCallback(r); },
        [this](ENUM_DISC_REASON r) { onDisconnectedCallback(r); });
    return true;
}

void AmendBankPassword::onEnter() {
    eng::Layer::onEnter();
    if (built_) {
        return;
    }
    built_ = true;
    passwordChanged_ = false;
    build();
    shell::swallowTouches(this);
}

void AmendBankPassword::onExit() {
    guard_.revoke();
    eng::Layer::onExit();
    if (auto closed = std::move(onClosed)) {
        onClosed = {};
        closed();
    }
}

void AmendBankPassword::build() {
    auto* frame = eng::Sprite::create("common/popBox.png");
    frame->setPosition(VisibleRect::center());
    addChild(frame, 1, kTagFrame);
    const float w = frame->getContentSize().width;
    const float h = frame->getContentSize().height;
    lobby::addPicture(frame, "SetPresonInformation/amendBankPasswordTitle.png",
                      {w / 2, h / 12 * 11 + 3}, 0);

    const char* captions[3] = {"oldPassword", "newPassword", "newPassword-1"};
    const char* titles[3] = {"bankOldPassword", "bankNewPassword", "bankSureNewPassword"};
    const float rowY[3] = {h / 24 * 17, h / 24 * 13, h / 24 * 9};
    const std::string placeholder = bank::rewardText("bankPasswordPrompt");
    eng::EditBox* boxes[3] = {};
    for (int i = 0; i < 3; ++i) {
        auto* row = lobby::addPicture(frame, "loginPage/editSprite.png", {w / 2, rowY[i]}, 0);
        const eng::Size r = row->getContentSize();
        auto* caption =
            eng::Label::create(bank::rewardText(captions[i]), "", 10, {}, eng::HAlign::Center);
        caption->setPosition(r.width / 6, r.height / 2 + 1);
        row->addChild(caption, i == 0 ? 1 : 0);
        // No delegate: the dialog reads the boxes when OK is pressed.
        boxes[i] = bank::passwordBox(placeholder, bank::stringsText(titles[i]), nullptr);
        boxes[i]->setReturnType(eng::EditBox::ReturnType::Done);
        boxes[i]->setPosition(w / 2 + r.width / 6, rowY[i] + 1);
        frame->addChild(boxes[i], 2);
    }
    old_ = boxes[0];
    new_ = boxes[1];
    confirm_ = boxes[2];

    auto* menu =
        eng::Menu::create({lobby::button("common/sureItem.png", "common/sureItem-1.png",
                                         {w / 4, h / 5}, [this] { confirmMenuCallBack(); }),
                           lobby::button("common/cancelItem.png", "common/cancelItem-1.png",
                                         {w / 4 * 3, h / 5}, [this] { cancelMenuCallBack(); }),
                           lobby::button("common/close.png", "common/close-1.png", {w - 8, h - 22},
                                         [this] { closeMenuCallBack(); })});
    menu->setPosition(0, 0);
    frame->addChild(menu, 0);
}

void AmendBankPassword::confirmMenuCallBack() {
    shell::setAllInput(false);
    const std::string o = old_->getText();
    const std::string n = new_->getText();
    const std::string c = confirm_->getText();
    if (const char* failed = firstFailedCheck(o, n, c)) {
        createPromptLayer(bank::rewardText(failed).c_str());
        return;
    }
    createProtectLayer();
    CMD_GP_ModifyInsurePass req;
    req.userId = LobbyEngine::getInstance()->getUserId();
    req.newPassword = passwordDigest(n);
    req.oldPassword = passwordDigest(o);
    newPassword_ = n;
    changing_ = true;
    shell::whenTransportFree(this, [this, req] {
        LobbyEngine::getInstance()->registNetEngine(NetEngine::getInstance());
        if (!LobbyEngine::getInstance()->modifyInsurePwd(req, LobbyAddress::host(),
                                                         LobbyAddress::port())) {
            changing_ = false;
            newPassword_.clear();
            shell::setAllInput(true);
            removeChildByTag(kTagProtect);
            createPromptLayer(bank::stringsText("Disconect").c_str());
        }
    });
}

void AmendBankPassword::cancelMenuCallBack() {
    removeFromParent();
}

void AmendBankPassword::closeMenuCallBack() {
    removeFromParent();
}

void AmendBankPassword::createProtectLayer() {
    removeChildByTag(kTagProtect);
    addChild(shell::busyLayer(0, {0, 0, 0, 0}), 8, kTagProtect);
}

void AmendBankPassword::onUserServiceCallback(CMD_GP_UserServiceRsp answer) {
    if (!changing_) {
        return;
    }
    changing_ = false;
    removeChildByTag(kTagProtect);
    shell::setAllInput(true);
    const std::string message = answer.text(kMessageOffset, kMessageUnits);
    if (answer.kind == USER_SERVICE_OPERATE_SUCCESS) {
        createPromptLayer(bank::shownMessage(message, bank::kPasswordChangedKey).c_str());
        // A visitor's one digest is the sign-in and the bank password; an
        // account's bank password is never kept on the device.
        if (!eng::SettingsStore::instance().getBool("UserOrVisitorSinin")) {
            bank::storeVisitorPassword(newPassword_);
        }
        passwordChanged_ = true;
    } else {
        if (answer.kind != USER_SERVICE_OPERATE_FAILURE) {
            eng::logPrint(eng::LogLevel::Warn, "AmendBankPassword",
                          "answer of kind %d to the bank password change", answer.kind);
        }
        const std::string refusal = answer.kind == USER_SERVICE_OPERATE_FAILURE ? message : "";
        createPromptLayer(bank::shownMessage(refusal, bank::kPasswordNotChangedKey).c_str());
        passwordChanged_ = false;
    }
    newPassword_.clear();
}

void AmendBankPassword::onDisconnectedCallback(ENUM_DISC_REASON reason) {
    // A close by the server matters only while the change waits for its answer.
    if (reason == DISC_REASON_SERVER_CLOSED && !changing_) {
        return;
    }
    changing_ = false;
    newPassword_.clear();
    shell::setAllInput(true);
    connectFail();
}

void AmendBankPassword::connectFail() {
    removeChildByTag(kTagProtect);
    createPromptLayer(bank::stringsText("Disconect").c_str());
}

void AmendBankPassword::createPromptLayer(const char* text) {
    shell::setAllInput(true);
    auto* layer = eng::Layer::create();
    shell::swallowTouches(layer);
    addChild(layer, 3, kTagPrompt);
    bank::PromptPlace place{
        {138, 40},
        [](eng::Size s) { return eng::Vec2(s.width / 2, s.height / 3 * 2 - 20); },
        [](eng::Size s) { return eng::Vec2(s.width / 2, s.height / 3 - 10); },
        1,
        true};
    bank::addPrompt(layer, VisibleRect::center(), 3, eng::kInvalidTag, text ? text : "", place,
                    [this](eng::Node*) { closePromptLayer(); });
}

void AmendBankPassword::closePromptLayer() {
    removeChildByTag(kTagPrompt);
    if (passwordChanged_) {
        removeFromParent();
    }
}

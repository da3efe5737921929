#include "Bank/AgainSetNewBankPassword.h"

#include "Bank/BankClass.h"
#include "Bank/BankShared.h"
#include "LobbyAddress.h"
#include "LobbyEngine.h"
#include "LobbyLayout.h"
#include "NetEngine.h"
#include "ShellText.h"
#include "SingleClass.h"
#include "VisibleRect.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/SettingsStore.h"
#include "engine/Sprite.h"

namespace {

constexpr size_t kMessageUnits = 50;
constexpr size_t kMessageOffset = 4;

// The first failed check of the two boxes, as a key of
// "common/getRewardStrings.xml", or nullptr when both are sound.
const char* firstFailedCheck(const std::string& n, const std::string& c) {
    return bank::firstFailure({
        {n.empty(), "bankPasswordPrompt-6"},
        {c.empty(), "bankPasswordPrompt-11"},
        {!shell::hasAllowedLength(n), "bankPasswordPrompt-3"},
        {!shell::hasAllowedLength(c), "bankPasswrodPrompt-12"},
        {!shell::hasOnlyLettersAndDigits(n), "bankPasswordPrompt-4"},
        {n != c, "bankPasswordPrompt-2"},
    });
}

}  // namespace

AgainSetNewBankPassword* AgainSetNewBankPassword::create() {
    return eng::createObject<AgainSetNewBankPassword>();
}

AgainSetNewBankPassword::~AgainSetNewBankPassword() {
    for (eng::EditBox* box : {new_, confirm_}) {
        if (box) {
            box->setDelegate(nullptr);
        }
    }
}

bool AgainSetNewBankPassword::init() {
    if (!eng::Layer::init()) {
        return false;
    }
    verifyingNewPassword_ = false;
    bank::takeLobbyCallbacks(
        guard_, [this](CMD_GP_UserServiceRsp r) { onUserServiceCallback(r); },
        [this](ENUM_DISC_REASON r) { onDisconnectedCallback(r); });
    build();
    shell::swallowTouches(this);
    return true;
}

void AgainSetNewBankPassword::onExit() {
    guard_.revoke();
    eng::Layer::onExit();
    if (auto closed = std::move(onClosed)) {
        onClosed = {};
        closed();
    }
}

void AgainSetNewBankPassword::build() {
    frame_ = eng::Sprite::create("common/popBox.png");
    frame_->setPosition(VisibleRect::center());
    addChild(frame_, 1, kTagFrame);
    const float w = w_ = frame_->getContentSize().width;
    const float h = h_ = frame_->getContentSize().height;
    lobby::addPicture(frame_, "SetPresonInformation/amendBankPasswordTitle.png", {w / 2, h - 16},
                      2);
    auto* menu = eng::Menu::create(
        {lobby::button("common/close.png", "common/close-1.png", {w - 8, h - 22},
                       [this] { SafetyTipsMdifyCloseBtn(); }),
         lobby::button("common/cancelItem.png", "common/cancelItem-1.png", {w / 2 + 60, h / 5.8f},
                       [this] { SafetyTipsMdifyCloseBtn(); }),
         lobby::button("common/sureItem.png", "common/sureItem-1.png", {w / 2 - 60, h / 5.8f},
                       [this] { onGotoModifyPasswordBtn(); })});
    menu->setPosition(0, 0);
    frame_->addChild(menu, 6);

    const std::string placeholder = bank::loginText("prompt_10");
    const std::string captions[2] = {bank::loginText("setNewPassword"),
                                     bank::loginText("setNewPassword_1")};
    const float rowY[2] = {h / 2 + 25, h / 2 - 15};
    eng::EditBox* boxes[2] = {};
    for (int i = 0; i < 2; ++i) {
        lobby::addPicture(frame_, "loginPage/editBoxBackground.png", {w / 2, rowY[i]}, 0);
        auto* caption = eng::Label::create(captions[i], "", 10);
        caption->setPosition(w / 2 - 59, rowY[i] + 1);
        frame_->addChild(caption);
        boxes[i] = bank::passwordBox(placeholder, captions[i], this);
        boxes[i]->setPosition(w / 2 + 42, rowY[i] + 1);
        frame_->addChild(boxes[i], 2);
    }
    new_ = boxes[0];
    confirm_ = boxes[1];
}

void AgainSetNewBankPassword::SafetyTipsMdifyCloseBtn() {
    removeFromParent();
}

void AgainSetNewBankPassword::onGotoModifyPasswordBtn() {
    shell::setAllInput(false);
    frame_->removeChildByTag(kTagCheckSpinner);
    bank::addSpinner(frame_, {w_ / 2, h_ / 2}, 15, kTagCheckSpinner);
    const std::string n = new_->getText();
    const std::string c = confirm_->getText();
    if (const char* failed = firstFailedCheck(n, c)) {
        createPromptLayer(bank::rewardText(failed).c_str(), kDismiss);
        return;
    }
    visitorNewpassword(n.c_str(), c.c_str());
}

void AgainSetNewBankPassword::visitorNewpassword(const char* newPassword, const char*) {
    CMD_GP_ModifyInsurePass req;
    auto* lobby = LobbyEngine::getInstance();
    req.userId = lobby->getUserId();
    req.newPassword = passwordDigest(newPassword);
    // The old one is the default's digest, which the opener checked.
    lobby->getPasswordUniCode(req.oldPassword.data);
    newPassword_ = newPassword;
    pending_ = Request::Change;
    shell::whenTransportFree(this, [this, req] {
        LobbyEngine::getInstance()->registNetEngine(NetEngine::getInstance());
        if (!LobbyEngine::getInstance()->modifyInsurePwd(req, LobbyAddress::host(),
                                                         LobbyAddress::port())) {
            pending_ = Request::None;
            createPromptLayer(bank::loginText("isBankConnect").c_str(), kDismiss);
        }
    });
}

void AgainSetNewBankPassword::endVerification() {
    verifyingNewPassword_ = false;
    removeChildByTag(kTagVerificationSpinner);
    removeChildByTag(kTagPrompt);
    shell::setAllInput(true);
}

void AgainSetNewBankPassword::onUserServiceCallback(CMD_GP_UserServiceRsp answer) {
    const Request was = pending_;
    if (was == Request::None) {
        return;
    }
    pending_ = Request::None;
    const std::string message = answer.text(kMessageOffset, kMessageUnits);
    if (was == Request::Change) {
        shell::setAllInput(true);
        frame_->removeChildByTag(kTagCheckSpinner);
        if (answer.kind == USER_SERVICE_OPERATE_SUCCESS) {
            const bool openBank = SingleClass::singleClass()->openBankAfterNewPassword == 1;
            createPromptLayer(bank::shownMessage(message, bank::kPasswordSetKey).c_str(),
                              openBank ? kVerify : kClose);
            // An account's bank password is never kept on the device, and its
            // sign-in digest is not this one.
            if (!eng::SettingsStore::instance().getBool("UserOrVisitorSinin")) {
                bank::storeVisitorPassword(newPassword_);
            }
            return;
        }
        if (answer.kind != USER_SERVICE_OPERATE_FAILURE) {
            eng::logPrint(eng::LogLevel::Warn, "AgainSetNewBankPassword",
                          "answer of kind %d to the password change", answer.kind);
        }
        const std::string refusal = answer.kind == USER_SERVICE_OPERATE_FAILURE ? message : "";
        createPromptLayer(bank::shownMessage(refusal, bank::kPasswordNotSetKey).c_str(), kDismiss);
        return;
    }
    if (answer.kind == USER_SERVICE_INSURE_INFO) {
        shell::setAllInput(true);
        eng::Node* parent = getParent();
        if (parent == nullptr) {
            return;
        }
        SingleClass::singleClass()->bankPassword = newPassword_;
        // The bank sends nothing when it is built, so it needs no free transport.
        if (auto* bankDialog = BankClass::create()) {
            parent->addChild(bankDialog, BankClass::kZ, BankClass::kTag);
        }
        removeFromParent();
        return;
    }
    endVerification();
    const std::string refusal = answer.kind == USER_SERVICE_INSURE_FAILURE ? message : "";
    createPromptLayer(bank::shownMessage(refusal, bank::kCheckNoMessageKey).c_str(), kClose);
}

void AgainSetNewBankPassword::onDisconnectedCallback(ENUM_DISC_REASON reason) {
    const Request was = pending_;
    // A close by the server matters only while a request waits for its answer.
    if (reason == DISC_REASON_SERVER_CLOSED && was == Request::None) {
        return;
    }
    pending_ = Request::None;
    shell::setAllInput(true);
    if (verifyingNewPassword_) {
        endVerification();
        createPromptLayer(bank::loginText("isBankConnect").c_str(), kClose);
        return;
    }
    createPromptLayer(bank::loginText("isBankConnect").c_str(), kDismiss);
}

void AgainSetNewBankPassword::createPromptLayer(const char* text, int mode) {
    shell::setAllInput(true);
    frame_->removeChildByTag(kTagCheckSpinner);
    bank::addPrompt(this, VisibleRect::center(), 2, kTagPrompt, text ? text : "",
                    bank::PromptPlace::centred({120, 40}, 15, -25, 2),
                    [this, mode](eng::Node* prompt) { onRemoveBgBtn(prompt, mode); });
}

void AgainSetNewBankPassword::onRemoveBgBtn(eng::Node* prompt, int mode) {
    switch (mode) {
        case kVerify:
            shell::setAllInput(false);
            verifyingNewPassword_ = true;
            removeChildByTag(kTagVerificationSpinner);
            bank::addSpinner(this, {200, 120}, 15, kTagVerificationSpinner);
            bankPasswordSeverVerification(newPassword_.c_str(),
                                          LobbyEngine::getInstance()->getUserId());
            break;
        case kClose:
            removeFromParent();
            break;
        case kDismiss:
            prompt->removeFromParent();
            break;
        default:
            break;
    }
}

void AgainSetNewBankPassword::bankPasswordSeverVerification(const char* password,
                                                            unsigned int userId) {
    CMD_GP_QueryInsureInfo req;
    req.userId = userId;
    req.bankPassword = passwordDigest(password);
    pending_ = Request::Verify;
    shell::whenTransportFree(this, [this, req] {
        LobbyEngine::getInstance()->registNetEngine(NetEngine::getInstance());
        if (!LobbyEngine::getInstance()->queryUserInsureInfo(req, LobbyAddress::host(),
                                                             LobbyAddress::port())) {
            pending_ = Request::None;
            endVerification();
            createPromptLayer(bank::loginText("isBankConnect").c_str(), kClose);
        }
    });
}

#include "Bank/BankPasswordClass.h"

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
#include "engine/Sprite.h"

namespace {

constexpr size_t kMessageUnits = 50;
constexpr size_t kMessageOffset = 4;

}  // namespace

BankPasswordClass* BankPasswordClass::create() {
    return eng::createObject<BankPasswordClass>();
}

BankPasswordClass::~BankPasswordClass() {
    if (box_) {
        box_->setDelegate(nullptr);
    }
}

bool BankPasswordClass::init() {
    if (!eng::Layer::init()) {
        return false;
    }
    bank::takeLobbyCallbacks(
        guard_, [this](CMD_GP_UserServiceRsp r) { onUserSaveServiceCallback(r); },
        [this](ENUM_DISC_REASON r) { onDisconnectedCallback(r); });

    frame_ = eng::Sprite::create("common/popBox.png");
    frame_->setPosition(VisibleRect::center());
    addChild(frame_);
    w_ = frame_->getContentSize().width;
    h_ = frame_->getContentSize().height;
    lobby::addPicture(frame_, "bank/bankPasswordTitle.png", {w_ / 2, h_ - 14}, 2);
    shell::swallowTouches(this);
    passwordInputInit();
    return true;
}

void BankPasswordClass::passwordInputInit() {
    const float w = w_;
    const float h = h_;
    // Both coordinates from the frame's width.
    auto* row = lobby::addPicture(frame_, "loginPage/editSprite.png", {w / 2, w / 2 - 20}, 0);
    const eng::Vec2 r = row->getPosition();
    auto* caption = eng::Label::create(bank::stringsText("prompt_4"), "", 10);
    caption->setPosition(w / 2 - 62, r.y + 1);
    frame_->addChild(caption);

    box_ = bank::passwordBox(bank::stringsText("pleaseInputBankPassWord"), "", this);
    box_->setPosition(r.x + 30, r.y + 1);
    frame_->addChild(box_, 5);

    auto* ok = lobby::button("common/sureItem.png", "common/sureItem-1.png", {w / 2 - 60, h / 5.5f},
                             [this] { confirmBtn(); });
    ok->setTag(kTagOk);
    auto* menu =
        eng::Menu::create({lobby::button("common/close.png", "common/close-1.png", {w - 8, h - 22},
                                         [this] { bankCloseBtn(); }),
                           ok,
                           lobby::button("common/cancelItem.png", "common/cancelItem-1.png",
                                         {w / 2 + 60, h / 5.5f}, [this] { bankCloseBtn(); })});
    menu->setPosition(0, 0);
    frame_->addChild(menu, 2, kTagMenu);
}

void BankPasswordClass::confirmBtn() {
    // One request at a time: a second press would queue behind the first's
    // wait for the transport and lose its ending.
    if (busy()) {
        return;
    }
    shell::setAllInput(false);
    frame_->removeChildByTag(kTagSpinner);
    bank::addSpinner(frame_, {120, 120}, 100, kTagSpinner);
    typed_ = box_->getText();
    const unsigned int userId = LobbyEngine::getInstance()->getUserId();
    if (!shell::hasOnlyLettersAndDigits(typed_) || !shell::hasAllowedLength(typed_)) {
        shell::setAllInput(true);
        frame_->removeChildByTag(kTagSpinner);
        connectFail(bank::stringsText("passwordError").c_str());
        return;
    }
    // The connection of the last request may still be finishing: tested
    // once per frame, the frame goes on meanwhile.
    step_ = Step::Sending;
    shell::whenTransportFree(
        this, [this, userId] { bankPasswordSeverVerification(typed_.c_str(), userId); });
}

void BankPasswordClass::bankPasswordSeverVerification(const char* password, unsigned int userId) {
    CMD_GP_QueryInsureInfo req;
    req.userId = userId;
    req.bankPassword = passwordDigest(password);
    step_ = Step::Checking;
    LobbyEngine::getInstance()->registNetEngine(NetEngine::getInstance());
    if (!LobbyEngine::getInstance()->queryUserInsureInfo(req, LobbyAddress::host(),
                                                         LobbyAddress::port())) {
        endCheck();
        connectFail(bank::stringsText("Disconect").c_str());
    }
}

void BankPasswordClass::endCheck() {
    step_ = Step::Idle;
    shell::cancelTransportWait(this);
    shell::setAllInput(true);
    frame_->removeChildByTag(kTagSpinner);
}

void BankPasswordClass::onUserSaveServiceCallback(CMD_GP_UserServiceRsp answer) {
    if (step_ != Step::Checking) {
        return;
    }
    endCheck();
    if (answer.kind == USER_SERVICE_INSURE_INFO) {
        step_ = Step::Opening;
        // Shown until the bank takes this place.
        bank::addSpinner(frame_, {120, 120}, 100, kTagSpinner);
        shell::whenTransportFree(this, [this] {
            eng::Node* parent = getParent();
            if (parent == nullptr) {
                return;
            }
            SingleClass::singleClass()->bankPassword = typed_;
            if (auto* bankDialog = BankClass::create()) {
                parent->addChild(bankDialog, BankClass::kZ, BankClass::kTag);
            }
            removeFromParent();
        });
        return;
    }
    if (answer.kind == USER_SERVICE_INSURE_FAILURE) {
        connectFail(
            bank::shownMessage(answer.text(kMessageOffset, kMessageUnits), bank::kCheckNoMessageKey)
                .c_str());
        return;
    }
    eng::logPrint(eng::LogLevel::Warn, "BankPasswordClass", "answer of kind %d to the bank query",
                  answer.kind);
    connectFail(bank::loginText(bank::kCheckNoMessageKey).c_str());
}

void BankPasswordClass::onDisconnectedCallback(ENUM_DISC_REASON reason) {
    // A close by the server matters only while the check waits for its answer.
    if ((reason == DISC_REASON_SERVER_CLOSED && !checking()) || step_ == Step::Opening) {
        return;
    }
    endCheck();
    connectFail(bank::loginText("isBankConnect").c_str());
}

void BankPasswordClass::bankCloseBtn() {
    removeFromParent();
}

void BankPasswordClass::connectFail(const char* text) {
    bank::addPrompt(this, VisibleRect::center(), 20, kTagPrompt, text ? text : "",
                    bank::PromptPlace::centred({150, 30}, 15, -20),
                    [this](eng::Node* prompt) { removeDialog(prompt); });
}

void BankPasswordClass::removeDialog(eng::Node* prompt) {
    prompt->removeFromParent();
}

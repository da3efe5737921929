#include "Bank/BankClass.h"

#include "Bank/BankShared.h"
#include "Bank/DepositRemove.h"
#include "Bank/FrienInformation.h"
#include "Bank/GiveClass.h"
#include "BottomFunction.h"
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
#include "engine/MenuItem.h"
#include "engine/Sprite.h"

namespace {

constexpr const char* kLogTag = "BankClass";
// Message fields of the answers, in UTF-16 units.
constexpr size_t kMessageUnits = 50;
constexpr size_t kKind5Message = 20;
constexpr size_t kKind6Message = 4;
constexpr size_t kNickOffset = 4;
constexpr size_t kNickUnits = 32;

using lobby::addPicture;

eng::Label* addCaption(eng::Node* frame, const std::string& text, eng::Vec2 at, int tag = -1) {
    auto* l = eng::Label::create(text, "", 8);
    l->setAnchorPoint({0, 0.5f});
    l->setPosition(at);
    frame->addChild(l, 2, tag);
    return l;
}

}  // namespace

BankClass* BankClass::create() {
    return eng::createObject<BankClass>();
}

BankClass::~BankClass() {
    SingleClass::singleClass()->bankPassword.clear();
}

BankClass* BankClass::of(eng::Node* node) {
    for (eng::Node* n = node; n != nullptr; n = n->getParent()) {
        if (auto* bank = dynamic_cast<BankClass*>(n)) {
            return bank;
        }
    }
    return nullptr;
}

bool BankClass::init() {
    if (!eng::Layer::init()) {
        return false;
    }
    depositTabShown_ = 1;
    bank::takeLobbyCallbacks(
        guard_, [this](CMD_GP_UserServiceRsp r) { onUserSaveServiceCallback(r); },
        [this](ENUM_DISC_REASON r) { onDisconnectedCallback(r); });
    auto* lobby = LobbyEngine::getInstance();
    SingleClass::singleClass()->carriedGold = lobby->getScore();

    frame_ = eng::Sprite::create("common/popBox.png");
    frame_->setPosition(VisibleRect::center());
    addChild(frame_, 0, kTagFrame);
    w_ = frame_->getContentSize().width;
    h_ = frame_->getContentSize().height;
    addPicture(frame_, "bank/BankBg.png", {w_ / 2, h_ / 2 - 2.5f}, 2);
    addPicture(frame_, "bank/goldBg.png", {w_ / 2, h_ / 2 + h_ / 9.5f}, 2);
    addPicture(frame_, "bank/BankTitle.png", {w_ / 2, h_ - 16}, 2);
    shell::swallowTouches(this);
    bankBackground();
    return true;
}

void BankClass::onExit() {
    // Every way out: the bank password lives only while the bank is open.
    SingleClass::singleClass()->bankPassword.clear();
    guard_.revoke();
    eng::Layer::onExit();
}

void BankClass::bankBackground() {
    const float w = w_;
    const float h = h_;
    const float tabY = h / 2 + h / 3.5f - 1;
    auto* deposit = eng::MenuItemToggle::create(
        [this](eng::MenuItem*) { depositRemoveShow(); },
        {eng::MenuItemImage::create("bank/Deposit_Remove.png", "bank/Deposit_Remove.png"),
         eng::MenuItemImage::create("bank/Deposit_Remove-1.png", "bank/Deposit_Remove-1.png")});
    deposit->setPosition(w / 5, tabY);
    deposit->setTag(kTagDepositToggle);
    deposit->setSelectedIndex(0);
    auto* gift = eng::MenuItemToggle::create(
        [this](eng::MenuItem*) { giveShow(); },
        {eng::MenuItemImage::create("bank/Give.png", "bank/Give.png"),
         eng::MenuItemImage::create("bank/Give-1.png", "bank/Give-1.png")});
    gift->setPosition(w / 2.5f, tabY);
    gift->setTag(kTagGiftToggle);
    gift->setSelectedIndex(1);
    auto* close = lobby::button("common/close.png", "common/close-1.png", {w - 7, h - 20},
                                [this] { bankCloseBtn(); });
    auto* pressed = eng::Sprite::create("bank/Rersh.png");
    pressed->setScale(1.1f);
    auto* refresh = eng::MenuItemSprite::create(eng::Sprite::create("bank/Rersh.png"), pressed,
                                                [this](eng::MenuItem*) { rershBtn(); });
    refresh->setPosition(w - w / 5, h / 2 + h / 9.5f);
    auto* menu = eng::Menu::create({deposit, gift, close, refresh});
    menu->setPosition(0, 0);
    frame_->addChild(menu, 2, kTagMenu);

    addPicture(frame_, "bank/Gold.png", {w / 5, h / 2 + h / 9.8f}, 2);
    const float carriedY = h / 2 + h / 7;
    const float bankY = h / 2 + h / 15.5f;
    addPicture(frame_, "bank/GoldShow.png", {w / 2 + 5, carriedY}, 2);
    addPicture(frame_, "bank/GoldShow.png", {w / 2 + 5, bankY}, 2);
    const float x = w / 3 - 3;
    auto* carried = addCaption(frame_, bank::loginText("GoldCustem"), {x, carriedY});
    auto* banked = addCaption(frame_, bank::loginText("bankGold"), {x, bankY});
    auto* lobby = LobbyEngine::getInstance();
    addCaption(frame_, BottomFunction::getPutMoneyStringByInt(lobby->getScore()),
               {x + carried->getContentSize().width, carriedY}, kTagCarriedValue);
    addCaption(frame_, BottomFunction::getPutMoneyStringByInt(lobby->getInsureScore()),
               {x + banked->getContentSize().width, bankY}, kTagBankValue);

    if (auto* panel = DepositRemove::create()) {
        panel->setPosition(0, 0);
        frame_->addChild(panel, 2, kTagDepositPanel);
    }
    if (auto* panel = GiveClass::create()) {
        panel->setPosition(0, 0);
        panel->setVisible(false);
        frame_->addChild(panel, 2, kTagGiftPanel);
    }
}

DepositRemove* BankClass::depositPanel() const {
    return dynamic_cast<DepositRemove*>(frame_->getChildByTag(kTagDepositPanel));
}

GiveClass* BankClass::giftPanel() const {
    return dynamic_cast<GiveClass*>(frame_->getChildByTag(kTagGiftPanel));
}

eng::Label* BankClass::value(int tag) const {
    return dynamic_cast<eng::Label*>(frame_->getChildByTag(tag));
}

eng::MenuItemToggle* BankClass::toggle(int tag) const {
    eng::Node* menu = frame_->getChildByTag(kTagMenu);
    return menu ? dynamic_cast<eng::MenuItemToggle*>(menu->getChildByTag(tag)) : nullptr;
}

void BankClass::depositRemoveShow() {
    depositTabShown_ = 1;
    toggle(kTagGiftToggle)->setSelectedIndex(1);
    toggle(kTagDepositToggle)->setSelectedIndex(0);
    frame_->getChildByTag(kTagGiftPanel)->setVisible(false);
    frame_->getChildByTag(kTagDepositPanel)->setVisible(true);
}

void BankClass::giveShow() {
    depositTabShown_ = 0;
    toggle(kTagDepositToggle)->setSelectedIndex(1);
    toggle(kTagGiftToggle)->setSelectedIndex(0);
    frame_->getChildByTag(kTagGiftPanel)->setVisible(true);
    frame_->getChildByTag(kTagDepositPanel)->setVisible(false);
}

void BankClass::showBalances(int64_t carried, int64_t banked) {
    SingleClass::singleClass()->carriedGold = carried;
    value(kTagCarriedValue)->setString(BottomFunction::getPutMoneyStringByInt(carried));
    value(kTagBankValue)->setString(BottomFunction::getPutMoneyStringByInt(banked));
}

void BankClass::sendRequest(Request what, std::function<bool()> start,
                            std::function<void()> notStarted) {
    pending_ = what;
    // The connection of the last answer may still be finishing.
    shell::whenTransportFree(
        this, [this, start = std::move(start), notStarted = std::move(notStarted)] {
            LobbyEngine::getInstance()->registNetEngine(NetEngine::getInstance());
            if (!start()) {
                pending_ = Request::None;
                notStarted();
            }
        });
}

void BankClass::rershBtn() {
    shell::setAllInput(false);
    imageGifBuffCreate();
    userBankGold(LobbyEngine::getInstance()->getUserId());
}

void BankClass::imageGifBuffCreate() {
    frame_->removeChildByTag(kTagRefreshSpinner);
    bank::addSpinner(frame_, {120, 120}, 100, kTagRefreshSpinner);
}

void BankClass::userBankGold(unsigned int userId) {
    CMD_GP_QueryInsureInfo req;
    req.userId = userId;
    req.bankPassword = passwordDigest(SingleClass::singleClass()->bankPassword);
    sendRequest(
        Request::Refresh,
        [req] {
            return LobbyEngine::getInstance()->queryUserInsureInfo(req, LobbyAddress::host(),
                                                                   LobbyAddress::port());
        },
        [this] {
            lookupAfterRefresh_ = false;
            shell::setAllInput(true);
            connectFail(bank::loginText("isBankConnect").c_str());
            frame_->removeChildByTag(kTagRefreshSpinner);
        });
}

void BankClass::refreshBeforeLookup() {
    lookupAfterRefresh_ = true;
    rershBtn();
}

// The spinner of the request that ended, and after a gift its confirmation.
void BankClass::endRequest(Request was) {
    switch (was) {
        case Request::Refresh:
            frame_->removeChildByTag(kTagRefreshSpinner);
            break;
        case Request::Deposit:
        case Request::Withdraw:
            if (eng::Node* panel = frame_->getChildByTag(kTagDepositPanel)) {
                panel->removeChildByTag(DepositRemove::kTagSpinner);
            }
            break;
        case Request::Lookup:
            if (eng::Node* panel = frame_->getChildByTag(kTagGiftPanel)) {
                panel->removeChildByTag(GiveClass::kTagSpinner);
            }
            break;
        case Request::Gift:
            if (eng::Node* confirm = getChildByTag(kTagConfirm)) {
                if (eng::Node* box = confirm->getChildByTag(FrienInformation::kTagFrame)) {
                    box->removeChildByTag(FrienInformation::kTagSpinner);
                }
            }
            break;
        case Request::None:
            break;
    }
}

void BankClass::onUserSaveServiceCallback(CMD_GP_UserServiceRsp answer) {
    const Request was = pending_;
    if (was == Request::None) {
        eng::logPrint(eng::LogLevel::Warn, kLogTag,
                      "answer of kind %d with no request out; ignored", answer.kind);
        return;
    }
    pending_ = Request::None;
    shell::setAllInput(true);
    endRequest(was);
    const bool goldMoved =
        was == Request::Deposit || was == Request::Withdraw || was == Request::Gift;
    const wire::Reader in = answer.reader();
    if (answer.kind == USER_SERVICE_INSURE_INFO && was == Request::Refresh) {
        balancesStale_ = false;
        showBalances(in.i64(6), in.i64(14));
        if (lookupAfterRefresh_) {
            lookupAfterRefresh_ = false;
            shell::whenTransportFree(this, [this] {
                if (GiveClass* gift = giftPanel()) {
                    gift->onTransferClick();
                }
            });
        }
        return;
    }
    lookupAfterRefresh_ = false;
    if (answer.kind == USER_SERVICE_INSURE_SUCCESS && goldMoved) {
        if (was == Request::Gift) {
            removeChildByTag(kTagConfirm);
        }
        balancesStale_ = false;
        showBalances(in.i64(4), in.i64(12));
        connectFail(answer.text(kKind5Message, kMessageUnits).c_str());
        return;
    }
    if (answer.kind == USER_SERVICE_INSURE_FAILURE) {
        if (was == Request::Lookup || was == Request::Gift) {
            removeChildByTag(kTagConfirm);
        }
        connectFail(answer.text(kKind6Message, kMessageUnits).c_str());
        return;
    }
    if (answer.kind == USER_SERVICE_USER_INFO && was == Request::Lookup) {
        GiveClass* gift = giftPanel();
        auto* single = SingleClass::singleClass();
        // The receiver is the player whose game id was typed; the answer's
        // own id field is not relied on (servers put the user id there).
        single->transferTargetId = gift ? gift->lookedUpGameId() : 0;
        single->transferTargetNick = answer.text(kNickOffset, kNickUnits);
        removeChildByTag(kTagConfirm);
        if (auto* confirm = FrienInformation::create()) {
            confirm->setPosition(VisibleRect::center());
            addChild(confirm, 6, kTagConfirm);
        }
        return;
    }
    eng::logPrint(eng::LogLevel::Warn, kLogTag, "answer of kind %d does not end this request",
                  answer.kind);
    connectFail("");
}

void BankClass::onDisconnectedCallback(ENUM_DISC_REASON reason) {
    const Request was = pending_;
    // A close by the server matters only while a request waits for its answer.
    if (reason == DISC_REASON_SERVER_CLOSED && was == Request::None) {
        return;
    }
    pending_ = Request::None;
    lookupAfterRefresh_ = false;
    shell::setAllInput(true);
    frame_->removeChildByTag(kTagRefreshSpinner);
    endRequest(was);
    if (was == Request::Gift) {
        // The gift may have gone through: no second press on the same
        // confirmation, and no new gift before the balances are known again.
        removeChildByTag(kTagConfirm);
        balancesStale_ = true;
        connectFail(bank::loginText(bank::kGiftUnknownKey).c_str());
        return;
    }
    connectFail(bank::loginText("isBankConnect").c_str());
}

void BankClass::bankCloseBtn() {
    auto* single = SingleClass::singleClass();
    single->bankPassword.clear();
    const int64_t gold = single->carriedGold;
    if (auto* bar = dynamic_cast<BottomFunction*>(getParent())) {
        if (gold >= 0) {
            bar->setScoreCreate(gold);
        }
    } else if (auto* host = dynamic_cast<BankHost*>(getParent())) {
        host->onBankClosed(gold);
    }
    removeFromParent();
}

void BankClass::connectFail(const char* text) {
    bank::addPrompt(this, VisibleRect::center(), 20, kTagPrompt, text ? text : "",
                    bank::PromptPlace::centred({160, 50}, 5, -30),
                    [this](eng::Node* prompt) { removeDialog(prompt); });
}

void BankClass::removeDialog(eng::Node* prompt) {
    prompt->removeFromParent();
}

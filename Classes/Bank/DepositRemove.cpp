#include "Bank/DepositRemove.h"

#include "Bank/BankShared.h"
#include "LobbyAddress.h"
#include "LobbyEngine.h"
#include "LobbyLayout.h"
#include "SingleClass.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

namespace {

using bank::AmountRead;

constexpr eng::Color3B kYellow{255, 255, 0};

}  // namespace

DepositRemove::DepositRemove() : AmountPanel(kTagSpinner, kTagPrompt, {160, 25}) {}

DepositRemove* DepositRemove::create() {
    return eng::createObject<DepositRemove>();
}

bool DepositRemove::init() {
    if (!AmountPanel::init()) {
        return false;
    }
    depositAndRemoveinit();
    return true;
}

void DepositRemove::depositAndRemoveinit() {
    const float w = w_;
    const float h = h_;
    auto* menu =
        eng::Menu::create({lobby::button("bank/Deposit.png", "bank/Deposit-1.png",
                                         {w / 2 - 60, h / 6.5f}, [this] { onSaveScoreClick(); }),
                           lobby::button("bank/Remove.png", "bank/Remove-1.png",
                                         {w / 2 + 60, h / 6.5f}, [this] { onTakeScoreClick(); })});
    menu->setPosition(0, 0);
    addChild(menu, 0, kTagMenu);

    auto* caption = eng::Label::create(bank::stringsText("money"), "", 10);
    caption->setColor(kYellow);
    caption->setPosition(w / 4, h / 2.7f);
    addChild(caption);
    auto* picture = lobby::addPicture(this, "bank/inputBox.png", {w / 2 + 15, h / 2.7f}, 0);
    amount_ = addNumberBox(picture->getContentSize(), bank::stringsText("input"), 6,
                           {w / 2 + 20, h / 2.7f}, eng::kInvalidTag);
    amount_->setInputFlag(eng::EditBox::InputFlag::Sensitive);
    amount_->setBackFlag(1);
    amount_->setLocalZOrder(5);
}

void DepositRemove::onSaveScoreClick() {
    startPress();
    if (rawAmount().empty()) {
        ConnectFailureInit(bank::loginText("bankGoldNull").c_str());
        return;
    }
    onUserDepositNumber(LobbyEngine::getInstance()->getUserId(), rawAmount().c_str());
}

void DepositRemove::onUserDepositNumber(unsigned int userId, const char* amountText) {
    const bank::Amount amount = bank::readAmount(amountText);
    const char* refusal = nullptr;
    if (amount.read == AmountRead::TooLarge) {
        refusal = "largedep";
    } else if (amount.read != AmountRead::Ok || amount.value < kSmallestDeposit) {
        // A text that is no number stands for no amount, below the limit.
        refusal = "smalldep";
    } else if (amount.value > LobbyEngine::getInstance()->getScore()) {
        refusal = "largedep";
    }
    if (refusal != nullptr) {
        ConnectFailureInit(bank::stringsText(refusal).c_str());
        return;
    }
    CMD_GP_UserSaveScore req;
    req.userId = userId;
    req.score = amount.value;
    send(BankClass::Request::Deposit, [req] {
        return LobbyEngine::getInstance()->saveScore(req, LobbyAddress::host(),
                                                     LobbyAddress::port());
    });
}

void DepositRemove::onTakeScoreClick() {
    startPress();
    const unsigned int userId = LobbyEngine::getInstance()->getUserId();
    const std::string password = SingleClass::singleClass()->bankPassword;
    if (rawAmount().empty()) {
        ConnectFailureInit(bank::loginText("bankGoldNull").c_str());
        return;
    }
    onTakeRemoveNumber(userId, rawAmount().c_str(), password.c_str());
}

void DepositRemove::onTakeRemoveNumber(unsigned int userId, const char* amountText,
                                       const char* bankPassword) {
    const bank::Amount amount = bank::readAmount(amountText);
    const char* refusal = nullptr;
    if (amount.read == AmountRead::TooLarge ||
        (amount.read == AmountRead::Ok &&
         amount.value > LobbyEngine::getInstance()->getInsureScore())) {
        refusal = "largedep";
    } else if (amount.read == AmountRead::TooSmall ||
               (amount.read == AmountRead::Ok && amount.value < 0)) {
        refusal = "smalldep";
    } else if (amount.read != AmountRead::Ok || amount.value == 0) {
        // Zero, and a text that is no number.
        refusal = "removeGold";
    }
    if (refusal != nullptr) {
        ConnectFailureInit(bank::stringsText(refusal).c_str());
        return;
    }
    CMD_GP_UserTakeScore req;
    req.userId = userId;
    req.score = amount.value;
    req.bankPassword = passwordDigest(bankPassword);
    send(BankClass::Request::Withdraw, [req] {
        return LobbyEngine::getInstance()->takeScore(req, LobbyAddress::host(),
                                                     LobbyAddress::port());
    });
}

void DepositRemove::ConnectFailureInit(const char* text) {
    showPrompt(text ? text : "");
}

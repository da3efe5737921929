/*
 * Builds the gift form and turns a press of its button into a look-up of the receiver.
 * onTransferClick catches empty boxes, onUserInfoClick reads and checks both texts, and only a
 * valid pair reaches send. The checked amount goes to SingleClass and the id to lookedUpGameId_,
 * where later edits of the boxes do not reach them. A refused input ends in goldGiveFail and sends
 * nothing.
 */
#include "Bank/GiveClass.h"

#include "Bank/BankClass.h"
#include "Bank/BankShared.h"
#include "LobbyAddress.h"
#include "LobbyEngine.h"
#include "LobbyLayout.h"
#include "ShellText.h"
#include "SingleClass.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

namespace {

using bank::AmountRead;

constexpr eng::Color3B kYellow{255, 255, 0};

void addCaption(eng::Node* panel, const std::string& text, eng::Vec2 at) {
    auto* caption = eng::Label::create(text, "", 10);
    caption->setColor(kYellow);
    caption->setPosition(at);
    panel->addChild(caption);
}

}  // namespace

GiveClass::GiveClass() : AmountPanel(kTagSpinner, kTagPrompt, {150, 25}) {}

GiveClass* GiveClass::create() {
    return eng::createObject<GiveClass>();
}

bool GiveClass::init() {
    if (!AmountPanel::init()) {
        return false;
    }
    // Runs after the base set-up, as the layout works from the inherited w_ and h_.
    giveinit();
    return true;
}

void GiveClass::giveinit() {
    const float w = w_;
    const float h = h_;
    auto* menu =
        eng::Menu::create({lobby::button("bank/GiveBtn.png", "bank/GiveBtn-1.png",
                                         {w / 2, h / 6.5f}, [this] { onTransferClick(); })});
    menu->setPosition(0, 0);
    addChild(menu);

    // Caption, picture and box of a row share one y. With h at 240 the amount row is at 102 and
    // the id row at about 74.7.
    const float amountY = h / 2.4f + 2;
    const float idY = h / 3.3f + 2;
    addCaption(this, bank::stringsText("money"), {w / 4.5f, amountY});
    addCaption(this, bank::stringsText("inputfriendid"), {w / 4.5f, idY});
    auto* picture = lobby::addPicture(this, "bank/inputBox.png", {w / 2 + 15, amountY}, 0);
    lobby::addPicture(this, "bank/inputBox.png", {w / 2 + 15, idY}, 0);
    // Both pictures come from the same file, so one size fits both boxes.
    const eng::Size box = picture->getContentSize();
    amount_ =
        addNumberBox(box, bank::stringsText("givegold"), 10, {w / 2 + 20, amountY}, kTagAmountBox);
    amount_->setReturnType(eng::EditBox::ReturnType::Done);
    amount_->setBackFlag(1);
    gameId_ =
        addNumberBox(box, bank::stringsText("friendid"), 10, {w / 2 + 20, idY}, kTagGameIdBox);
    gameId_->setReturnType(eng::EditBox::ReturnType::Done);
}

void GiveClass::onTransferClick() {
    BankClass* dialog = BankClass::of(this);
    // Tested before the input checks, since onUserInfoClick compares the amount with a balance
    // that may be out of date.
    if (dialog != nullptr && dialog->balancesStale()) {
        // The last gift's outcome is unknown: the balances first, then this again.
        dialog->refreshBeforeLookup();
        return;
    }
    startPress();
    // With both boxes empty only the amount is reported.
    if (rawAmount().empty()) {
        goldGiveFail(bank::loginText("bankGoldNull").c_str());
        return;
    }
    if (gameId_->getText().empty()) {
        goldGiveFail(bank::loginText("bankGameId").c_str());
        return;
    }
    onUserInfoClick(rawAmount().c_str(), gameId_->getText().c_str());
}

// The amount is judged before the id, and one refusal is shown at a time. With an insure score of
// 5000, 5000 passes, 5001 gives largedep and 0 gives smallBank.
void GiveClass::onUserInfoClick(const char* amountText, const char* gameIdText) {
    const bank::Amount amount = bank::readAmount(amountText);
    const char* refusal = nullptr;
    if (amount.read == AmountRead::TooLarge) {
        refusal = "largedep";
    } else if (amount.read != AmountRead::Ok || amount.value <= 0) {
        // Nothing, or less than nothing, is no gift.
        refusal = "smallBank";
    } else if (amount.value > LobbyEngine::getInstance()->getInsureScore()) {
        refusal = "largedep";
    }
    if (refusal != nullptr) {
        goldGiveFail(bank::stringsText(refusal).c_str());
        return;
    }
    const auto gameId = bank::readGameId(gameIdText);
    // Stops here for an id that does not read, so the dereferences below have a value.
    if (!gameId) {
        goldGiveFail(bank::loginText(kWrongGameIdKey).c_str());
        return;
    }
    // Stored only after both checks, so a refused press leaves the earlier pair alone.
    // FrienInformation shows and sends this amount, not the text in the box.
    SingleClass::singleClass()->transferAmount = amount.value;
    lookedUpGameId_ = *gameId;
    CMD_GP_QueryUserInfoRequest req;
    req.mode = 0;
    // The whole id: a cut one could name another player.
    req.gameId = Name16::fromUtf8(std::to_string(*gameId));
    // req is copied into the closure, since the local one ends with this call.
    send(BankClass::Request::Lookup, [req] {
        return LobbyEngine::getInstance()->queryTransferUserInfo(req, LobbyAddress::host(),
                                                                 LobbyAddress::port());
    });
}

// Null text shows as an empty prompt.
void GiveClass::goldGiveFail(const char* text) {
    showPrompt(text ? text : "");
}

/*
 * Builds the popup that asks the player to confirm a gift, then sends it. init lays out the
 * captions and fills in the receiver and amount that SingleClass holds. The sure button turns
 * input off, shows a spinner and goes through onUserTransfer to the bank dialog. When the request
 * cannot start, input comes back and a prompt takes the spinner's place. Spinner and prompt hang
 * on frame_, so init has to run before either can be shown.
 */
#include "Bank/FrienInformation.h"

#include <vector>

#include "Bank/BankClass.h"
#include "Bank/BankShared.h"
#include "BottomFunction.h"
#include "LobbyAddress.h"
#include "LobbyEngine.h"
#include "LobbyLayout.h"
#include "Protocol/Encoding.h"
#include "ShellText.h"
#include "SingleClass.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/SettingsStore.h"
#include "engine/Sprite.h"

namespace {

constexpr eng::Color3B kYellow{255, 255, 0};
constexpr int kAsciiNickLimit = 26;
constexpr int kWideNickLimit = 20;

eng::Label* addText(eng::Node* frame, const std::string& text, eng::Vec2 at, eng::Vec2 anchor) {
    auto* l = eng::Label::create(text, "", 10);
    l->setAnchorPoint(anchor);
    l->setPosition(at);
    frame->addChild(l, 2);
    return l;
}

}  // namespace

FrienInformation* FrienInformation::create() {
    return eng::createObject<FrienInformation>();
}

// Looks for a byte of 0x80 or above, so accented Latin letters count as well as Chinese ones. Null
// and empty text give false.
bool FrienInformation::isHaveChinese(const char* text) {
    for (const char* p = text; p != nullptr && *p != 0; ++p) {
        // Where char is signed, a UTF-8 lead byte such as 0xE4 reads as -28 and would never pass
        // the test without the cast.
        if (static_cast<unsigned char>(*p) >= 0x80) {
            return true;
        }
    }
    return false;
}

// One non-ASCII character lowers the limit for the whole name: 24 ASCII letters come back whole,
// while 23 letters and one Chinese character are cut to 20. The dots come on top of the limit.
std::string FrienInformation::shownNickname(const std::string& nick) {
    const int limit = isHaveChinese(nick.c_str()) ? kWideNickLimit : kAsciiNickLimit;
    if (UTF8Strlen(nick.c_str()) <= limit) {
        return nick;
    }
    // A part of the name never needs more bytes than the name itself; the extra one is for the
    // terminator.
    std::vector<char> cut(nick.size() + 1);
    UTF8StrInStr(nick.c_str(), cut.data(), cut.size(), 1, limit);
    return std::string(cut.data()) + "...";
}

bool FrienInformation::init() {
    if (!eng::Layer::init()) {
        return false;
    }
    frame_ = eng::Sprite::create("common/popBox.png");
    frame_->setPosition(0, 0);
    addChild(frame_, 0, kTagFrame);
    shell::swallowTouches(frame_);
    // Kept for the spinner and the prompt, which are centred later.
    w_ = frame_->getContentSize().width;
    h_ = frame_->getContentSize().height;
    const float w = w_;
    const float h = h_;
    lobby::addPicture(frame_, "bank/giveTitle.png", {w / 2, h - 16}, 2);
    auto* menu = eng::Menu::create(
        {lobby::button("common/close.png", "common/close-1.png", {w - 7, h - 20},
                       [this] { FriendInforCloseBtn(); }),
         lobby::button("common/sureItem.png", "common/sureItem-1.png", {w / 2 - 60, h / 5.8f},
                       [this] { onGiveGoldBtn(); }),
         lobby::button("common/cancelItem.png", "common/cancelItem-1.png", {w / 2 + 60, h / 5.8f},
                       [this] { FriendInforCloseBtn(); })});
    menu->setPosition(0, 0);
    frame_->addChild(menu, 2);

    const eng::Vec2 right{1, 0.5f};
    auto* idCaption =
        addText(frame_, bank::loginText("friendGameId"), {w / 2 - 35, h / 2 + 55}, right);
    addText(frame_, bank::loginText("friendNick"), {w / 2 - 35, h / 2 + 20}, right);
    addText(frame_, bank::loginText("giveGold"), {w / 2 - 35, h / 2 - 15}, right);
    // Has to run before the values are added: the labels added so far are the three captions, so
    // the values keep their own colour.
    for (eng::Node* child : frame_->getChildren()) {
        if (auto* caption = dynamic_cast<eng::Label*>(child)) {
            caption->setColor(kYellow);
        }
    }
    const auto* single = SingleClass::singleClass();
    // Each value starts at this x, with a y 15 less than its caption's, for example h / 2 + 40
    // against h / 2 + 55.
    const float x = 1.5f * idCaption->getContentSize().width;
    const eng::Vec2 left{0, 0.5f};
    addText(frame_, std::to_string(single->transferTargetId), {x, h / 2 + 40}, left);
    addText(frame_, shownNickname(single->transferTargetNick), {x, h / 2 + 5}, left);
    addText(frame_, BottomFunction::getPutMoneyStringByInt(single->transferAmount), {x, h / 2 - 30},
            left);
    return true;
}

void FrienInformation::onGiveGoldBtn() {
    // Off before the request starts, so that a second press does not send the gift again.
    // onUserTransfer turns it back on when the request does not start.
    shell::setAllInput(false);
    setImageGifCreate();
    const auto* single = SingleClass::singleClass();
    const int userId = eng::SettingsStore::instance().getInt("id");
    const std::string password = single->bankPassword;
    // Unsigned and whole: the receiver the player confirmed.
    const std::string receiver = std::to_string(single->transferTargetId);
    onUserTransfer(single->transferAmount, receiver.c_str(), userId, password.c_str());
}

// Sends the amount as given: its range was checked in GiveClass::onUserInfoClick before the
// look-up.
void FrienInformation::onUserTransfer(long long amount, const char* receiverIdText, int userId,
                                      const char* bankPassword) {
    CMD_GP_UserTransferScore req;
    // The store keeps ids as ints; ids above INT32_MAX come back as the same bits.
    req.userId = static_cast<uint32_t>(userId);
    req.score = amount;
    req.bankPassword = passwordDigest(bankPassword);
    req.gameId = Name16::fromUtf8(receiverIdText);
    BankClass* dialog = BankClass::of(this);
    // Undoes what onGiveGoldBtn set up. Called here when there is no dialog, and handed to
    // sendRequest for a request that does not start.
    auto notStarted = [this] {
        shell::setAllInput(true);
        showPrompt(bank::loginText("isBankConnect").c_str());
        frame_->removeChildByTag(kTagSpinner);
    };
    if (dialog == nullptr) {
        notStarted();
        return;
    }
    // The request is captured by value, so the closure keeps its own copy after this method's
    // local one is gone.
    dialog->sendRequest(
        BankClass::Request::Gift,
        [req] {
            return LobbyEngine::getInstance()->transfer(req, LobbyAddress::host(),
                                                        LobbyAddress::port());
        },
        notStarted);
}

// Null text shows as an empty prompt. Closing it goes to friendDialogBtn, which removes the prompt
// and leaves the confirmation open.
void FrienInformation::showPrompt(const char* text) {
    bank::addPrompt(frame_, {w_ / 2, h_ / 2}, 100, kTagPrompt, text ? text : "",
                    bank::PromptPlace::centred({150, 30}, 15, -20),
                    [this](eng::Node* prompt) { friendDialogBtn(prompt); });
}

void FrienInformation::FriendInforCloseBtn() {
    removeFromParent();
}

void FrienInformation::friendDialogBtn(eng::Node* prompt) {
    prompt->removeFromParent();
}

void FrienInformation::setImageGifCreate() {
    // Removing the old one first keeps a single spinner under the tag.
    frame_->removeChildByTag(kTagSpinner);
    bank::addSpinner(frame_, {w_ / 2, h_ / 2}, 5, kTagSpinner);
}

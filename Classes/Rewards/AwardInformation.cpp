#include "Rewards/AwardInformation.h"

#include <cstdio>

#include "Bank/AgainSetNewBankPassword.h"
#include "BottomFunction.h"
#include "LobbyAddress.h"
#include "LobbyEngine.h"
#include "LobbyLayout.h"
#include "Rewards/GetAward.h"
#include "Rewards/RewardKit.h"
#include "ShellText.h"
#include "SingleClass.h"
#include "VisibleRect.h"
#include "engine/EditBox.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/SettingsStore.h"
#include "engine/Sprite.h"

namespace {

using lobby::addPicture;
using lobby::button;

std::string infoText(const std::string& key) {
    return rewards::textOf("fonts/awardInformation.xml", key);
}

eng::Label* yellowLabel(eng::Node* parent, const std::string& text, eng::Vec2 at,
                        eng::Vec2 anchor = {0.5f, 0.5f}) {
    auto* label = eng::Label::create(text, "", 12);
    label->setColor({255, 221, 0});
    label->setAnchorPoint(anchor);
    label->setPosition(at);
    parent->addChild(label);
    return label;
}

}  // namespace

AwardInformation* AwardInformation::create() {
    return eng::createObject<AwardInformation>();
}

AwardInformation::AwardInformation() {
    for (int i = 0; i < 10; ++i) {
        awardPictures[static_cast<size_t>(i)] =
            eng::Sprite::create("getReward/awardPicture-" + std::to_string(i) + ".png");
    }
    takeCallbacks();
}

AwardInformation::~AwardInformation() = default;

void AwardInformation::takeCallbacks() {
    callbacks_.take([this](CMD_GP_UserServiceRsp r) { onUserSaveServiceCallback(r); },
                    [this](ENUM_DISC_REASON r) { onDisconnectedCallback(r); });
}

void AwardInformation::onExit() {
    callbacks_.release();
    eng::Layer::onExit();
}

void AwardInformation::onEnter() {
    eng::Layer::onEnter();
    if (built_) {
        return;
    }
    built_ = true;
    auto* bg = addPicture(this, "common/blackBg.png", VisibleRect::center(), 1);
    const float w = bg->getContentSize().width;
    const float h = bg->getContentSize().height;
    addPicture(bg, "common/titleBg.png", {w / 2, 11 * h / 12}, 0);
    addPicture(bg, "getReward/getRewardFrame.png", {w / 2, 9 * h / 16}, 0);
    if (awardIndex >= 0 && awardIndex < 10) {
        eng::Sprite* picture = awardPictures[static_cast<size_t>(awardIndex)].get();
        picture->setPosition(3 * w / 16, 11 * h / 16);
        bg->addChild(picture);
    }
    yellowLabel(bg, infoText("awardName"), {13 * w / 32, 6 * h / 8});
    yellowLabel(bg, infoText("AwardCondition"), {13 * w / 32, 11 * h / 16});
    yellowLabel(bg, infoText("AwardRequest"), {13 * w / 32, 5 * h / 8});
    yellowLabel(bg, infoText("describe"), {w / 2, h / 2});
    yellowLabel(bg, awardNameText, {w / 2, 6 * h / 8}, {0, 0.5f});
    yellowLabel(bg, awardConditionText, {w / 2, 11 * h / 16}, {0, 0.5f});
    yellowLabel(bg, awardRequestText, {w / 2, 5 * h / 8}, {0, 0.5f});
    auto* description = yellowLabel(bg, awardDescriptionText, {w / 2, 13 * h / 32 - 8});
    description->setDimensions({350, 40});
    description->setHorizontalAlignment(eng::HAlign::Center);

    auto* menu = eng::Menu::create(
        {button("common/titleBackNormal.png", "common/titleBackSelected.png",
                {w / 15, 11 * h / 12 + 2}, [this] { backMenuCallBack(); }),
         button("getReward/getAwardMenuitem.png", "getReward/getAwardMenuitem-1.png",
                {w / 2, 5 * h / 32}, [this] { getAwardMenuCallBack(); })});
    menu->setPosition(0, 0);
    bg->addChild(menu, 1);
}

void AwardInformation::backMenuCallBack() {
    removeFromParent();
}

void AwardInformation::getAwardMenuCallBack() {
    if (rewards::signsInWithDefaultPassword()) {
        SingleClass::singleClass()->openBankAfterNewPassword = 1;
        SafetyTipsModifyPassword();
        return;
    }
    showPasswordBox();
}

void AwardInformation::SafetyTipsModifyPassword() {
    if (getChildByTag(kTagSafetyTips) != nullptr) {
        return;
    }
    auto* box = eng::Sprite::create("common/popBox.png");
    box->setPosition(VisibleRect::center());
    addChild(box, 6, kTagSafetyTips);
    shell::swallowTouches(box);
    const float w = box->getContentSize().width;
    const float h = box->getContentSize().height;
    addPicture(box, "bank/visitorSafety.png", {w / 2, h - 16}, 0);
    auto* text = eng::Label::create(shell::loginText("vistorSetUp"), "", 8, {200, 35},
                                    eng::HAlign::Left, eng::VAlign::Top);
    text->setPosition(w / 2, h / 2 + 15);
    box->addChild(text);
    auto* menu =
        eng::Menu::create({button("common/close.png", "common/close-1.png", {w - 7, h - 20},
                                  [this, box] { SafetyTipsMdifyCloseBtn(box); }),
                           button("bank/Later.png", "bank/Later-1.png", {w / 2 - 60, h / 5.8f},
                                  [this, box] { SafetyTipsMdifyCloseBtn(box); }),
                           button("bank/Modify.png", "bank/Modify-1.png", {w / 2 + 60, h / 5.8f},
                                  [this, box] { onGotoModifyPasswordBtn(box); })});
    menu->setPosition(0, 0);
    box->addChild(menu, 6);
}

void AwardInformation::SafetyTipsMdifyCloseBtn(eng::Node* reminder) {
    reminder->removeFromParent();
}

void AwardInformation::onGotoModifyPasswordBtn(eng::Node* reminder) {
    if (auto* dialog = AgainSetNewBankPassword::create()) {
        // The dialog took the lobby callbacks; take them back once it is gone,
        // unless the details are leaving too or it left a bank in its place
        // (which holds them until it closes).
        dialog->onClosed = [this] {
            if (isRunning() && getChildByTag(kTagBank) == nullptr) {
                takeCallbacks();
            }
        };
        addChild(dialog, 6, kTagNewBankPassword);
    }
    reminder->removeFromParent();
}

void AwardInformation::onBankClosed(long long carriedGold) {
    eng::Node* shop = getParent();
    auto* bar = shop != nullptr
                    ? dynamic_cast<BottomFunction*>(shop->getChildByTag(GetAward::kTagBottom))
                    : nullptr;
    if (bar != nullptr && carriedGold >= 0) {
        bar->setScoreCreate(carriedGold);
    }
    takeCallbacks();
}

void AwardInformation::showPasswordBox() {
    if (getChildByTag(kTagPasswordBox) != nullptr) {
        return;
    }
    auto* layer = eng::Layer::create();
    addChild(layer, 2, kTagPasswordBox);
    shell::swallowTouches(layer);
    auto* frame = addPicture(layer, "common/popBox.png", VisibleRect::center(), 2);
    frame->setTag(kTagPasswordFrame);
    const float w = frame->getContentSize().width;
    const float h = frame->getContentSize().height;
    addPicture(frame, "bank/bankPasswordTitle.png", {w / 2, 11 * h / 12 + 3}, 0);
    auto* field = addPicture(frame, "loginPage/editSprite.png", {w / 2, h / 2}, 0);
    auto* caption = eng::Label::create(infoText("editBoxBankPassword"), "", 10);
    caption->setAnchorPoint({0.5f, 0.5f});
    caption->setPosition(field->getContentSize().width / 6, field->getContentSize().height / 2 + 1);
    field->addChild(caption);

    passwordBox = eng::EditBox::create({125, 25}, nullptr);
    passwordBox->setPosition(7 * w / 12 + 8, h / 2 + 2);
    passwordBox->setAnchorPoint({0.5f, 0.5f});
    passwordBox->setFont("Arial", 9);
    passwordBox->setFontColor(eng::Color3B{255, 255, 255});
    passwordBox->setPlaceHolder(infoText("editBoxBankPasswordPrompt"));
    passwordBox->setPlaceholderFontColor(eng::Color3B{78, 98, 124});
    passwordBox->setMaxLength(16);
    passwordBox->setInputFlag(eng::EditBox::InputFlag::Password);
    passwordBox->setReturnType(eng::EditBox::ReturnType::Done);
    frame->addChild(passwordBox, 2);

    auto* menu = eng::Menu::create({button("common/sureItem.png", "common/sureItem-1.png",
                                           {w / 4, h / 5}, [this] { confirmMenuCallBack(); }),
                                    button("common/cancelItem.png", "common/cancelItem-1.png",
                                           {3 * w / 4, h / 5}, [this] { cancelMenuCallBack(); })});
    menu->setPosition(0, 0);
    frame->addChild(menu, 2);
}

void AwardInformation::cancelMenuCallBack() {
    removeChildByTag(kTagPasswordBox);
    passwordBox = nullptr;
}

void AwardInformation::beginRequest() {
    takeCallbacks();
    createProtectLayer();
}

void AwardInformation::requestNotStarted() {
    removeChildByTag(kTagProtect);
    createpromptLayer(shell::stringsText("Disconect"));
}

void AwardInformation::confirmMenuCallBack() {
    const std::string typed = passwordBox != nullptr ? passwordBox->getText() : std::string();
    if (typed.empty()) {
        createpromptLayer(rewards::rewardText("bankPasswordPrompt-3"));
        return;
    }
    beginRequest();
    CMD_GP_QueryInsureInfo req;
    auto* lobby = LobbyEngine::getInstance();
    req.userId = lobby->getUserId();
    req.bankPassword = passwordDigest(typed);
    if (!lobby->queryUserInsureInfo(req, LobbyAddress::host(), LobbyAddress::port())) {
        requestNotStarted();
    }
}

void AwardInformation::onUserSaveServiceCallback(const CMD_GP_UserServiceRsp& answer) {
    removeChildByTag(kTagProtect);
    removeChildByTag(kTagConfirm);
    switch (answer.kind) {
        case USER_SERVICE_INSURE_FAILURE:
        case USER_SERVICE_EXCHANGE_SHOP:
            createpromptLayer(answer.message(50));
            break;
        case USER_SERVICE_INSURE_INFO:
            removeChildByTag(kTagPasswordBox);
            passwordBox = nullptr;
            createAwardInforPromptLayer();
            break;
        default:
            break;
    }
}

void AwardInformation::createAwardInforPromptLayer() {
    auto* layer = eng::Layer::create();
    addChild(layer, 3, kTagConfirm);
    shell::swallowTouches(layer);
    auto* picture = addPicture(layer, "loginPage/dialogBox.png", VisibleRect::center(), 3);
    const float w = picture->getContentSize().width;
    const float h = picture->getContentSize().height;
    const int n = eng::SettingsStore::instance().getInt("awardNumber");
    char key[32];
    std::snprintf(key, sizeof key, "labelAward_%d", 2 * n - 1);
    const std::string text = rewards::rewardText("sureBuyAward") + rewards::rewardText(key) +
                             rewards::rewardText("sureBuyAward_1");
    auto* label =
        eng::Label::create(text, "", 10, {160, 40}, eng::HAlign::Center, eng::VAlign::Top);
    label->setColor({255, 255, 255});
    label->setPosition(w / 2, 2 * h / 3 - 20);
    picture->addChild(label);
    auto* menu =
        eng::Menu::create({button("common/sureItem.png", "common/sureItem-1.png",
                                  {w / 4, h / 3 - 10}, [this] { getAwardInforSure(); }),
                           button("common/cancelItem.png", "common/cancelItem-1.png",
                                  {3 * w / 4, h / 3 - 10}, [this] { getAwardInforCancel(); })});
    menu->setPosition(0, 0);
    picture->addChild(menu, 1);
}

void AwardInformation::getAwardInforSure() {
    beginRequest();
    CMD_GP_ExchangeShop req;
    auto* lobby = LobbyEngine::getInstance();
    req.awardId = static_cast<uint16_t>(eng::SettingsStore::instance().getInt("awardNumber"));
    req.userId = lobby->getUserId();
    lobby->getPasswordUniCode(req.password.data);
    if (!lobby->exchangeShop(req, LobbyAddress::host(), LobbyAddress::port())) {
        requestNotStarted();
    }
}

void AwardInformation::getAwardInforCancel() {
    removeChildByTag(kTagConfirm);
}

void AwardInformation::createProtectLayer() {
    if (!waiting()) {
        addChild(rewards::protectLayer(), 8, kTagProtect);
    }
}

void AwardInformation::createpromptLayer(const std::string& text) {
    if (text.empty() || getChildByTag(kTagPrompt) != nullptr) {
        return;
    }
    addChild(rewards::promptLayer(text, {138, 60}, 30, [this] { closePromptLayer(); }), 3,
             kTagPrompt);
}

void AwardInformation::closePromptLayer() {
    removeChildByTag(kTagPrompt);
}

void AwardInformation::connectFail() {
    removeChildByTag(kTagProtect);
    createpromptLayer(shell::stringsText("Disconect"));
}

void AwardInformation::onDisconnectedCallback(ENUM_DISC_REASON reason) {
    // A server that closes while a request is out has ended it as surely as
    // a lost link: the protect layer would otherwise stay for good.
    if (reason == DISC_REASON_SERVER_CLOSED && !waiting()) {
        return;
    }
    connectFail();
}

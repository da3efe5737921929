#include "Rewards/ReliefPayment.h"

#include "LobbyAddress.h"
#include "LobbyEngine.h"
#include "LobbyLayout.h"
#include "Rewards/RewardKit.h"
#include "ShellText.h"
#include "VisibleRect.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

namespace {
using lobby::addPicture;
using lobby::button;
}  // namespace

ReliefPayment* ReliefPayment::create() {
    return eng::createObject<ReliefPayment>();
}

ReliefPayment::ReliefPayment() {
    callbacks_.take([this](CMD_GP_UserServiceRsp r) { onUserServiceCallback(r); },
                    [this](ENUM_DISC_REASON r) { onDisconnectedCallback(r); });
}

ReliefPayment::~ReliefPayment() = default;

void ReliefPayment::onExit() {
    unschedule(kTimeoutKey);
    callbacks_.release();
    eng::Layer::onExit();
}

eng::Label* ReliefPayment::messageLabel() const {
    return dynamic_cast<eng::Label*>(getChildByTag(kTagMessage));
}

void ReliefPayment::onEnter() {
    eng::Layer::onEnter();
    if (built_) {
        return;
    }
    built_ = true;
    shell::setAllInput(false);
    addChild(rewards::protectLayer(), 3, kTagProtect);

    auto* box = addPicture(this, "common/popBox.png", VisibleRect::center(), 0);
    const float w = box->getContentSize().width;
    const float h = box->getContentSize().height;
    addPicture(box, "ReliefPayment/ReliefPaymentTitle.png", {w / 2, 11 * h / 12 + 2}, 0);
    auto* menu = eng::Menu::create({button("common/sureItem.png", "common/sureItem-1.png",
                                           {w / 2, h / 5}, [this] { confirmMenuCallBack(); }),
                                    button("common/close.png", "common/close-1.png",
                                           {w - 8, h - 22}, [this] { closeMenuCallBack(); })});
    menu->setPosition(0, 0);
    box->addChild(menu);
    addPicture(box, "ReliefPayment/ReliefPaymentMoreMoney.png", {3 * w / 4, h / 3}, 0);
    shell::swallowTouches(this);

    auto* label = eng::Label::create("", "", 10, {142, 40}, eng::HAlign::Center, eng::VAlign::Top);
    label->setColor({255, 255, 255});
    label->setPosition(VisibleRect::center());
    addChild(label, 3, kTagMessage);

    CMD_GP_TakeGold req;
    auto* lobby = LobbyEngine::getInstance();
    req.userId = lobby->getUserId();
    lobby->getPasswordUniCode(req.password.data);
    lobby->getMachineID(req.machineId.data);
    if (!lobby->takeGold(req, LobbyAddress::host(), LobbyAddress::port())) {
        connectFail();
        return;
    }
    scheduleOnce([this](float) { delayUpdate(kTimeout); }, kTimeout, kTimeoutKey);
}

void ReliefPayment::endRequest() {
    unschedule(kTimeoutKey);
    removeChildByTag(kTagProtect);
    shell::setAllInput(true);
}

void ReliefPayment::onUserServiceCallback(const CMD_GP_UserServiceRsp& answer) {
    endRequest();
    if (answer.kind == USER_SERVICE_TAKE_GOLD) {
        messageLabel()->setString(answer.message(49));
    }
}

void ReliefPayment::connectFail() {
    endRequest();
    messageLabel()->setString(shell::stringsText("Disconect"));
}

void ReliefPayment::onDisconnectedCallback(ENUM_DISC_REASON reason) {
    // A close by the server is left to the time-out.
    if (reason == DISC_REASON_SERVER_CLOSED || !waiting()) {
        return;
    }
    connectFail();
}

void ReliefPayment::delayUpdate(float) {
    connectFail();
}

void ReliefPayment::confirmMenuCallBack() {
    removeFromParent();
}

void ReliefPayment::closeMenuCallBack() {
    removeFromParent();
}

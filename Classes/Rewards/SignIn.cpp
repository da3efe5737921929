/*
 * Shows seven day pictures on a box and marks them from the lobby server's answers. Entering the
 * layer builds the box once and sends the query; the claim button sends the second kind of
 * request. Both requests pass through started(), which arms the time-out or reports a failed
 * start, and an answer, a lost connection or the time-out leads to endRequest(). The protect layer
 * doubles as the flag that a request is under way, so there is no separate field for it.
 */
#include "Rewards/SignIn.h"

#include "LobbyAddress.h"
#include "LobbyEngine.h"
#include "LobbyLayout.h"
#include "Rewards/RewardKit.h"
#include "ShellText.h"
#include "VisibleRect.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

namespace {

using lobby::addPicture;
using lobby::button;

constexpr const char* kDayNames[7] = {"One", "Two", "Three", "Four", "Five", "Six", "Seven"};

}  // namespace

SignIn* SignIn::create() {
    return eng::createObject<SignIn>();
}

SignIn::SignIn() {
    // Both callbacks capture this, so onExit releases them before the layer can go away.
    callbacks_.take([this](CMD_GP_UserServiceRsp r) { askForServerCallBack(r); },
                    [this](ENUM_DISC_REASON r) { onDisconnectedCallback(r); });
}

SignIn::~SignIn() = default;

void SignIn::onExit() {
    unschedule(kTimeoutKey);
    callbacks_.release();
    eng::Layer::onExit();
}

// Days 1 to 4 form the upper row and 5 to 7 the lower, both on a grid of fifths. On a box 400 wide
// day 4 stands at x 320 and day 6 at (6 - 4) * 400 / 5 = 160.
eng::Vec2 SignIn::daySlot(int day) const {
    const eng::Node* box = getChildByTag(kTagBox);
    const eng::Size s = box != nullptr ? box->getContentSize() : eng::Size{};
    const float w = s.width;
    const float h = s.height;
    if (day <= 4) {
        return {static_cast<float>(day) * w / 5, 11 * h / 16};
    }
    return {static_cast<float>(day - 4) * w / 5, 13 * h / 32};
}

void SignIn::onEnter() {
    eng::Layer::onEnter();
    // A node can enter more than once; the box is built and the first query sent only the first
    // time.
    if (built_) {
        return;
    }
    built_ = true;
    shell::setAllInput(false);
    createProtectLayer();

    auto* box = addPicture(this, "common/popBox.png", VisibleRect::center(), 1);
    // The tag has to be set before the loop below, because daySlot finds the box by it.
    box->setTag(kTagBox);
    const float w = box->getContentSize().width;
    const float h = box->getContentSize().height;
    addPicture(box, "SignIn/signinPicture.png", {w / 2, 11 * h / 12 + 3}, 0);
    for (int day = 1; day <= 7; ++day) {
        const std::string name = kDayNames[day - 1];
        addPicture(box, ("SignIn/lightDay" + name + ".png").c_str(), daySlot(day), 0);
        // Day 7 gets no dark picture: a dark picture marks a day already past, and no day of the
        // series follows the seventh. The array therefore holds six.
        if (day <= 6) {
            auto* dark =
                addPicture(box, ("SignIn/darkDay" + name + ".png").c_str(), daySlot(day), 1);
            dark->setVisible(false);
            darkDaySprites[static_cast<size_t>(day - 1)] = dark;
        }
    }
    addPicture(box, "SignIn/redMedal.png", {4 * w / 5, 11 * h / 32}, 0);
    auto* claim = button("SignIn/getSignInAward.png", "SignIn/getSignInAward-1.png", {w / 2, h / 6},
                         [this] { getSignInAwardMenuCallback(); });
    claim->setTag(kTagClaim);
    auto* close = button("common/close.png", "common/close-1.png", {w - 8, h - 22},
                         [this] { closeMenuCallBack(); });
    auto* menu = eng::Menu::create({claim, close});
    menu->setPosition(0, 0);
    box->addChild(menu, 0, kTagMenu);

    shell::swallowTouches(this);
    askForServer();
}

bool SignIn::waiting() const {
    return getChildByTag(kTagProtect) != nullptr;
}

void SignIn::createProtectLayer() {
    if (!waiting()) {
        addChild(rewards::protectLayer(), 8, kTagProtect);
    }
}

void SignIn::endRequest() {
    unschedule(kTimeoutKey);
    removeChildByTag(kTagProtect);
    shell::setAllInput(true);
}

// Takes the result of handing a request to the lobby client. On false no answer is awaited, so the
// wait ends at once and a prompt appears.
void SignIn::started(bool ok) {
    if (!ok) {
        endRequest();
        createpromptLayer(shell::stringsText("12"));
        return;
    }
    // A fresh 35 s for this request; an earlier one's is gone.
    unschedule(kTimeoutKey);
    // The key is what lets endRequest and onExit cancel this timer.
    scheduleOnce([this](float) { delayUpdate(kTimeout); }, kTimeout, kTimeoutKey);
}

void SignIn::askForServer() {
    CMD_GP_QueryCheckIn req;
    auto* lobby = LobbyEngine::getInstance();
    req.userId = lobby->getUserId();
    lobby->getPasswordUniCode(req.password.data);
    started(lobby->queryCheckIn(req, LobbyAddress::host(), LobbyAddress::port()));
}

void SignIn::getSignInAwardMenuCallback() {
    shell::setAllInput(false);
    createProtectLayer();
    CMD_GP_WriteCheckIn req;
    auto* lobby = LobbyEngine::getInstance();
    req.userId = lobby->getUserId();
    lobby->getPasswordUniCode(req.password.data);
    started(lobby->writeCheckIn(req, LobbyAddress::host(), LobbyAddress::port()));
}

void SignIn::askForServerCallBack(const CMD_GP_UserServiceRsp& answer) {
    endRequest();
    const wire::Reader in = answer.reader();
    if (answer.kind == USER_SERVICE_CHECK_IN_INFO) {
        // The day is read from offset 1, behind the flag byte at offset 0. It is kept because the
        // later claim result is drawn on this day; that branch reads no day from its own answer.
        signInDay = in.u16(1);
        if (in.u8(0) != 0) {
            nowGetAwardByDay(signInDay);
        }
        showLightDayPictureByDay(signInDay);
    } else if (answer.kind == USER_SERVICE_CHECK_IN_RESULT) {
        // A result code of 0 marks the day as claimed; any other value shows the message carried
        // by the answer.
        if (in.i32(2) == 0) {
            nowGetAwardByDay(signInDay);
        } else {
            createpromptLayer(answer.message(49));
        }
    }
}

void SignIn::nowGetAwardByDay(int day) {
    if (day < 1 || day > 7) {
        return;
    }
    addPicture(getChildByTag(kTagBox), "SignIn/nowGetAward.png", daySlot(day), 2);
}

void SignIn::showLightDayPictureByDay(int day) {
    // Day 1 has no earlier days to mark. For day 4 the loop covers days 1 to 3, and for day 7 it
    // ends at index 5, the last dark picture.
    if (day < 2 || day > 7) {
        return;
    }
    for (int past = 1; past < day; ++past) {
        darkDaySprites[static_cast<size_t>(past - 1)]->setVisible(true);
        addPicture(getChildByTag(kTagBox), "SignIn/pastGetAward.png", daySlot(past), 2);
    }
}

void SignIn::createpromptLayer(const std::string& text) {
    // A prompt already on screen stays and the new text is dropped; an empty text makes no prompt.
    if (text.empty() || getChildByTag(kTagPrompt) != nullptr) {
        return;
    }
    addChild(rewards::promptLayer(text, {138, 40}, 20, [this] { closePromptLayer(); }), 3,
             kTagPrompt);
}

void SignIn::closePromptLayer() {
    removeChildByTag(kTagPrompt);
}

void SignIn::connectFail() {
    endRequest();
    createpromptLayer(shell::stringsText("Disconect"));
}

void SignIn::onDisconnectedCallback(ENUM_DISC_REASON reason) {
    // A close by the server is left to the time-out.
    if (reason == DISC_REASON_SERVER_CLOSED || !waiting()) {
        return;
    }
    connectFail();
}

void SignIn::delayUpdate(float) {
    connectFail();
}

void SignIn::closeMenuCallBack() {
    // Leaving the parent runs onExit, which cancels the time-out and releases the callbacks.
    removeFromParent();
}

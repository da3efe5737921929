/*
 * Builds the lobby's bottom strip once, on first entry, and answers its buttons. Some handlers
 * replace the whole scene, some add a dialog as a child of this layer, and others hand over to
 * android_. Children are found again by fixed tags, which serve both to update the gold text and
 * to keep the bank gate and the safety tips from opening twice. The bank button has two paths,
 * chosen by whether the default password is still in use.
 */
#include "BottomFunction.h"

#include <cstdio>
#include <functional>

#include "Bank/AgainSetNewBankPassword.h"
#include "Bank/BankPasswordClass.h"
#include "Bank/BankShared.h"
#include "Betting/MoneyText.h"
#include "LobbyEngine.h"
#include "LobbyLayout.h"
#include "Protocol/Encoding.h"
#include "Rewards/RechargeScene.h"
#include "Services/SetPersonInformation.h"
#include "Services/SpeakerMessage.h"
#include "Services/rankingList.h"
#include "ShellText.h"
#include "SingleClass.h"
#include "VisibleRect.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/SettingsStore.h"
#include "engine/Sprite.h"

namespace {

using lobby::addPicture;
using lobby::button;

// Returns the label so that the caller can tag it; the position is in the parent's coordinates.
eng::Label* addText(eng::Node* parent, const std::string& text, eng::Vec2 at, eng::Vec2 anchor,
                    eng::Color3B color = {255, 255, 255}) {
    auto* l = eng::Label::create(text, "", 8);
    l->setAnchorPoint(anchor);
    l->setPosition(at);
    l->setColor(color);
    parent->addChild(l, 2);
    return l;
}

}  // namespace

BottomFunction* BottomFunction::create() {
    return eng::createObject<BottomFunction>();
}

bool BottomFunction::init() {
    return eng::Layer::init();
}

// A node can enter the running scene more than once. built_ keeps a second entry from adding all
// the buttons, pictures and labels again.
void BottomFunction::onEnter() {
    eng::Layer::onEnter();
    if (built_) {
        return;
    }
    built_ = true;
    buildButtons();
    userInformationLeftDown();
}

// The first four buttons are placed from the right edge in steps of the bank picture's width plus
// 20; the last two have offsets of their own. With a width of 40 and the right edge at 480, the
// step is 60 and the buttons stand at x = 114, 174, 234, 294, 380 and 444.
void BottomFunction::buildButtons() {
    const eng::Vec2 left = VisibleRect::left();
    const eng::Vec2 right = VisibleRect::right();
    const eng::Vec2 bottom = VisibleRect::bottom();
    auto* bar = addPicture(this, "modePage/bottomBg.png", {left.x, bottom.y - 1}, 1, {0, 0});
    const float y = bar->getContentSize().height / 2 - 1.5f;
    // This sprite is only measured and never added to the layer.
    const float W = eng::Sprite::create("modePage/botBankNormal.png")->getContentSize().width;
    const float step = W + 20;
    auto* menu = eng::Menu::create(
        {button("modePage/botBankNormal.png", "modePage/botBankSelected.png",
                {right.x - 6 - 6 * step, y}, [this] { botBankButtonTo(); }),
         button("modePage/botRechargeNormal.png", "modePage/botRechargeSelected.png",
                {right.x - 6 - 5 * step, y}, [this] { rechargeButtonTo(); }),
         button("modePage/botRankNormal.png", "modePage/botRankSelected.png",
                {right.x - 6 - 4 * step, y}, [this] { rankButtonTo(); }),
         button("modePage/botActivityNormal.png", "modePage/botActivitySelected.png",
                {right.x - 6 - 3 * step, y}, [this] { activityButtonTo(); }),
         button("modePage/botMsgNormal.png", "modePage/botMsgSelected.png",
                {right.x - 40 - step, y}, [this] { msgButtonTo(); }),
         button("modePage/botHelpNormal.png", "modePage/botHelpSelected.png", {right.x - 36, y},
                [this] { helpButtonTo(); })});
    menu->setPosition(0, 0);
    // Tags follow the order of the list above. A button inserted after the second would take tag 3
    // and move ranking to 4, breaking whatever finds the buttons by tag.
    int tag = kTagBankButton;
    for (eng::Node* item : menu->getChildren()) {
        item->setTag(tag++);
    }
    addChild(menu, 2, kTagButtons);
}

void BottomFunction::userInformationLeftDown() {
    const uint16_t faceId = LobbyEngine::getInstance()->getFaceId();
    // 0xFFFF: no sign-in in this process; the stored face id stays as it is.
    if (faceId != 0xFFFF) {
        eng::SettingsStore::instance().setInt("FacedId", faceId);
    }

    const eng::Vec2 left = VisibleRect::left();
    const eng::Vec2 bottom = VisibleRect::bottom();
    auto* frame =
        addPicture(this, "mirovel/bankerPicT.png", {left.x + 3, bottom.y + 0.3f}, 1, {0, 0});
    const float fw = frame->getContentSize().width;
    const float fh = frame->getContentSize().height;
    const eng::Vec2 f = frame->getPosition();

    // The pressed state is a second sprite on the same texture, tinted red, so it follows whatever
    // head the player has without a picture of its own.
    eng::Sprite* head = user_.userHead();
    auto* pressed = eng::Sprite::createWithTexture(head->getTexture());
    pressed->setColor({255, 0, 0});
    auto* avatar =
        eng::MenuItemSprite::create(head, pressed, [this](eng::MenuItem*) { userButtonInit(); });
    // Worked out from the frame's position; with the menu at (0, 0) this is also the place in the
    // layer, so the head stays on its frame.
    avatar->setPosition(f.x + 14.5f, f.y + 16);
    auto* avatarMenu = eng::Menu::create({avatar});
    avatar->setTag(kTagAvatarItem);
    avatarMenu->setPosition(0, 0);
    addChild(avatarMenu, 2, kTagAvatarMenu);

    addPicture(this, "modePage/set.png", {f.x + 5, f.y + 6}, 3)->setScale(0.4f);
    addPicture(this, "modePage/IDImage.png", {left.x + 2 * fw + 19, fh - 8.9f}, 2, {0, 0});
    auto* goldMark = addPicture(this, "modePage/smallGold.png", {fw + 9, bottom.y + 10}, 2);
    // Starts to the right of the gold mark by adding the mark's width: with a frame 50 wide and a
    // mark 16 wide, x is 16 + 50 + 8 = 74.
    auto* goldBg = addPicture(this, "modePage/goldBg.png",
                              {goldMark->getContentSize().width + fw + 8, bottom.y + 6}, 2, {0, 0});
    // goldLabel() goes through this tag first and then looks for the label among the background's
    // children, so both tags are needed.
    goldBg->setTag(kTagGoldBg);

    // The name is cut to kNicknameWidth before the label is made.
    const std::string nick =
        user_.interceptString(user_.getShowVisitorOrUserNickName(), kNicknameWidth);
    addText(this, nick, {left.x + 1.5f * fw - 12, bottom.y + fh - 11}, {0, 0});
    addText(this, std::to_string(user_.getUserdefaultID()), {left.x + 94, bottom.y + fh - 11.5f},
            {0, 0}, {208, 164, 71});

    const eng::Size g = goldBg->getContentSize();
    // The text is a child of the background, so half the background's width and height centre it
    // there. The amount is read once here; later changes arrive through setScoreCreate.
    addText(goldBg, getPutMoneyStringByInt(LobbyEngine::getInstance()->getScore()),
            {g.width / 2, g.height / 2}, {0.5f, 0.5f}, {255, 223, 99})
        ->setTag(kTagGoldLabel);
}

std::string BottomFunction::getPutMoneyStringByInt(long long gold) {
    // The betting:: prefix keeps this from calling itself.
    return betting::getPutMoneyStringByInt(gold);
}

// Null until userInformationLeftDown has built the gold background and its label.
eng::Label* BottomFunction::goldLabel() const {
    eng::Node* bg = getChildByTag(kTagGoldBg);
    return bg != nullptr ? dynamic_cast<eng::Label*>(bg->getChildByTag(kTagGoldLabel)) : nullptr;
}

// Changes only the text shown and stores no amount. Before the strip is built it does nothing, and
// the label then starts from LobbyEngine's score.
void BottomFunction::setScoreCreate(long long gold) {
    if (eng::Label* label = goldLabel()) {
        label->setString(getPutMoneyStringByInt(gold));
    }
}

void BottomFunction::botBankButtonTo() {
    if (!bank::signsInWithDefaultPassword()) {
        // A bank password of the player's own: the gate asks for it.
        if (getChildByTag(kTagBankPassword) == nullptr) {
            // The tag test above keeps repeated taps from stacking gates; if create returns null,
            // no gate is added and the next tap tries again.
            if (auto* gate = BankPasswordClass::create()) {
                addChild(gate, BankPasswordClass::kZ, kTagBankPassword);
            }
        }
        return;
    }
    // The visitor still signs in with the default password: a bank password first.
    SingleClass::singleClass()->openBankAfterNewPassword = 1;
    SafetyTipsModifyPassword();
}

// Opens at most one box, found by its tag. The picture, buttons and text are children of the box
// and placed in its coordinates, so removing the box removes them all.
void BottomFunction::SafetyTipsModifyPassword() {
    if (getChildByTag(kTagSafetyTips) != nullptr) {
        return;
    }
    auto* box = eng::Sprite::create("common/popBox.png");
    box->setPosition(VisibleRect::center());
    addChild(box, 6, kTagSafetyTips);
    const float W = box->getContentSize().width;
    const float H = box->getContentSize().height;
    addPicture(box, "bank/visitorSafety.png", {W / 2, H - 16}, 0);

    // The handlers hold the box as a plain pointer. Their buttons hang under that same box, so
    // they leave the tree together with it. Close and later do the same thing.
    auto* close = button("common/close.png", "common/close-1.png", {W - 7, H - 20},
                         [this, box] { SafetyTipsMdifyCloseBtn(box); });
    // Later and modify stand 60 to either side of the middle: in a box 260 wide and 174 high they
    // are at (70, 30) and (190, 30).
    auto* later = button("bank/Later.png", "bank/Later-1.png", {W / 2 - 60, H / 5.8f},
                         [this, box] { SafetyTipsMdifyCloseBtn(box); });
    auto* modify = button("bank/Modify.png", "bank/Modify-1.png", {W / 2 + 60, H / 5.8f},
                          [this, box] { onGotoModifyPasswordBtn(box); });
    auto* menu = eng::Menu::create({close, later, modify});
    menu->setPosition(0, 0);
    box->addChild(menu, 6);

    // The text is centred in an area 150 wide and 35 high, so a longer text must still fit there.
    auto* label = eng::Label::create(shell::loginText("vistorSetUp"), "", 10, {150, 35},
                                     eng::HAlign::Center, eng::VAlign::Top);
    label->setPosition(W / 2, H / 2 + 15);
    box->addChild(label);

    shell::swallowTouches(box);
}

void BottomFunction::SafetyTipsMdifyCloseBtn(eng::Node* box) {
    // openBankAfterNewPassword stays 1 for the dialog that sets the password.
    box->removeFromParent();
}

// The dialog is added to this layer and not to the box, so it stays when the box is removed. The
// box closes even if no dialog could be created.
void BottomFunction::onGotoModifyPasswordBtn(eng::Node* box) {
    if (auto* dialog = AgainSetNewBankPassword::create()) {
        addChild(dialog, 6, kTagNewBankPassword);
    }
    box->removeFromParent();
}

// Replaces the running scene, and this strip goes with it, so nothing here should count on the
// strip after the call.
void BottomFunction::rechargeButtonTo() {
    eng::Director::getInstance()->replaceScene(RechargeScene::createScene());
}

// Opens inside the hall, without a change of scene, at z 10 and so above the bank gate's
// neighbours at z 6, the safety tips and the new-password dialog.
void BottomFunction::rankButtonTo() {
    if (auto* ranking = rankingList::create()) {
        addChild(ranking, 10, kTagRanking);
    }
}

// The network is tested at the moment of the tap; without one the player gets the prompt and
// nothing is opened.
void BottomFunction::activityButtonTo() {
    if (android_.hasNetwork()) {
        android_.openActivity();
    } else {
        NoNetworkConnection();
    }
}

// Changes scene without the network test that the activity, help and avatar buttons make; the
// recharge button does the same.
void BottomFunction::msgButtonTo() {
    eng::Director::getInstance()->replaceScene(SpeakerMessage::createScene());
}

void BottomFunction::helpButtonTo() {
    if (android_.hasNetwork()) {
        android_.gameHelp();
    } else {
        NoNetworkConnection();
    }
}

// Runs when the avatar is tapped. The scene is replaced only with a network; otherwise the hall
// stays and shows the prompt.
void BottomFunction::userButtonInit() {
    if (android_.hasNetwork()) {
        eng::Director::getInstance()->replaceScene(SetPersonInformation::createScene());
    } else {
        NoNetworkConnection();
    }
}

void BottomFunction::NoNetworkConnection() {
    // Untagged: the hall's back key goes past it.
    lobby::disconnectPrompt(this, 7, eng::kInvalidTag, -40,
                            [this](eng::Node* box) { removeNetWork(box); });
}

// The box comes in as an argument because the prompt has no tag by which it could be found.
void BottomFunction::removeNetWork(eng::Node* box) {
    box->removeFromParent();
}

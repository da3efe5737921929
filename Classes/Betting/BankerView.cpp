#include "Betting/BankerView.h"

#include "Game/ZarnikGameRoom.h"
#include "Mirovel/VillageList.h"
#include "UserClass.h"
#include "engine/Actions.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"

namespace betting {
namespace {

constexpr eng::Color3B kWinColor{114, 255, 0};
constexpr eng::Color3B kLossColor{255, 0, 0};

}  // namespace

BankerView::BankerView(eng::Node* scene, const SceneLayout& layout, UserClass& user,
                       BankerLook look)
    : scene_(scene), layout_(layout), user_(user), look_(std::move(look)) {}

BankerSnapshot BankerView::roomBanker() {
    ZarnikGameRoom* room = ZarnikGameRoom::getInstance();
    BankerSnapshot b;
    UINT16_STRING<32> nick;
    room->GetBankerNickName(nick);
    b.nick = BankerPanelModel::nickOf(nick);
    b.totalWin = room->GetBankerTotalWinScore();
    b.rounds = room->GetBankerTime();
    b.score = room->GetBankerScore();
    b.roundWin = room->GetBankerWinScore();
    b.sysBanker = room->GetSysBanker();
    b.chair = room->GetBankerChair();
    b.faceId = room->GetBankerFaceId();
    return b;
}

std::string BankerView::roomPlayerNick() {
    UINT16_STRING<32> nick;
    ZarnikGameRoom::getInstance()->GetPlayerNickName(nick);
    return BankerPanelModel::nickOf(nick);
}

void BankerView::show() {
    const BankerPanelState& s = model_.state();
    if (eng::Label* l = layout_.label("bankerNick")) {
        l->setString(user_.interceptString(s.nick, look_.nameWidth));
    }
    if (eng::Label* l = layout_.label("bankerWin")) {
        l->setString(s.winText);
        l->setColor(s.winNegative ? kLossColor : kWinColor);
    }
    if (eng::Label* l = layout_.label("bankerRounds")) {
        l->setString(s.roundsText);
    }
    if (eng::Label* l = layout_.label("bankerGold")) {
        l->setString(s.goldText);
    }
    if (eng::Node* apply = layout_.node("apply")) {
        apply->setVisible(s.applyShown);
    }
    if (eng::Node* down = layout_.node("down")) {
        down->setVisible(s.downShown);
    }
}

void BankerView::refresh() {
    model_.refresh(roomBanker());
    show();
}

void BankerView::initialFill(bool resultPhase) {
    model_.initialFill(roomBanker(), resultPhase);
    show();
    initFaceId();
}

void BankerView::initFaceId() {
    if (avatar_ != nullptr) {
        avatar_->removeFromParent();
    }
    avatar_ = eng::Sprite::create(
        UserClass::avatarPath(ZarnikGameRoom::getInstance()->GetBankerFaceId()));
    avatar_->setPosition(look_.avatarAt(layout_));
    scene_->addChild(avatar_, 4);
}

void BankerView::refreshFaceId() {
    if (avatar_ != nullptr) {
        avatar_->setTexture(
            UserClass::avatarPath(ZarnikGameRoom::getInstance()->GetBankerFaceId()));
    }
}

void BankerView::pauseButtons() {
    auto* apply = layout_.as<eng::MenuItem>("apply");
    auto* down = layout_.as<eng::MenuItem>("down");
    if (apply == nullptr || down == nullptr) {
        return;
    }
    apply->setEnabled(false);
    down->setEnabled(false);
    scene_->unschedule(kButtonTimer);
    scene_->scheduleOnce(
        [apply, down](float) {
            apply->setEnabled(true);
            down->setEnabled(true);
        },
        0.2f, kButtonTimer);
}

void BankerView::apply() {
    const bool sent = ZarnikGameRoom::getInstance()->applyBanker();
    if (!sent && look_.refusedFreesButtons) {
        scene_->unschedule(kButtonTimer);
        for (const char* key : {"apply", "down"}) {
            if (auto* item = layout_.as<eng::MenuItem>(key)) {
                item->setEnabled(true);
            }
        }
    }
    if (model_.applyPressed(sent)) {
        auto* prompt = eng::Sprite::create("loginPage/smallDialog1.png");
        prompt->setPosition(look_.promptAt());
        scene_->addChild(prompt, 8);
        prompt->runAction(
            eng::Sequence::create({eng::DelayTime::create(1), eng::CallFunc::create([this, prompt] {
                                       model_.promptClosed();
                                       prompt->removeFromParent();
                                   })}));
    }
    if (sent) {
        show();
        pauseButtons();
    }
}

void BankerView::stepDown() {
    ZarnikGameRoom::getInstance()->cancelBanker();
    pauseButtons();
}

void BankerView::toggleList() {
    eng::Node* menu = layout_.node(look_.listMenu);
    auto* toggle =
        menu ? dynamic_cast<eng::MenuItemToggle*>(menu->getChildByTag(look_.listToggleTag))
             : nullptr;
    if (toggle != nullptr && toggle->getSelectedIndex() == 1) {
        if (scene_->getChildByTag(look_.listTag) == nullptr) {
            scene_->addChild(VillageList::create(), 5, look_.listTag);
        }
    } else {
        scene_->removeChildByTag(look_.listTag);
    }
}

void BankerView::refreshList() {
    if (auto* list = dynamic_cast<VillageList*>(scene_->getChildByTag(look_.listTag))) {
        list->refreshTableview();
    }
}

void BankerView::applicantsChanged() {
    refreshList();
}

void BankerView::cancelSeen(const CMD_S_CancelBanker& cancel) {
    refreshList();
    model_.cancelSeen(BankerPanelModel::nickOf(cancel.nickName), roomPlayerNick());
    show();
}

void BankerView::changeSeen(const CMD_S_ChangeBanker& change) {
    const BankerNotice notice =
        model_.changeSeen(change, roomBanker(), roomPlayerNick(),
                          ZarnikGameRoom::getInstance()->isPlayerInBankerApplicantsList());
    show();
    showNotice(notice);
    if (avatar_ != nullptr) {
        avatar_->setTexture(UserClass::avatarPath(change.faceId));
    }
    refreshList();
}

void BankerView::showNotice(BankerNotice notice) {
    const char* picture = "common/noBanker.png";
    if (notice == BankerNotice::PlayerOnBanker) {
        picture = "common/playerOnBanker.png";
    } else if (notice == BankerNotice::ChangeBanker) {
        picture = "common/changeBanker.png";
    }
    // One notice at a time, each shown for its whole 2 s.
    clearNotice();
    scene_->unschedule(kNoticeTimer);
    auto* sprite = eng::Sprite::create(picture);
    sprite->setPosition(look_.noticeAt());
    scene_->addChild(sprite, look_.noticeZ, look_.noticeTag);
    scene_->scheduleOnce([this](float) { clearNotice(); }, 2, kNoticeTimer);
}

void BankerView::clearNotice() {
    scene_->removeChildByTag(look_.noticeTag);
}

}  // namespace betting

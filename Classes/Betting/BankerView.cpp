/*
 * Joins a betting scene's banker panel with its avatar, applicant list, refused prompt and
 * notices. Button presses go to the room; what the room reports later comes in through cancelSeen
 * and changeSeen, which update panel_ and the list. The nodes are children of scene_, and its
 * timers and the prompt's action call back into this object, so it has to stay alive while they
 * run.
 */
#include "Betting/BankerView.h"

#include "Game/ZarnikGameRoom.h"
#include "Mirovel/VillageList.h"
#include "UserClass.h"
#include "engine/Actions.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"

namespace betting {

// panel_ takes the width from look_, as the look argument has been moved from by then. look_ must
// therefore be declared before panel_, because members are initialised in declaration order.
BankerView::BankerView(eng::Node* scene, const SceneLayout& layout, BankerLook look)
    : scene_(scene), layout_(layout), look_(std::move(look)), panel_(layout, look_.nameWidth) {}

void BankerView::initialFill(bool resultPhase) {
    panel_.initialFill(resultPhase);
    initFaceId();
}

void BankerView::initFaceId() {
    // A repeated fill replaces the avatar instead of stacking a second one.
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

void BankerView::apply() {
    const bool sent = ZarnikGameRoom::getInstance()->applyBanker();
    // With this option a refusal ends a running pause at once, so the player can press again
    // without waiting for the timer.
    if (!sent && look_.refusedFreesButtons) {
        scene_->unschedule(kButtonTimer);
        for (const char* key : {"apply", "down"}) {
            if (auto* item = layout_.as<eng::MenuItem>(key)) {
                item->setEnabled(true);
            }
        }
    }
    // True only for a refusal while no prompt is up. After 1 s promptClosed lets the next refusal
    // show one again.
    if (panel_.applyPressed(sent)) {
        auto* prompt = eng::Sprite::create(look_.promptPicture);
        prompt->setPosition(look_.promptAt());
        scene_->addChild(prompt, 8);
        prompt->runAction(
            eng::Sequence::create({eng::DelayTime::create(1), eng::CallFunc::create([this, prompt] {
                                       panel_.promptClosed();
                                       prompt->removeFromParent();
                                   })}));
    }
    if (sent) {
        panel_.pauseButtons(scene_);
    }
}

// The buttons do not swap here: cancelSeen or changeSeen does that when the room reports the
// outcome.
void BankerView::stepDown() {
    ZarnikGameRoom::getInstance()->cancelBanker();
    panel_.pauseButtons(scene_);
}

void BankerView::toggleList() {
    eng::Node* menu = layout_.node(look_.listMenu);
    auto* toggle =
        menu ? dynamic_cast<eng::MenuItemToggle*>(menu->getChildByTag(look_.listToggleTag))
             : nullptr;
    // Index 1 is the open state. Another index, or a missing menu or toggle, closes the list.
    if (toggle != nullptr && toggle->getSelectedIndex() == 1) {
        if (scene_->getChildByTag(look_.listTag) == nullptr) {
            scene_->addChild(VillageList::create(), 5, look_.listTag);
        }
    } else {
        scene_->removeChildByTag(look_.listTag);
    }
}

void BankerView::refreshList() {
    // With the list closed the cast gives null and nothing happens.
    if (auto* list = dynamic_cast<VillageList*>(scene_->getChildByTag(look_.listTag))) {
        list->refreshTableview();
    }
}

void BankerView::applicantsChanged() {
    refreshList();
}

void BankerView::cancelSeen(const CMD_S_CancelBanker& cancel) {
    refreshList();
    panel_.cancelSeen(cancel);
}

void BankerView::changeSeen(const CMD_S_ChangeBanker& change) {
    showNotice(panel_.changeSeen(change));
    // Uses the face id of the record, where refreshFaceId asks the room.
    if (avatar_ != nullptr) {
        avatar_->setTexture(UserClass::avatarPath(change.faceId));
    }
    refreshList();
}

void BankerView::showNotice(BankerNotice notice) {
    // One notice at a time, each shown for its whole 2 s.
    clearNotice();
    // Without this, a notice shown 1.5 s after another would be removed by the first one's timer
    // after only 0.5 s.
    scene_->unschedule(kNoticeTimer);
    auto* sprite = eng::Sprite::create(BankerPanelView::noticePicture(notice));
    sprite->setPosition(look_.noticeAt());
    scene_->addChild(sprite, look_.noticeZ, look_.noticeTag);
    scene_->scheduleOnce([this](float) { clearNotice(); }, 2, kNoticeTimer);
}

void BankerView::clearNotice() {
    scene_->removeChildByTag(look_.noticeTag);
}

}  // namespace betting

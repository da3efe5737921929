/*
 * Carries the banker's data from the room into the model and the model's state onto the screen.
 * The event methods gather what the model needs, let it decide, then call show when something
 * visible changed. Rows and buttons are looked up again at each redraw through layout_, a plain
 * pointer, so the layout must outlive this object.
 */
#include "Betting/BankerPanelView.h"

#include "Betting/SceneLayout.h"
#include "Game/ZarnikGameRoom.h"
#include "engine/Label.h"
#include "engine/MenuItem.h"

namespace betting {
namespace {

constexpr eng::Color3B kWinColor{114, 255, 0};
constexpr eng::Color3B kLossColor{255, 0, 0};

}  // namespace

BankerSnapshot BankerPanelView::roomBanker() {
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

std::string BankerPanelView::playerNick() {
    UINT16_STRING<32> nick;
    ZarnikGameRoom::getInstance()->GetPlayerNickName(nick);
    return BankerPanelModel::nickOf(nick);
}

const char* BankerPanelView::noticePicture(BankerNotice notice) {
    switch (notice) {
        case BankerNotice::PlayerOnBanker:
            return "common/playerOnBanker.png";
        case BankerNotice::ChangeBanker:
            return "common/changeBanker.png";
        // None would land here too, though the model's changeSeen returns one of the other three.
        default:
            return "common/noBanker.png";
    }
}

// A row or button the layout lacks is skipped, so a scene may leave some out.
void BankerPanelView::show() {
    const BankerPanelState& s = model_.state();
    if (eng::Label* l = layout_->label("bankerNick")) {
        // Cut only for display: the model keeps the whole name, which its changeSeen compares with
        // the player's.
        l->setString(user_.interceptString(s.nick, nameWidth_));
    }
    if (eng::Label* l = layout_->label("bankerWin")) {
        l->setString(s.winText);
        l->setColor(s.winNegative ? kLossColor : kWinColor);
    }
    if (eng::Label* l = layout_->label("bankerRounds")) {
        l->setString(s.roundsText);
    }
    if (eng::Label* l = layout_->label("bankerGold")) {
        l->setString(s.goldText);
    }
    if (eng::Node* apply = layout_->node("apply")) {
        apply->setVisible(s.applyShown);
    }
    if (eng::Node* down = layout_->node("down")) {
        down->setVisible(s.downShown);
    }
}

void BankerPanelView::refresh() {
    model_.refresh(roomBanker());
    show();
}

void BankerPanelView::initialFill(bool resultPhase) {
    model_.initialFill(roomBanker(), resultPhase);
    show();
}

bool BankerPanelView::applyPressed(bool sent) {
    const bool prompt = model_.applyPressed(sent);
    // A refusal changes at most promptShown, which show does not draw, so there is nothing to
    // redraw.
    if (sent) {
        show();
    }
    return prompt;
}

void BankerPanelView::cancelSeen(const CMD_S_CancelBanker& cancel) {
    // Both names pass through nickOf, so they are compared in the same UTF-8 form.
    model_.cancelSeen(BankerPanelModel::nickOf(cancel.nickName), playerNick());
    show();
}

BankerNotice BankerPanelView::changeSeen(const CMD_S_ChangeBanker& change) {
    const BankerNotice notice =
        model_.changeSeen(change, roomBanker(), playerNick(),
                          ZarnikGameRoom::getInstance()->isPlayerInBankerApplicantsList());
    show();
    return notice;
}

void BankerPanelView::pauseButtons(eng::Node* scene) {
    auto* apply = layout_->as<eng::MenuItem>("apply");
    auto* down = layout_->as<eng::MenuItem>("down");
    // Both or neither: with one button missing, the other is left as it is.
    if (apply == nullptr || down == nullptr) {
        return;
    }
    apply->setEnabled(false);
    down->setEnabled(false);
    // Drops a pending timer of an earlier press, so the 0.2 s count from the latest one.
    scene->unschedule("bankerButton");
    // The closure holds plain pointers, so both items must still exist when the timer fires.
    scene->scheduleOnce(
        [apply, down](float) {
            apply->setEnabled(true);
            down->setEnabled(true);
        },
        0.2f, "bankerButton");
}

}  // namespace betting

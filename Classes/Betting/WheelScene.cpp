/*
 * Runs the shared part of a wheel game's round by polling the countdown once per frame. The free
 * phase arms lightStartPending_ and puts the lights out; the first result frame that finds it
 * armed clears it and calls startLight. The scene's startLight can then hand a plan to runLight,
 * after which stepLight reschedules itself until the last step. Betting messages go straight on to
 * the chip board, banker messages to the banker view.
 */
#include "Betting/WheelScene.h"

#include "Betting/MoneyText.h"
#include "Game/ZarnikGameRoom.h"
#include "Mirovel/Recorded.h"
#include "engine/Audio.h"
#include "engine/Label.h"
#include "engine/Sprite.h"

namespace betting {
namespace {

// Gold is for a round result of zero or more on the board; the total win in the player's panel
// uses kWinColor instead.
constexpr eng::Color3B kGoldColor{255, 223, 99};
constexpr eng::Color3B kWinColor{114, 255, 0};
constexpr eng::Color3B kLossColor{255, 0, 0};

}  // namespace

// Members are initialised in the order the header declares them, so layout_ exists before banker_
// receives it. lightTimer_ copies only the pointer, so the name it points to must outlive the
// scene.
WheelScene::WheelScene(BettingSceneConfig config, WheelSceneLook look)
    : BettingScene(std::move(config)),
      ring_(look.ring),
      lightTimer_(look.lightTimer),
      panelTags_(look.panel),
      chips_(this, std::move(look.chips), std::move(look.chipLook)),
      light_(look.ring),
      banker_(this, layout_, std::move(look.banker)) {
    bindChips(chips_, this, panelTags_);
}

// Cancelling leaves a scheduled step in place. When that step fires, the stopped light returns lit
// -1 and stepLight removes the timer without showing anything.
void WheelScene::resetRound() {
    chips_.reset();
    light_.cancel();
    banker_.forgetAvatar();
}

void WheelScene::buildPlayerPanel() {
    // The betting:: prefix is needed: without it the name would find this method, not the free
    // function.
    betting::buildPlayerPanel(this, user_, panelTags_);
}

void WheelScene::setNickName() {
    if (auto* nick = dynamic_cast<eng::Label*>(getChildByTag(panelTags_.nick))) {
        nick->setString(user_.interceptString(user_.getShowVisitorOrUserNickName(), kNameWidth));
    }
}

void WheelScene::startGame() {
    initBankerInformation();
    setNickName();
    chips_.setCoinMenu();
    chips_.setCoinBlack();
    chips_.initCoin();
}

eng::Node* WheelScene::createRecordPanel() {
    return Recorded::create();
}

// ---- banker panel

void WheelScene::initBankerInformation() {
    // A missing countdown counts as not being in the result phase.
    banker_.initialFill(countdown() && countdown()->getState() == Countdown::kPhaseResult);
}
void WheelScene::refreshBankerInformation() {
    banker_.refresh();
}
void WheelScene::initBankerFaceId() {
    banker_.initFaceId();
}
void WheelScene::refreshBankerFaceId() {
    banker_.refreshFaceId();
}
void WheelScene::cleanChangeBanker() {
    banker_.clearNotice();
}
void WheelScene::onApplyBankerCallback(const CMD_S_ApplyBanker&) {
    // Only the fact that the list changed is passed on, not the message's contents.
    banker_.applicantsChanged();
}
void WheelScene::bankerDownCallback(const CMD_S_CancelBanker& cancel) {
    banker_.cancelSeen(cancel);
}
void WheelScene::onChangeBankerCallback(const CMD_S_ChangeBanker& change) {
    banker_.changeSeen(change);
}

// ---- the round

void WheelScene::onPlaceJettonCallback(const CMD_S_PlaceJetton& echo) {
    chips_.onPlaceJettonCallback(echo);
}
void WheelScene::onPlaceJettonFailCallback(const CMD_S_PlaceJettonFail& fail) {
    chips_.onPlaceJettonFailCallback(fail);
}
void WheelScene::onPlayerScoreCallback(const CMD_GR_MobileUserScore& score) {
    chips_.onPlayerScoreCallback(score);
}

// Needs a countdown, which it uses without a test, unlike update and initBankerInformation.
void WheelScene::onEnterGame() {
    chips_.initCoin();
    const int state = countdown()->getState();
    if (state == Countdown::kPhaseFree || state == Countdown::kPhaseBetting) {
        refreshBankerInformation();
        refreshBankerFaceId();
    }
    if (countdown()->getLeaveState() == Countdown::kPhaseResult &&
        (state == Countdown::kPhaseBetting || state == Countdown::kPhaseResult)) {
        // update arms this flag only in a free-phase frame, and a player who left during a result
        // may come back without one. Back in the result phase, the next update starts the light;
        // back in betting, the flag waits for the next result.
        lightStartPending_ = true;
    }
}

void WheelScene::update(float) {
    const int state = countdown() ? countdown()->getState() : 0;
    if (state == Countdown::kPhaseBetting && getChildByTag(config().recordTag) != nullptr) {
        // Remembers that the record panel was present during betting, so that the free phase calls
        // its click handler once and not on every frame.
        recordPanelOpened_ = true;
    }
    chips_.frame();
    if (state == Countdown::kPhaseFree) {
        auto* record = dynamic_cast<Recorded*>(getChildByTag(config().recordTag));
        if (record != nullptr && recordPanelOpened_) {
            recordPanelOpened_ = false;
            record->onShowRecordsClick();
        }
        lightStartPending_ = true;
        // Called on every frame of the free phase, so an implementation must bear being repeated.
        lightsOut();
    } else if (state == Countdown::kPhaseResult && lightStartPending_) {
        // Cleared before the call, so the remaining frames of the same result phase do not start
        // the light again.
        lightStartPending_ = false;
        startLight();
    }
}

void WheelScene::showRoundBoard(eng::Vec2 at, int z, int tag, BoardLines lines) {
    ZarnikGameRoom* room = ZarnikGameRoom::getInstance();
    const int64_t total = room->GetPlayerTotalWinScore();
    if (auto* l = dynamic_cast<eng::Label*>(getChildByTag(panelTags_.totalWin))) {
        l->setString(getPutMoneyStringByInt(total));
        l->setColor(total < 0 ? kLossColor : kWinColor);
    }
    refreshBankerInformation();
    // A board left under the same tag is removed first, so a repeated call replaces it and does
    // not stack a second one.
    removeChildByTag(tag);
    auto* board = eng::Sprite::create("mirovel/extcow_result.png");
    board->setPosition(at);
    addChild(board, z, tag);
    const eng::Size b = board->getContentSize();
    const int64_t own = room->GetPlayerWinScore();
    chips_.ownRoundWin = own;
    const int64_t banker = room->GetBankerWinScore();
    // Each height is a part of the board's height plus an offset: on a board 100 high, a part of
    // 0.6 and an offset of -4 put the line at y = 56.
    const struct {
        int64_t value;
        float y;
    } shown[2] = {{own, b.height * lines.ownPart + lines.ownOffset},
                  {banker, b.height * lines.bankerPart + lines.bankerOffset}};
    for (const auto& line : shown) {
        auto* l = eng::Label::create(getStringByInt(line.value), "", 8);
        l->setColor(line.value < 0 ? kLossColor : kGoldColor);
        l->setPosition(b.width / 2, line.y);
        board->addChild(l);
    }
    // A round result of exactly 0 plays neither sound.
    if (own > 0) {
        eng::Audio::instance().playEffect("Sound/END_WIN.wav");
    } else if (own < 0) {
        eng::Audio::instance().playEffect("Sound/END_LOST.wav");
    }
}

// Dropping the timer first lets a new run replace one still in progress. A plan that is not a run
// leaves the light stopped, so its first step ends at once.
void WheelScene::runLight(const LightPlan& plan) {
    if (plan.startSound) {
        eng::Audio::instance().playEffect("Sound/GAME_START.wav");
    }
    light_.start(plan);
    unschedule(lightTimer_);
    schedule([this](float) { stepLight(); }, 0, lightTimer_);
}

void WheelScene::stopLight() {
    light_.cancel();
    unschedule(lightTimer_);
}

// The timer is removed and set again at each step because the wait changes from step to step.
void WheelScene::stepLight() {
    const LightStep s = light_.step();
    unschedule(lightTimer_);
    if (s.lit < 0) {
        return;
    }
    // The next step is scheduled before showLightStep is called, so a stopLight made from there
    // removes it as well.
    if (!s.last) {
        schedule([this](float) { stepLight(); }, s.interval, lightTimer_);
    }
    eng::Audio::instance().playEffect("Sound/IDC_SND.WAV");
    showLightStep(s);
}

}  // namespace betting

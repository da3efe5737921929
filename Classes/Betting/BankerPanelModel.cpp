/*
 * Keeps the banker panel's texts and button flags in step with the room and with what the player
 * does. refresh and initialFill copy a snapshot in, while the other methods change the state for
 * one event. Nothing here draws, so the caller shows state() afterwards.
 */
#include "Betting/BankerPanelModel.h"

#include "Betting/MoneyText.h"
#include "Protocol/Encoding.h"
#include "Protocol/GameRoomRecords.h"

namespace betting {

// The sign is kept apart for the view's colour; zero counts as not negative.
void BankerPanelModel::setWin(int64_t win) {
    state_.winNegative = win < 0;
    state_.winText = getStringByInt(win, units_);
}

void BankerPanelModel::setGold(int64_t gold, bool sysBanker) {
    state_.goldText = sysBanker ? getStringByInt(gold, units_) : "0";
}

void BankerPanelModel::refresh(const BankerSnapshot& b) {
    state_.nick = b.nick;
    setWin(b.totalWin);
    state_.roundsText = std::to_string(b.rounds);
    setGold(b.score, b.sysBanker);
    state_.faceId = b.faceId;
}

void BankerPanelModel::initialFill(const BankerSnapshot& b, bool resultPhase) {
    if (!resultPhase) {
        refresh(b);
        return;
    }
    state_.nick = b.nick;
    // A room that reports no rounds yet shows 0, not a wrapped 65535.
    state_.roundsText = std::to_string(b.rounds > 0 ? b.rounds - 1 : 0);
    // Takes the round back out: a total of 500 with a round win of 200 shows 300, and with -200 it
    // shows 700. INT64_MIN has no positive counterpart, so INT64_MAX stands in for its negation.
    setWin(saturatingAdd(b.totalWin, b.roundWin == INT64_MIN ? INT64_MAX : -b.roundWin));
    setGold(saturatingAdd(b.score, b.roundWin == INT64_MIN ? INT64_MAX : -b.roundWin), b.sysBanker);
    state_.faceId = b.faceId;
}

bool BankerPanelModel::applyPressed(bool sent) {
    if (sent) {
        state_.applyShown = false;
        state_.downShown = true;
        return false;
    }
    // The flag stays up until promptClosed, so refusals in between ask for no second prompt.
    if (state_.promptShown) {
        return false;
    }
    state_.promptShown = true;
    return true;
}

void BankerPanelModel::cancelSeen(const std::string& nick, const std::string& playerNick) {
    if (nick == playerNick) {
        state_.downShown = false;
        state_.applyShown = true;
    }
}

BankerNotice BankerPanelModel::changeSeen(const CMD_S_ChangeBanker& change,
                                          const BankerSnapshot& now, const std::string& playerNick,
                                          bool playerQueued) {
    // Nobody holds the bank: no gold, whatever the record says.
    setGold(now.chair == INVALID_CHAIR ? 0 : change.bankerScore, now.sysBanker);
    state_.nick = nickOf(change.nickName);
    BankerNotice notice;
    // The player's own name comes first, even when sysBanker is set. Otherwise a queued player
    // keeps the step-down button and others get the apply button.
    if (state_.nick == playerNick) {
        state_.downShown = true;
        state_.applyShown = false;
        notice = BankerNotice::PlayerOnBanker;
    } else {
        notice = now.sysBanker ? BankerNotice::ChangeBanker : BankerNotice::NoBanker;
        state_.downShown = playerQueued;
        state_.applyShown = !playerQueued;
    }
    state_.roundsText = "0";
    state_.winNegative = false;
    state_.winText = "0";
    state_.faceId = change.faceId;
    return notice;
}

std::string BankerPanelModel::nickOf(const UINT16_STRING<32>& nick) {
    // 32 UTF-16 units need at most 96 bytes of UTF-8, so the text and its terminator fit.
    char text[256] = {};
    UTF16toUTF8(nick.data, static_cast<int>(nick.kUnits), text, sizeof text);
    return text;
}

}  // namespace betting

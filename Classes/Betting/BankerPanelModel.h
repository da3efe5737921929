#pragma once
// What a banker panel shows, without an engine: the banker's name, win,
// rounds and gold as texts, which of the apply and step-down buttons shows,
// the apply-refused prompt and the notice of a banker change. Each scene's
// view draws this state with its own pictures and positions; the avatar of
// `faceId` comes from UserClass::avatarPath, which shows the default avatar
// for ids without a picture (240 and above).
#include <cstdint>
#include <string>
#include <utility>

#include "Betting/MoneyText.h"
#include "Protocol/BettingRecords.h"
#include "Protocol/Struct.h"

namespace betting {

// The room's banker as the clients keep it.
struct BankerSnapshot {
    std::string nick;  // UTF-8
    int64_t totalWin = 0;
    uint16_t rounds = 0;
    int64_t score = 0;
    int64_t roundWin = 0;  // the banker's win of the last round
    bool sysBanker = false;
    uint16_t chair = 0;
    uint16_t faceId = 0;
};

enum class BankerNotice { None, PlayerOnBanker, ChangeBanker, NoBanker };

struct BankerPanelState {
    std::string nick;  // uncut: the view fits it to its width
    std::string winText = "0";
    bool winNegative = false;
    std::string roundsText = "0";
    std::string goldText = "0";
    uint16_t faceId = 0;
    bool applyShown = true;
    bool downShown = false;
    bool promptShown = false;  // the apply-refused prompt
};

class BankerPanelModel {
public:
    explicit BankerPanelModel(MoneyUnits units = stringFileUnits()) : units_(std::move(units)) {}

    // The panel from the room's banker.
    void refresh(const BankerSnapshot& b);
    // The first fill: in the result phase the room already holds this
    // round, so the panel shows the values from before it.
    void initialFill(const BankerSnapshot& b, bool resultPhase);

    // The apply button: `sent` is what the client answered. True when the
    // refused prompt is to be shown now (one at a time).
    bool applyPressed(bool sent);
    void promptClosed() { state_.promptShown = false; }
    // A player left the queue; the player's own nickname swaps the buttons back.
    void cancelSeen(const std::string& nick, const std::string& playerNick);
    // The banker changed (the client holds the new banker already): the
    // notice to show.
    BankerNotice changeSeen(const CMD_S_ChangeBanker& change, const BankerSnapshot& now,
                            const std::string& playerNick, bool playerQueued);

    const BankerPanelState& state() const { return state_; }

    // A 32-unit nickname as UTF-8.
    static std::string nickOf(const UINT16_STRING<32>& nick);

private:
    void setWin(int64_t win);
    void setGold(int64_t gold, bool sysBanker);

    MoneyUnits units_;
    BankerPanelState state_;
};

}  // namespace betting

#pragma once
// The chips of a betting scene on its screen: the chip bar with its greyed
// copies, the choice of a chip, a touch on an area that sends one bet, the
// echoed bets scattered on the areas with their totals and the player's own
// stake, the queue of delayed echoes, the refused-bet mark, the rebuilding of
// every pile from the room's totals and the chip part of the per-frame step.
// The scene owns it and names its areas by the tags 1 to 8; the game's values
// come from its ChipTable and ChipLook.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "Betting/ChipModel.h"
#include "Protocol/BettingRecords.h"
#include "Protocol/GameRoomRecords.h"
#include "engine/Node.h"
#include "engine/Ref.h"

namespace eng {
class Label;
class Sprite;
class Touch;
class Event;
}  // namespace eng

namespace betting {

// The own-bet debug line of the animal and birds games.
inline constexpr const char* kJettonSucceedLine =
    "-----------------------jetton succeed----------------------------------";

struct ChipLook {
    std::string normal = "mirovel/coin%d.png";
    std::string selected = "mirovel/coin%d-1.png";
    std::string grey = "mirovel/coin%d-2.png";
    std::function<eng::Vec2(size_t index)> barPosition;
    float chipScale = 1;
    int menuTag = 112;
    int buttonTag = 100;  // + index
    int greyTag = 20;     // + index: the chip is not affordable
    int offTag = 1000;    // + index: the bar is out of play
    int totalTag = 115;
    int badgeTag = 114;
    int ownTag = 113;
    int failTag = 813;
    // The debug line written for an echo of the player's own bet.
    std::string ownBetLine = "-----------------------jetton sec----------------------------------";
    // Each change of an area total replaces its label, at (width / 2, y) in
    // the colour of what changed it: an echo, a queued chip landing or the
    // flush of the queue, or a rebuild from the room's totals.
    float totalY = 5;
    float queuedTotalY = 5;
    float rebuiltTotalY = 5;
    eng::Color3B totalColor{114, 255, 0};  // echoes, queued and flushed
    eng::Color3B rebuiltColor{114, 255, 0};
    ScatterMargins echoMargins;
    ScatterMargins queuedMargins;
    ScatterMargins rebuiltMargins;
    std::string badge = "mirovel/bankerMoneyBg.png";
    std::string failMark = "common/jettenFail.png";
    bool shortGold = false;  // the gold label shows the short money text
    // Chips that lie on one area at most: a full area drops its oldest chip
    // for each new one, so a flood of bets or a huge total from the server
    // keeps the frame bounded (the area is covered long before).
    size_t maxChipsPerArea = 120;
};

class ChipBoard {
public:
    static constexpr const char* kFailTimer = "updateOnece";

    ChipBoard(eng::Node* scene, ChipTable table, ChipLook look);

    // The labels of the player's gold and of the round's own stake.
    std::function<eng::Label*()> goldLabel;
    std::function<eng::Label*()> ownTotalLabel;
    // The round phase now (1 betting, 2 result, 3 free) and its seconds left.
    std::function<int()> phase;
    std::function<int()> secondsLeft;

    void reset();
    // One swallowing listener cloned onto the eight areas.
    void attachTouches();
    void setCoinMenu();
    void setCoinBlack();
    void menuCoinCallback(size_t index);
    bool touchArea(eng::Touch* touch, eng::Event* event);
    void onPlaceJettonClick(uint8_t area, int64_t index);
    void onPlaceJettonCallback(const CMD_S_PlaceJetton& echo);
    void onPlaceJettonFailCallback(const CMD_S_PlaceJettonFail& fail);
    void onPlayerScoreCallback(const CMD_GR_MobileUserScore& score);
    void initCoin();
    // The chip part of the per-frame step.
    void frame();
    void clearAreas();

    eng::Node* area(int number) const;
    const ChipTable& table() const { return table_; }
    int selectedChip() const { return selectedChip_; }
    size_t queued() const { return queue_.size(); }
    bool ownBetAwaitingScore() const { return ownBetAwaitingScore_; }
    int64_t ownRoundWin = 0;

private:
    std::string picture(const std::string& format, size_t index) const;
    eng::Sprite* chipPicture(size_t index) const;
    void scatter(eng::Node* area, eng::Sprite* chip, const ScatterMargins& margins);
    void addToTotal(eng::Node* area, int64_t amount, float y);
    // Shows `total` in the area's total label at height y in the total colour,
    // changing the label in place when there is one.
    void replaceTotal(eng::Node* area, int64_t total, float y);
    void setTotal(eng::Node* area, int64_t total, int z, int tag, float y, eng::Color3B color);
    void showOwnStake(eng::Node* area, int64_t stake);
    void showOwnBets();
    void setGold(int64_t gold);
    void playChipSound(ChipSound sound);
    void enableChips(bool inPlay);

    void forgetChips();

    eng::Node* scene_;
    ChipTable table_;
    ChipLook look_;
    eng::Sprite* selectionMarker_ = nullptr;
    int selectedChip_ = 0;  // chip index + 1; 0 until one is chosen
    uint8_t refusedBetArea_ = 0;
    // Queued echoes keep their chip index: the picture is made as it lands.
    ChipQueue<int> queue_;
    int chipDepth_ = 0;
    bool ownBetAwaitingScore_ = false;
    // The chips lying on each area (children of it), oldest first.
    std::array<std::deque<eng::Sprite*>, AREA_SLOTS> lying_;
};

}  // namespace betting

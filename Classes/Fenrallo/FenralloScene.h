#pragma once
// The birds-and-beasts game (current game 3, kind 110): the wheel-scene
// frame with its own layout table, the player panel with the banker's half,
// the vertical bar of six chips, the 16-card ring with its running light of
// eight laps, the beast shown in the centre with the result board, the round
// clock and the centre phase picture, the applicant list sliding in from the
// left and the record panel from the right.
#include <cstdint>
#include <string>

#include "Betting/WheelScene.h"
#include "Fenrallo/FenralloRing.h"

namespace eng {
class Label;
class Scene;
class Sprite;
}  // namespace eng
class BankerListe;

class FenralloScene : public betting::WheelScene {
public:
    // Children by tag; the countdown, scripts and tests rely on them.
    static constexpr int kTagSplash = 446;
    static constexpr int kTagClock = 447;
    static constexpr int kTagPhaseCopy = 437;
    static constexpr int kTagExitOverlay = 441;
    static constexpr int kTagRecord = 448;
    static constexpr int kTagPrompt = 450;
    static constexpr int kTagVoice = 809;
    static constexpr int kTagPlayerPanel = 802;
    static constexpr int kTagMenu = 806;
    static constexpr int kTagListButton = 805;
    static constexpr int kTagRecordButton = 807;
    static constexpr int kTagChipMenu = 432;
    static constexpr int kTagNick = 449;
    static constexpr int kTagGold = 439;
    static constexpr int kTagOwnBets = 434;
    static constexpr int kTagTotalWin = 438;
    static constexpr int kTagFigure = 443;
    static constexpr int kTagHalo = 444;
    static constexpr int kTagBoard = 801;
    static constexpr int kTagBankerNotice = 499;
    static constexpr int kTagBankerList = 804;
    // Inside each area.
    static constexpr int kTagOwnBadge = 433;
    static constexpr int kTagOwnBet = 435;
    static constexpr int kTagAreaTotal = 436;
    static constexpr int kTagRefused = 451;

    static constexpr const char* kLightStep = "fenralloUpdate";
    static constexpr float kFigureSeconds = 4;
    static constexpr float kBoardSeconds = 4.2f;

    static const betting::RingSpec kRing;
    static const betting::ChipTable& chipTable();
    // Chip button i of the vertical bar.
    static eng::Vec2 chipPosition(size_t index);

    FenralloScene();
    static FenralloScene* create();
    static eng::Scene* createScene();

    // The mapping functions handed to the betting-game client.
    static int winIndexToJettonArea(uint8_t winIndex);
    static int winIndexToWheelPos(uint8_t winIndex);

    // CountdownHost.
    void setCountDownSprite(const std::string& picture) override;
    void stopAllActionsOfReward() override;

    void update(float dt) override;
    void onKeyReleased() override;
    void recordButtonTo() override;

    // The banker messages also refill an open applicant list.
    void onChangeBankerCallback(const CMD_S_ChangeBanker& change) override;
    void bankerDownCallback(const CMD_S_CancelBanker& cancel) override;
    void onApplyBankerCallback(const CMD_S_ApplyBanker& apply) override;
    void bankerListButtonTo();

    // The ring, the light and the show.
    void initializeFenralloRun();
    void createMyAnimation(int position);
    void getThisBoardInformation();

    // Tests.
    const fenrallo::FenralloRing& ring() const { return cards_; }
    bool bankerListShown() const { return bankerListShown_; }
    int shownWinPos() const { return shownWinPos_; }

protected:
    void resetRound() override;
    void buildScreen() override;
    eng::Node* createRecordPanel() override;
    void lightsOut() override;
    void startLight() override;
    void showLightStep(const betting::LightStep& step) override;

private:
    int phase() const;
    void buildHitAreas();
    void resetRing();
    void animation(eng::Sprite* figure, bool big);
    void animationCallback();
    void refreshBankerList();
    void setMenuItemEnabled(int tag, bool enabled);

    fenrallo::FenralloRing cards_;
    int shownWinPos_ = -1;  // the winner lit without a run; -1 for none
    bool bankerListShown_ = false;
};

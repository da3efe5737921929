#pragma once
// The animal-wheel game (current game 2, kind 109): the betting-scene frame
// with its own layout table, the machine frame holding the banker panel, the
// eight animal areas, the chip board of the car game's chips (queued chips
// land one by one until the last second is over), the ring of 24 animal lamps
// with its running light, and the result show (background, animal with its
// voice, curtain, then the result board).
#include <cstdint>
#include <string>

#include "Betting/WheelScene.h"
#include "Tazorin/TazorinRing.h"

namespace eng {
class Scene;
}

class TazorinScene : public betting::WheelScene {
public:
    // Children by tag; the countdown, the back key and the tests rely on them.
    static constexpr int kTagPhase = 337;
    static constexpr int kTagOwnBets = 334;
    static constexpr int kTagTotalWin = 338;
    static constexpr int kTagGold = 339;
    static constexpr int kTagGoldBg = 342;
    static constexpr int kTagNick = 348;
    static constexpr int kTagBankerNotice = 388;
    static constexpr int kTagMachine = 600;
    static constexpr int kTagBankerMenu = 601;
    static constexpr int kTagApply = 602;
    static constexpr int kTagDown = 603;
    static constexpr int kTagListToggle = 604;
    static constexpr int kTagFirstRow = 605;
    static constexpr int kTagVillageList = 606;
    static constexpr const char* kLightStep = "animalUpdate";
    static constexpr const char* kBoardTimer = "removeBoardUpdate";
    // The show ends 2.8 s after the board is shown; the light stops with a
    // pause of 0.4 s before its 5 s of blinking.
    static constexpr float kBoardSeconds = 2.8f;
    static constexpr float kStopPause = 0.4f;

    static const betting::RingSpec kRing;
    static const betting::ChipTable& chipTable();

    TazorinScene();
    static TazorinScene* create();
    static eng::Scene* createScene();

    // The mapping functions handed to the betting-game client.
    static int winIndexToJettonArea(uint8_t winIndex);
    static int winIndexToWheelPos(uint8_t winIndex);

    // CountdownHost.
    void stopAllActionsOfReward() override;

    // The banker panel's buttons.
    void needBankerBtn();
    void needDownBankerBtn();
    void bankerListButton();

    // The ring, the light and the show.
    void initializeAnimalRun();
    void animationCallback();
    void getThisBoardInformation();

    // Tests.
    const tazorin::TazorinRing& ring() const { return ring_; }
    int resultPosition() const { return resultPosition_; }

protected:
    void resetRound() override;
    void buildScreen() override;
    void lightsOut() override;
    void startLight() override;
    void showLightStep(const betting::LightStep& step) override;

private:
    void animalTurnGifSprite();
    void gameMachineInit();
    void animalClickRegional();
    void gameBottomInformationBar();
    void startShow();

    tazorin::TazorinRing ring_;
    eng::Size background_;
    int resultPosition_ = 0;
};

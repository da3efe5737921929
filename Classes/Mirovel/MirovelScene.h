#pragma once
// The car-emblem game (current game 1, kind 108): the betting-scene frame
// with its layout table, the player and banker panels, the chip board of
// eight chips, the track of 24 emblems with its running light, the result
// show (flag, car, board) and the record and applicant panels.
#include <cstdint>
#include <string>
#include <vector>

#include "Betting/WheelScene.h"

namespace eng {
class Scene;
}

class MirovelScene : public betting::WheelScene {
public:
    // Children by tag; the countdown, the back key and the tests rely on them.
    static constexpr int kTagPhase = 204;
    static constexpr int kTagRedLamp = 207;
    static constexpr int kTagBlueLamp = 208;
    static constexpr int kTagBankerBg = 765;
    static constexpr int kTagGoldBg = 767;
    static constexpr int kTagGold = 118;
    static constexpr int kTagOwnBets = 116;
    static constexpr int kTagTotalWin = 199;
    static constexpr int kTagNick = 811;
    static constexpr int kTagButtonMenu = 202;
    static constexpr int kTagListToggle = 201;
    static constexpr int kTagVillageList = 203;
    static constexpr int kTagBankerNotice = 888;
    static constexpr int kTagFlag = 800;
    static constexpr int kTagCar = 801;
    static constexpr int kTagBoard = 167;
    static constexpr const char* kLightStep = "carRedUpdate";

    static const betting::RingSpec kRing;
    static const betting::ChipTable& chipTable();

    MirovelScene();
    static MirovelScene* create();
    static eng::Scene* createScene();

    // The mapping functions handed to the betting-game client.
    static int winIndexToJettonArea(uint8_t winIndex);
    static int winIndexToWheelPos(uint8_t winIndex);

    // CountdownHost.
    void stopAllActionsOfReward() override;

    // The banker panel's buttons.
    void bankeMenuCallBack();
    void downMenuCallBack();
    void downToggleCallBack();

    // The track, the light and the show.
    void initializeCarRun();
    void createMyAnimation(int position);
    void createCarAnimation(const std::string& sheet);
    void getThisBoardInformation();

    // Tests.
    const std::vector<eng::Vec2>& trackPoints() const { return trackPoints_; }

protected:
    void buildScreen() override;
    void lightsOut() override { hideLamps(); }
    void startLight() override { initializeCarRun(); }
    void showLightStep(const betting::LightStep& step) override;

private:
    void setRotateCircle();
    void userInformationDisplay();
    void lightWinner(int position, float blinkSeconds, int blinks, float pause);
    void hideLamps();

    std::vector<eng::Vec2> trackPoints_;
};

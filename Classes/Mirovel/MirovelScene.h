#pragma once
// The car-emblem game (current game 1, kind 108): the betting-scene frame
// with its layout table, the player and banker panels, the chip board of
// eight chips, the track of 24 emblems with its running light, the result
// show (flag, car, board) and the record and applicant panels.
#include <cstdint>
#include <string>
#include <vector>

#include "Betting/BankerPanelView.h"
#include "Betting/BettingScene.h"
#include "Betting/ChipBoard.h"
#include "Betting/RunningLight.h"
#include "Betting/SceneLayout.h"
#include "UserClass.h"

namespace eng {
class Label;
class MenuItem;
class MenuItemToggle;
class Scene;
class Sprite;
}  // namespace eng

class MirovelScene : public BettingScene {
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
    void onEnterGame() override;

    void update(float dt) override;

    // The betting messages.
    void onPlaceJettonCallback(const CMD_S_PlaceJetton& echo) override;
    void onPlaceJettonFailCallback(const CMD_S_PlaceJettonFail& fail) override;
    void onPlayerScoreCallback(const CMD_GR_MobileUserScore& score) override;
    void onChangeBankerCallback(const CMD_S_ChangeBanker& change) override;
    void bankerDownCallback(const CMD_S_CancelBanker& cancel) override;
    void onApplyBankerCallback(const CMD_S_ApplyBanker& apply) override;

    // The banker panel.
    void initBankerInformation();
    void refreshBankerInformation();
    void initBankerFaceId();
    void refreshBankerFaceId();
    void bankeMenuCallBack();
    void downMenuCallBack();
    void downToggleCallBack();
    void cleanChangeBanker();

    // The track, the light and the show.
    void initializeCarRun();
    void carRedUpdate(float dt);
    void createMyAnimation(int position);
    void createCarAnimation(const std::string& sheet);
    void getThisBoardInformation();
    void setNickName();

    // Tests.
    betting::ChipBoard& chips() { return chips_; }
    const betting::LightRun& light() const { return light_; }
    const betting::BankerPanelModel& bankerPanel() const { return banker_.model(); }
    const betting::SceneLayout& layout() const { return layout_; }
    const std::vector<eng::Vec2>& trackPoints() const { return trackPoints_; }

protected:
    void resetRound() override;
    void buildScreen() override;
    void startGame() override;
    eng::Node* createRecordPanel() override;

private:
    void setRotateCircle();
    void userInformationDisplay();
    void showNotice(betting::BankerNotice notice);
    void lightWinner(int position, float blinkSeconds, int blinks, float pause);
    void hideLamps();
    void refreshVillageList();

    betting::SceneLayout layout_;
    betting::ChipBoard chips_;
    betting::LightRun light_;
    betting::BankerPanelView banker_;
    std::vector<eng::Vec2> trackPoints_;
    eng::Sprite* bankerAvatar_ = nullptr;
    UserClass user_;
};

#pragma once
// The betting-scene frame of the games whose light runs round a wheel of
// positions beside a banker panel, the car-emblem, animal-wheel and
// birds-and-beasts scenes: the player's panel, the chip board, the banker
// view, the result-history panel and the per-frame step they share. A scene
// adds its screen (the layout table, built in buildScreen), its wheel and
// show, and says how the lights go out in the free phase and how the light
// starts in the result.
#include <cstdint>

#include "Betting/BankerView.h"
#include "Betting/BettingScene.h"
#include "Betting/ChipBoard.h"
#include "Betting/PlayerPanel.h"
#include "Betting/RunningLight.h"
#include "Betting/SceneLayout.h"
#include "UserClass.h"

namespace betting {

struct WheelSceneLook {
    ChipTable chips;
    ChipLook chipLook;
    RingSpec ring;
    PlayerPanelTags panel;
    BankerLook banker;
    const char* lightTimer = "lightStep";  // the scene's timer of the light's steps
};

class WheelScene : public BettingScene {
public:
    // The player's nickname is cut to it.
    static constexpr float kNameWidth = 42;

    WheelScene(BettingSceneConfig config, WheelSceneLook look);

    // CountdownHost.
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
    void cleanChangeBanker();

    void setNickName();

    // Tests.
    ChipBoard& chips() { return chips_; }
    const LightRun& light() const { return light_; }
    const BankerPanelModel& bankerPanel() const { return banker_.model(); }
    const SceneLayout& layout() const { return layout_; }

protected:
    void resetRound() override;
    void startGame() override;
    eng::Node* createRecordPanel() override;
    // The player's panel of the bottom bar, with this scene's tags.
    void buildPlayerPanel();
    // The free phase puts the wheel's lights out; the first frame of a
    // result phase starts the light.
    virtual void lightsOut() = 0;
    virtual void startLight() = 0;
    // The round's board: the player's total win in the panel, the banker
    // panel refreshed, and "mirovel/extcow_result.png" at `at` (z, tag) with
    // the player's and the banker's win of the round at the heights given as
    // parts of the board's height plus an offset; the end sound.
    struct BoardLines {
        float ownPart, ownOffset, bankerPart, bankerOffset;
    };
    void showRoundBoard(eng::Vec2 at, int z, int tag, BoardLines lines);
    // A planned run of the light: its start sound, then one step at the next
    // frame and each further one after the wait the step names; every step
    // clicks and is shown by showLightStep. stopLight ends a run where it is.
    void runLight(const LightPlan& plan);
    void stopLight();
    virtual void showLightStep(const LightStep& step) = 0;

    const RingSpec ring_;
    const char* const lightTimer_;
    const PlayerPanelTags panelTags_;
    UserClass user_;
    SceneLayout layout_;
    ChipBoard chips_;
    LightRun light_;
    BankerView banker_;

private:
    void stepLight();
};

}  // namespace betting

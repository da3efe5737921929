#pragma once
// The frame that every betting scene stands on: the splash while the room is
// joined, the volumes, the fourteen registrations with the betting-game
// client (withdrawn when the scene leaves the screen), the mobile logon, the
// watchdog, the one failure dialog at a time, the exit and stand-up, the
// disconnect reasons, the back-key chain and the rolling message line.
//
// How a new scene plugs in (the car-emblem scene, MirovelScene, is the
// example): derive from BettingScene and supply
//   - a BettingSceneConfig: the game (1 to 3) and kind (108 to 110), the two
//     mapping functions from the winning index, the splash, the rolling
//     line's text key and the tags of its phase picture, dialogs and panels;
//   - the layout table (SceneLayout rows) built in buildScreen, and the
//     pictures it names in tools/assetgen/assets.txt;
//   - the chip table (values, heavy chip, flush second) and ChipLook for its
//     ChipBoard, the ring (RingSpec: positions and laps) for its LightRun;
//   - the game start (startGame), the per-frame step (update) and the show
//     (stopAllActionsOfReward, onEnterGame), and the banker and record views.
// Everything else, the session and its failures, is here. A game whose light
// runs round a wheel beside a banker panel derives from WheelScene, which
// holds the chips, the banker view and the per-frame step for it.
#include <cstdint>
#include <deque>
#include <string>

#include "CallbackGuard.h"
#include "Mirovel/Countdown.h"
#include "Protocol/BettingRecords.h"
#include "Protocol/DiscReason.h"
#include "Protocol/GameRoomRecords.h"
#include "Protocol/LobbyRecords.h"
#include "ShellText.h"
#include "engine/Node.h"

namespace eng {
class KeyListener;
class Label;
}  // namespace eng
class WaitingLayer;

struct BettingSceneConfig {
    int game = 1;         // SingleClass's currentGame
    uint16_t kind = 108;  // game kind of the logon
    int (*winIndexToJettonArea)(uint8_t) = nullptr;
    int (*winIndexToWheelPos)(uint8_t) = nullptr;
    std::string splash;  // given to WaitingLayer::initPic with 90 and 97
    int splashZ = 5;
    int splashTag = 769;
    int countdownZ = 5;
    std::string rollingKey = "Mirovel";  // of "fonts/strings.xml"
    int rollingZ = 3;
    int phaseTag = 204;
    int exitOverlayTag = 119;
    int failureTag = 812;
    int recordTag = 810;
    int recordZ = 6;
    int voiceTag = 814;
    int voiceZ = 6;
    eng::Size failureText{100, 40};
    eng::Size refusalText{180, 40};
    float firstWatchdog = 40;
    float phaseWatchdog = 35;
    size_t refusalUnits = 100;
    size_t requestFailureUnits = 256;
    // The scene builds itself, registers and logs on when it is created
    // (the lobby hall shows it right after), not when it is first shown.
    bool buildWhenCreated = false;
};

class BettingScene : public eng::Layer, public CountdownHost {
public:
    static constexpr const char* kWatchdog = "delayUpdate";
    static constexpr const char* kRolling = "rollingUpdate";
    static constexpr float kRollInterval = 0.02f;
    // The stand-up status that means the player has left the table.
    static constexpr uint8_t kStoodUp = 1;

    explicit BettingScene(BettingSceneConfig config);
    ~BettingScene() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;

    // CountdownHost. The last three are the scene's own.
    void setRemoveImageGif() override;
    void setCountDownSprite(const std::string& picture) override;
    void onLeaveGame() override {}

    // The session.
    void onGameLogonClick();
    void onLogonCallback(const CMD_MB_LogonRsp& rsp);
    void onPlayerStatusCallback(const CMD_GR_UserStatus& status);
    void onDisconnectedCallback(ENUM_DISC_REASON reason);
    void userReqFailCallback(const CMD_GR_RequestFailure& failure);
    void delayUpdate(float dt);
    void connectFail(const std::string& text);
    void menuBackCallBack();
    void exitButtonTo();
    void onStandupClick();
    virtual void recordButtonTo();
    void voiceButtonTo();
    virtual void onKeyReleased();

    // The rolling message line.
    void showRollingMsg();
    virtual void rollingUpdate(float dt);
    void onSystemMessageCallback(const CMD_CM_SystemMessage& message);
    void onTrumpetCallback(const CMD_GR_S_SendTrumpet& trumpet);

    // The scene's own handlers of the betting messages (registrations 1, 2,
    // 6, 8, 10, 14).
    virtual void onPlaceJettonCallback(const CMD_S_PlaceJetton&) {}
    virtual void onPlaceJettonFailCallback(const CMD_S_PlaceJettonFail&) {}
    virtual void onPlayerScoreCallback(const CMD_GR_MobileUserScore&) {}
    virtual void onChangeBankerCallback(const CMD_S_ChangeBanker&) {}
    virtual void bankerDownCallback(const CMD_S_CancelBanker&) {}
    virtual void onApplyBankerCallback(const CMD_S_ApplyBanker&) {}

    // Tests and the scene's views.
    const BettingSceneConfig& config() const { return config_; }
    Countdown* countdown() const { return countdown_; }
    bool gameStarted() const { return !awaitingFirstPhase_; }
    bool backKeyListening() const { return backKey_ != nullptr; }
    const std::deque<std::string>& rollingMessages() const { return rollingMessages_; }
    eng::Label* rollingLabel() const { return rollingLabel_; }
    const shell::Volumes& volumes() const { return volumes_; }

protected:
    // Step 2 of the start: the scene's per-round bookkeeping back to its start.
    virtual void resetRound() {}
    // Step 4: the screen and the player's panel.
    virtual void buildScreen() = 0;
    // The game-specific part of the game start (banker panel, nickname, chips);
    // the frame then starts the per-frame update and the back key.
    virtual void startGame() = 0;
    // The result-history panel of the record button.
    virtual eng::Node* createRecordPanel() = 0;

    bool recordPanelOpened_ = false;
    bool lightStartPending_ = true;

private:
    void build();
    void registGameRoom();
    void withdrawGameRoom();
    void initGame();
    void showRefusal(const std::string& text);
    void addFailureBox(eng::Node* box);

    BettingSceneConfig config_;
    WaitingLayer* waitingLayer_ = nullptr;
    Countdown* countdown_ = nullptr;
    eng::KeyListener* backKey_ = nullptr;
    eng::Label* rollingLabel_ = nullptr;
    std::deque<std::string> rollingMessages_;
    shell::Volumes volumes_;
    bool awaitingFirstPhase_ = true;
    bool built_ = false;
    CallbackGuard guard_;
};

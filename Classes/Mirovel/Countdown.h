#pragma once
// The round countdown, a child layer of every betting scene: turns the
// betting-game client's round and game-scene messages into the phase
// (1 betting, 2 result, 3 free) and the seconds left, shows the seconds as two
// digits, plays the phase music and effects, and calls the five hooks of the
// scene that holds it through CountdownHost. Its registrations are withdrawn
// when it leaves the screen; a result posted before then reaches nothing.
#include <functional>
#include <string>

#include "CallbackGuard.h"
#include "Protocol/BettingRecords.h"
#include "engine/Node.h"

// What the countdown calls on its scene, on the main thread.
class CountdownHost {
public:
    virtual ~CountdownHost() = default;
    // With every phase picture, before setCountDownSprite: the first call starts the game.
    virtual void setRemoveImageGif() = 0;
    // The phase picture to show; the scene re-arms its watchdog.
    virtual void setCountDownSprite(const std::string& picture) = 0;
    // Ends the result show and the running light at once; safe when none runs.
    virtual void stopAllActionsOfReward() = 0;
    // After every accepted game-scene message, last.
    virtual void onEnterGame() = 0;
    // The application went to the background.
    virtual void onLeaveGame() = 0;
};

// The pictures and the digit places of a scene's countdown.
struct CountdownLook {
    std::string freePicture;
    std::string betPicture;
    std::string resultPicture;
    std::string digitStrip;  // ten equal columns, the digits 0 to 9
    // Lower-left corner of the tens digit, asked at every show; the ones digit
    // stands `digitSpacing` points to its right.
    std::function<eng::Vec2()> tensCorner;
    float digitSpacing = 10;

    // The look of the car-emblem and animal-wheel games (current game 1 and 2)
    // and of the birds-and-beasts game (3).
    static CountdownLook ofGame(int game);
};

class Countdown : public eng::Layer {
public:
    static constexpr int kPhaseBetting = 1;
    static constexpr int kPhaseResult = 2;
    static constexpr int kPhaseFree = 3;
    static constexpr int kTagTens = 50;
    static constexpr int kTagOnes = 51;
    static constexpr const char* kTick = "updateSpriteUpdate";

    // Nothing when building fails. `host` is the scene that adds it.
    static Countdown* create(CountdownHost* host, CountdownLook look);
    using eng::Layer::init;
    bool init(CountdownHost* host, CountdownLook look);
    void onExit() override;

    int getState() const { return state; }
    int getLeaveState() const { return leaveState; }

    // Seconds left in the phase; -1 once the count has passed 0. Scenes read it.
    int seconds = 0;

    // The handlers (public for the scene tests' messages).
    void onGameSceneFreeCallback(const CMD_S_StatusFree& s);
    void onGameScenePlayOrEndCallback(const CMD_S_StatusPlay& s);
    void onSubGameFreeCallback(const CMD_S_GameFree& m);
    void onSubGameStartCallback(const CMD_S_GameStart& m);
    void onSubGameEndCallback(const CMD_S_GameEnd& m);
    void onEnterForegroundCallback();
    void onEnterBackgroundCallback();

    void updateSpriteUpdate(float dt);
    void setSpriteNumber(int n);

private:
    void registerAll();
    void withdrawAll();
    void setPhase(int phase);
    void showPhase(const std::string& picture);
    // Keeps a running tick's rhythm; `restart` cancels it first.
    void startTick(bool restart);
    static bool bankerSet();

    CountdownHost* host_ = nullptr;
    CountdownLook look_;
    int state = 0;
    int leaveState = 0;
    CallbackGuard guard_;
};

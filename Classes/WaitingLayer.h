#pragma once
// The full-screen splash with a progress bar shown while a betting game is
// entered. From 0 (the lobby hall's use) the bar fills in 0.5 s and then asks
// the lobby hall to connect; from 90 (a game scene's use) it stands still.
// No touch reaches anything below it.
#include <string>

#include "engine/Node.h"

// The lobby hall: what the splash calls once its bar is full.
class GameEntryHost {
public:
    virtual ~GameEntryHost() = default;
    virtual void EnterGameClick() = 0;
};

class WaitingLayer : public eng::Layer {
public:
    static WaitingLayer* create();
    bool init() override;

    void initPic(const std::string& picture, int from, int to);
    // The bar has reached its end.
    void fun();

    static constexpr const char* kCaption = "loginPage/loading_005.png";
    static constexpr const char* kStrip = "loginPage/loding.png";

private:
    int from_ = 0;
};

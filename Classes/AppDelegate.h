#pragma once
// The client's entry into the engine's life cycle: sets up the view, shows
// the loading scene, and carries the background and foreground notices to the
// betting-game client, the background mark and the music, in a fixed order.
#include "engine/Director.h"

class AppDelegate : public eng::Application {
public:
    // Above this frame height the 800 x 480 pictures are used (scale 2).
    static constexpr float kDesignWidth = 400;
    static constexpr float kDesignHeight = 240;
    static constexpr float kResourceHeight = 480;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};

#pragma once
// The seven-day sign-in over the lobby hall (tag 300): asks the lobby server
// where the player stands in the series when it opens and records today's
// sign-in with its claim button. The server decides everything; the dialog
// draws its answers. Each request has its own 35 s time-out, armed when the
// request starts and cancelled by whatever ends it.
#include <array>
#include <string>

#include "Protocol/DiscReason.h"
#include "Protocol/LobbyRecords.h"
#include "Rewards/LobbyCallbacks.h"
#include "engine/Node.h"

namespace eng {
class Sprite;
}

class SignIn : public eng::Layer {
public:
    static constexpr int kTagBox = 1234;
    static constexpr int kTagProtect = 110;
    static constexpr int kTagClaim = 122;
    static constexpr int kTagMenu = 123;
    static constexpr int kTagPrompt = 129;
    static constexpr float kTimeout = 35;
    static constexpr const char* kTimeoutKey = "delayUpdate";

    static SignIn* create();
    SignIn();
    ~SignIn() override;
    void onEnter() override;
    void onExit() override;

    void askForServer();
    void getSignInAwardMenuCallback();
    void askForServerCallBack(const CMD_GP_UserServiceRsp& answer);
    void nowGetAwardByDay(int day);
    void showLightDayPictureByDay(int day);
    void createProtectLayer();
    void createpromptLayer(const std::string& text);
    void closePromptLayer();
    void connectFail();
    void onDisconnectedCallback(ENUM_DISC_REASON reason);
    void delayUpdate(float seconds);
    void closeMenuCallBack();

    // Tests.
    int day() const { return signInDay; }
    eng::Sprite* darkDay(int day) const { return darkDaySprites[static_cast<size_t>(day - 1)]; }
    // The slot of day 1 to 7 on the box.
    eng::Vec2 daySlot(int day) const;
    bool waiting() const;

private:
    // Ends the request under way: no time-out, no protect layer, input on.
    void endRequest();
    void started(bool ok);

    int signInDay = 0;
    std::array<eng::Sprite*, 6> darkDaySprites{};
    LobbyCallbacks callbacks_;
    bool built_ = false;
};

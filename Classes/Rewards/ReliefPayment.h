#pragma once
// The relief payment over the lobby hall (tag 301): sends its one request as
// it opens and shows the lobby server's answer in its own label. Whether gold
// is paid is the server's decision alone.
#include "Protocol/DiscReason.h"
#include "Protocol/LobbyRecords.h"
#include "Rewards/LobbyCallbacks.h"
#include "engine/Node.h"

namespace eng {
class Label;
}

class ReliefPayment : public eng::Layer {
public:
    static constexpr int kTagProtect = 111;
    static constexpr int kTagMessage = 155;
    static constexpr float kTimeout = 35;
    static constexpr const char* kTimeoutKey = "delayUpdate";

    static ReliefPayment* create();
    ReliefPayment();
    ~ReliefPayment() override;
    void onEnter() override;
    void onExit() override;

    void confirmMenuCallBack();
    void closeMenuCallBack();
    void onUserServiceCallback(const CMD_GP_UserServiceRsp& answer);
    void onDisconnectedCallback(ENUM_DISC_REASON reason);
    void connectFail();
    void delayUpdate(float seconds);

    // Tests.
    eng::Label* messageLabel() const;
    bool waiting() const { return getChildByTag(kTagProtect) != nullptr; }

private:
    void endRequest();

    LobbyCallbacks callbacks_;
    bool built_ = false;
};

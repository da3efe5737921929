#pragma once
// The first scene: a splash with a rising bar, under which the visitor is
// signed in with the device's identity. Acceptance leads to the login scene
// once the lobby has sent its lists; a refusal opens the visitor dialog; a
// failure offers to quit or to start again.
#include <string>

#include "Android/AndroidClass.h"
#include "CallbackGuard.h"
#include "Protocol/DiscReason.h"
#include "Protocol/LobbyRecords.h"
#include "engine/Node.h"

namespace eng {
class ProgressTimer;
}  // namespace eng

class Loading : public eng::Layer {
public:
    // Kinds of failure handed to connectFailure.
    enum LoadingState { kStateRefused = 3, kStateFailed = 4 };
    // Child tags.
    static constexpr int kTagBusy = 998;
    static constexpr int kTagFailure = 999;

    static eng::Scene* createScene();
    static Loading* create();
    bool init() override;

    void regisitEngine();
    void loadingInit();
    void runactionModeCreate();
    void userOrVisitorInitCreate();
    void onVisitorLogonLobbyClick(const std::string& name, const std::string& uniqueId,
                                  const std::string& machineId);

    void onRegistOrLogonCallback(CMD_MB_LogonRsp answer);
    void registListFinCallback();
    void onDisconnectCallback(ENUM_DISC_REASON reason);

    void connectFailure(int loadingState, const std::string& text);
    void visitorBtnCallBackVisitor();
    void exitBtnCallBack();
    void againBtnCallBack();

    // Kept from the design, without a button that leads to them.
    void visitorBtnCallBack();
    void accoutBtnCallBack();
    void onLogonLobbyClick(const std::string& account, const std::string& passwordDigestData);

    eng::ProgressTimer* getProgressBar() const { return progress_; }

private:
    AndroidClass android_;
    eng::ProgressTimer* progress_ = nullptr;  // a child, alive with the layer
    // From the request until a refusal or the end of lists: a close by the
    // server then leaves nothing to wait for.
    bool awaitingLobby_ = false;
    CallbackGuard guard_;
};

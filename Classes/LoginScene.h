#pragma once
// The welcome page after the automatic sign-in: the player's avatar, nickname,
// game id and sign-in title, the start button to the lobby hall, the notice
// and help pages, and the quit dialog on the back key. It also keeps the
// handlers of a sign-in started from this page, which the present flow never
// starts.
#include <string>

#include "Android/AndroidClass.h"
#include "CallbackGuard.h"
#include "Protocol/DiscReason.h"
#include "Protocol/LobbyRecords.h"
#include "UserClass.h"
#include "engine/Node.h"

namespace eng {
class MenuItem;
class Node;
}  // namespace eng

class LoginScene : public eng::Layer {
public:
    // Kinds of failure dialog handed to loginConnectFailure.
    enum LoginState { kStateRefused = 2, kStateNotSent = 3, kStateNoNetwork = 4 };
    // Child tags.
    static constexpr int kTagNickname = 1;
    static constexpr int kTagTitle = 2;
    static constexpr int kTagGameId = 3;
    static constexpr int kTagMenu = 5;
    // The menu's items (scripts tap them by path, such as 5/2).
    static constexpr int kTagNoticeItem = 1;
    static constexpr int kTagStartItem = 2;
    static constexpr int kTagHelpItem = 3;
    static constexpr int kTagAvatar = 6;
    static constexpr int kTagVisitorDialog = 11;
    static constexpr int kTagFailure = 12;
    static constexpr int kTagExitGame = 900;
    // A sign-in from this page gives up after this long.
    static constexpr float kSignInTimeout = 35;

    static eng::Scene* createScene();
    static LoginScene* create();
    bool init() override;
    void onEnter() override;

    void noticeButtonTo();
    void noticeAndGameHelp();
    void gameHelpButtonTo();
    void beginButtonTo();

    void loginConnectFailure(int loginState, const std::string& text);
    void cancelBtnCallBack();
    void removeDialog(eng::Node* box);
    void visitorBtnCallBackVisitor();

    void loginEngineConnect();
    void onRegistOrLogonCallback(CMD_MB_LogonRsp answer);
    void registListFinCallback();
    void onDisconnectedCallback(ENUM_DISC_REASON reason);
    void setIsLoginSuccess();

    void onVisitorLogonLobbyClick(const std::string& name, const std::string& uniqueId,
                                  const std::string& machineId);
    void delayUpdate(float seconds);

    // Entries of the page that do nothing.
    void onUserLogonLobbyClick(const std::string& account, const std::string& passwordDigestData);
    void logoutButtonTo() {}
    void registerButtonTo() {}
    void accountLogButtonTo() {}

    void onKeyReleased();
    // The quit dialog's cancel button.
    void clearQuitMark() { quitShown_ = 0; }
    bool isQuitShown() const { return quitShown_ != 0; }
    bool isSignInFailed() const { return signInFailed_ != 0; }

private:
    void buildPage();

    eng::MenuItem* notice_ = nullptr;  // a child of the page's menu
    uint8_t quitShown_ = 0;
    AndroidClass android_;
    UserClass user_;
    uint8_t signInFailed_ = 0;
    uint8_t closesWithRetry_ = 0;
    bool built_ = false;
    bool leaving_ = false;  // the start button waits for the transport
    CallbackGuard guard_;
};

// The quit dialog, shown over the login scene by the back key.
class ExitGame : public eng::Layer {
public:
    static ExitGame* create();
    bool init() override;
    void exitGameScene();
    void cancelLayer();
};

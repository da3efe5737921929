#pragma once
// The lobby hall: every sign-in path leads here and every game and lobby
// screen comes back here. It enters the three betting games (waiting layer,
// room look-up, connection), opens the check-in and the relief payment, rolls
// the kept trumpet messages and carries the bottom bar. Its back key closes
// its own dialogs and those of the bar, the bank's panels included, by their
// tags, and otherwise returns to the login scene.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "CallbackGuard.h"
#include "Protocol/DiscReason.h"
#include "Protocol/GameRoomRecords.h"
#include "WaitingLayer.h"
#include "engine/Node.h"

namespace eng {
class KeyListener;
class Label;
class Scene;
}  // namespace eng

// What the back key needs of the bank dialog (tag 204 on the bottom bar).
class LobbyBankDialog {
public:
    virtual ~LobbyBankDialog() = default;
    // 1: the deposit and withdrawal tab is shown; 0: the gift tab.
    virtual int depositTabShown() const = 0;
    virtual void bankCloseBtn() = 0;
};

class ModeScene : public eng::Layer, public GameEntryHost {
public:
    // Children by tag; other screens and the back key rely on them.
    static constexpr int kTagBottom = 1;
    static constexpr int kTagPrompt = 2;
    static constexpr int kTagWaiting = 4;
    static constexpr int kTagMenu = 100;
    static constexpr int kTagCarButton = 101;
    static constexpr int kTagTigerButton = 102;
    static constexpr int kTagFenralloButton = 103;
    static constexpr int kTagHorn = 105;
    static constexpr int kTagSignIn = 300;
    static constexpr int kTagRelief = 301;
    // Children of the check-in dialog and of the bank, as the back key finds them.
    static constexpr int kTagSignInPrompt = 129;
    static constexpr int kTagBankPrompt = 131;
    static constexpr int kTagGiftConfirm = 888;
    static constexpr int kTagGiftConfirmBox = 3003;
    static constexpr int kTagGiftConfirmPrompt = 3004;
    static constexpr int kTagBankTabs = 887;
    static constexpr int kTagDepositPanel = 333;
    static constexpr int kTagDepositPrompt = 3002;
    static constexpr int kTagGiftPanel = 444;
    static constexpr int kTagGiftPrompt = 203;

    static constexpr float kRollInterval = 0.02f;
    static constexpr float kStripLeft = 52;

    // The game scene of a game (1 to 3), or none while that game is not
    // built: the hall then ends the connection and shows its failure prompt.
    static std::function<eng::Scene*(int game)> gameSceneFactory;

    static eng::Scene* createScene();
    static ModeScene* create();
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void onKeyReleased();
    virtual void rollingUpdate(float dt);

    void EnterGameClick() override;

    void backButtonTo();
    void saveGoldButtonTo();
    void signButtonTo();
    void carButtonTo();
    void tigerButtonTo();
    void fenralloButtonTo();

    void onGameConnectClick();
    void onConnectedCallback();
    void onDisconnectedCallback(ENUM_DISC_REASON reason);
    void connectFail();
    void menuBackCallBack();
    void logionCallBack();

    void showRollingMsg();

    // Tests.
    const std::deque<std::string>& rollingQueue() const { return rollingQueue_; }
    eng::Label* rollingLabel() const { return rollingLabel_; }
    bool backKeyListening() const;

    // The line rolled for one trumpet: "[" sender "]" " : " text.
    static std::string trumpetLine(const CMD_GR_S_SendTrumpet& trumpet);
    // Game kind (108 to 110) of a game (1 to 3).
    static int gameKind(int game);

    // The back key's steps that other screens carrying these dialogs share:
    // the child `inner` of the dialog `outer` of `parent` when both are
    // there, else the dialog (false when there is none); and the walk over
    // the bank dialog, its prompts and panels, closing it by its own path.
    static bool closePromptOrDialog(eng::Node* parent, int outer, int inner);
    static void bankBackKey(eng::Node* bank);

private:
    void build();
    void enterGame(int game, int buttonTag, const char* splash);
    void registerBackKey();

    WaitingLayer* waitingLayer_ = nullptr;  // also the child at kTagWaiting
    eng::KeyListener* backKey_ = nullptr;
    std::deque<std::string> rollingQueue_;
    eng::Label* rollingLabel_ = nullptr;
    bool built_ = false;
    bool leaving_ = false;  // on the way to the login scene
    CallbackGuard guard_;
};

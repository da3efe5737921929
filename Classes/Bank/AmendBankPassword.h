#pragma once
// The dialog that changes the bank password of a player who has one of their
// own (bank::signsInWithDefaultPassword() is false): the old password once,
// the new one twice, checked, then changed by the lobby server. For a visitor,
// whose sign-in and bank password are one digest, a confirmed change also
// stores the new digest and makes it the lobby client's sign-in digest; for
// an account nothing is stored.
//
//   if (auto* dialog = AmendBankPassword::create()) {
//       dialog->onClosed = [this] { /* register this screen's callbacks again */ };
//       addChild(dialog, 0, AmendBankPassword::kTag);
//   }
//
// Creating it makes its lobby callbacks the lobby client's; it builds itself
// when it enters the scene. Its prompt is its child kTagPrompt: the opener's
// back key removes that first, then the dialog.
#include <functional>
#include <string>

#include "CallbackGuard.h"
#include "Protocol/DiscReason.h"
#include "Protocol/LobbyRecords.h"
#include "engine/EditBox.h"
#include "engine/Node.h"

class AmendBankPassword : public eng::Layer, public eng::EditBoxDelegate {
public:
    static constexpr int kTag = 204;
    static constexpr int kTagFrame = 131;
    static constexpr int kTagPrompt = 130;
    static constexpr int kTagProtect = 132;

    static AmendBankPassword* create();
    bool init() override;
    void onEnter() override;
    void onExit() override;

    // Runs once when the dialog leaves its parent, however it closes.
    std::function<void()> onClosed;

    void confirmMenuCallBack();
    void cancelMenuCallBack();
    void closeMenuCallBack();
    void createProtectLayer();
    void onUserServiceCallback(CMD_GP_UserServiceRsp answer);
    void onDisconnectedCallback(ENUM_DISC_REASON reason);
    void connectFail();
    void createPromptLayer(const char* text);
    void closePromptLayer();

    eng::EditBox* oldPasswordBox() const { return old_; }
    eng::EditBox* newPasswordBox() const { return new_; }
    eng::EditBox* confirmationBox() const { return confirm_; }
    bool passwordChanged() const { return passwordChanged_; }

private:
    void build();

    eng::EditBox* old_ = nullptr;
    eng::EditBox* new_ = nullptr;
    eng::EditBox* confirm_ = nullptr;
    bool passwordChanged_ = false;
    bool built_ = false;
    bool changing_ = false;    // the change request is out
    std::string newPassword_;  // as sent, until the answer
    CallbackGuard guard_;
};

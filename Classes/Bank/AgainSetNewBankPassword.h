#pragma once
// The dialog that sets a first bank password for a visitor who still signs in
// with the built-in default password (bank::signsInWithDefaultPassword()):
// the new password twice, checked, set by the lobby server with the default's
// digest as the old one, then stored as the visitor's password digest.
// When SingleClass's openBankAfterNewPassword is 1, its prompt's OK has the
// server check the new password and opens BankClass on the dialog's parent
// (z 4, tag 204); when it is 0, that OK only closes the dialog.
//
//   SingleClass::singleClass()->openBankAfterNewPassword = 0;   // or 1
//   if (auto* dialog = AgainSetNewBankPassword::create()) {
//       dialog->onClosed = [this] { /* register this screen's callbacks again */ };
//       addChild(dialog, 6, 205);    // the opener's own tag (202 on the bottom bar)
//   }
//
// Creating it makes its lobby callbacks the lobby client's. Its prompt is its
// child kTagPrompt: the opener's back key removes that first, then the dialog.
#include <functional>
#include <string>

#include "CallbackGuard.h"
#include "Protocol/DiscReason.h"
#include "Protocol/LobbyRecords.h"
#include "engine/EditBox.h"
#include "engine/Node.h"

class AgainSetNewBankPassword : public eng::Layer, public eng::EditBoxDelegate {
public:
    static constexpr int kTagFrame = 2899;
    static constexpr int kTagCheckSpinner = 1040;         // of the frame
    static constexpr int kTagPrompt = 1041;               // of the dialog
    static constexpr int kTagVerificationSpinner = 1042;  // of the dialog
    // What the prompt's OK does.
    enum PromptMode { kVerify = 0, kClose = 1, kDismiss = 2 };

    static AgainSetNewBankPassword* create();
    bool init() override;
    void onExit() override;
    ~AgainSetNewBankPassword() override;

    // Runs once when the dialog leaves its parent, however it closes (the
    // bank taking its place included).
    std::function<void()> onClosed;

    void SafetyTipsMdifyCloseBtn();
    void onGotoModifyPasswordBtn();
    void visitorNewpassword(const char* newPassword, const char* confirmation);
    void onUserServiceCallback(CMD_GP_UserServiceRsp answer);
    void onDisconnectedCallback(ENUM_DISC_REASON reason);
    void createPromptLayer(const char* text, int mode);
    void onRemoveBgBtn(eng::Node* prompt, int mode);
    void bankPasswordSeverVerification(const char* password, unsigned int userId);

    eng::EditBox* newPasswordBox() const { return new_; }
    eng::EditBox* confirmationBox() const { return confirm_; }
    bool verifyingNewPassword() const { return verifyingNewPassword_; }

private:
    enum class Request { None, Change, Verify };
    void build();
    void endVerification();

    eng::Node* frame_ = nullptr;
    float w_ = 0;
    float h_ = 0;
    bool verifyingNewPassword_ = false;
    eng::EditBox* new_ = nullptr;
    eng::EditBox* confirm_ = nullptr;
    Request pending_ = Request::None;
    std::string newPassword_;  // as sent, until the dialog goes
    CallbackGuard guard_;
};

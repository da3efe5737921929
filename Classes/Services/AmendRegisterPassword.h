#pragma once
// The dialog that changes the sign-in (login) password: the old password, the
// new one twice, checked here, then both digests to the lobby server. An
// accepted change stores the new digest in both stored forms of the current
// kind of sign-in and in the lobby client. No screen opens it yet.
#include "CallbackGuard.h"
#include "Protocol/DiscReason.h"
#include "Protocol/LobbyRecords.h"
#include "engine/EditBox.h"
#include "engine/Node.h"

class AmendRegisterPassword : public eng::Layer {
public:
    static constexpr int kTagPrompt = 830;
    static constexpr int kTagPanel = 831;
    static constexpr int kTagProtect = 832;

    static AmendRegisterPassword* create();
    AmendRegisterPassword();
    ~AmendRegisterPassword() override;
    void onEnter() override;

    void confirmMenuCallBack();
    void cancelMenuCallBack();
    void closeMenuCallBack();
    void onUserServiceCallback(CMD_GP_UserServiceRsp answer);
    void onDisconnectedCallback(ENUM_DISC_REASON reason);
    void createProtectLayer();
    void connectFail();
    void createPromptLayer(const char* text);
    void closePromptLayer();

    // The key of the first failed check of the three entries, or "" when all pass.
    static const char* firstFailedCheck(const std::string& oldPassword,
                                        const std::string& newPassword,
                                        const std::string& confirmation);

    // Tests.
    eng::EditBox* oldPasswordBox() const { return oldPasswordBox_; }
    eng::EditBox* newPasswordBox() const { return newPasswordBox_; }
    eng::EditBox* confirmPasswordBox() const { return confirmPasswordBox_; }
    bool passwordChanged() const { return passwordChanged_; }

private:
    void build();
    void endRequest();

    eng::EditBox* oldPasswordBox_ = nullptr;
    eng::EditBox* newPasswordBox_ = nullptr;
    eng::EditBox* confirmPasswordBox_ = nullptr;
    bool passwordChanged_ = false;
    bool pending_ = false;
    bool built_ = false;
    CallbackGuard guard_;
};

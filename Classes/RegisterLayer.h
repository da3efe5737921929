#pragma once
// The registration dialog: a new account name, its password twice and a
// bank password twice. The typed texts are checked before anything is sent;
// an accepted registration keeps the new account's identity and digests and,
// once the lobby has sent its lists, hands over to an account sign-in dialog
// that signs the new account in with one press.
#include <string>

#include "CallbackGuard.h"
#include "Protocol/DiscReason.h"
#include "Protocol/LobbyRecords.h"
#include "engine/Node.h"

namespace eng {
class EditBox;
}

class RegisterLayer : public eng::Layer {
public:
    // Child tags.
    static constexpr int kTagPrompt = 123;
    static constexpr int kTagPopBox = 124;
    static constexpr int kTagProtect = 323;
    // The account sign-in dialog this one hands over to, on its own parent.
    static constexpr int kTagAccountLogin = 100;

    static RegisterLayer* create();
    bool init() override;
    void onEnter() override;

    void confirmMenuCallBack();
    void submitInformation(const char* account, const char* password, const char* bankPassword);
    void createProtectLayer();
    void createPromptLayer(const char* text);
    void closePromptLayer();
    void onRegistOrLogonCallback(CMD_MB_LogonRsp answer);
    void registListFinCallback();
    void onDisconnectedCallback(ENUM_DISC_REASON reason);
    void connectFail();
    void cancelMenuCallBack();
    void closeMenuCallBack();

    // The five boxes, top to bottom: account, password, its confirmation,
    // bank password, its confirmation (nullptr before the dialog is shown).
    eng::EditBox* box(int index) const { return index >= 0 && index < 5 ? boxes_[index] : nullptr; }

private:
    void buildDialog();
    // A new account sign-in dialog in this one's place.
    void handOver(const std::string& account, bool filledIn);

    eng::EditBox* boxes_[5] = {};  // children of the pop box
    std::string account_;          // the account sent, until the lists end
    Digest16 passwordDigest_;      // of the password sent, stored on acceptance
    // Accepted, the lobby's lists still due (see AccountLogin).
    bool awaitingLists_ = false;
    bool built_ = false;
    CallbackGuard guard_;
};

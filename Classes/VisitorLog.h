#pragma once
// The dialog in which a visitor types the visitor password after the server
// refused the automatic sign-in. A good password signs in with the device's
// identity; acceptance stores the identity and the new digests and leads to
// the lobby hall once the lobby has sent its lists. Close and cancel end the
// application.
#include <string>

#include "CallbackGuard.h"
#include "Protocol/DiscReason.h"
#include "Protocol/LobbyRecords.h"
#include "engine/EditBox.h"
#include "engine/Node.h"

namespace eng {
class Sprite;
}

class VisitorLog : public eng::Layer, public eng::EditBoxDelegate {
public:
    static constexpr int kTagBusy = 700;
    static constexpr int kTagFailure = 701;
    static constexpr int kMinPassword = 6;
    static constexpr int kMaxPassword = 16;

    static VisitorLog* create();
    ~VisitorLog() override;
    bool init() override;

    void visitorPasswordBtn();
    void onVisitorLogonLobbyClick(const std::string& name, const std::string& uniqueId,
                                  const std::string& machineId, const std::string& password);
    void onRegistOrLogonCallback(CMD_MB_LogonRsp answer);
    void registListFinCallback();
    void onDisconnectedCallback(ENUM_DISC_REASON reason);
    void connectFail(const std::string& text);
    void removeDialog(eng::Node* box);
    void visitorCloseBtn();
    void exitBtnCallBack();

    // The failure text for a typed password, or empty when it may be sent:
    // the character rule first, then the length.
    static std::string checkPassword(const std::string& password);

    eng::EditBox* getPasswordBox() const { return passwordBox_; }
    const std::string& getAccountName() const { return accountName_; }

private:
    void removeBusy();

    eng::Sprite* box_ = nullptr;
    eng::EditBox* passwordBox_ = nullptr;
    std::string accountName_;
    // Only the digests of the typed password are kept until the answer.
    Digest16 typedDigest_;
    std::string typedDigestAscii_;
    // From the request until a refusal or the end of lists.
    bool awaitingLobby_ = false;
    CallbackGuard guard_;
};

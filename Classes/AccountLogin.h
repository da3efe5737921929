#pragma once
// The account sign-in dialog: account name and password, a remember-password
// toggle, and the way to the registration dialog. An accepted sign-in keeps
// the account's identity in the settings store and, once the lobby has sent
// its lists, leads to the lobby hall. The typed password is turned into its
// digest at once and never kept or stored in the clear.
#include <string>

#include "CallbackGuard.h"
#include "Protocol/DiscReason.h"
#include "Protocol/LobbyRecords.h"
#include "engine/EditBox.h"
#include "engine/Node.h"

namespace eng {
class Sprite;
}

class AccountLogin : public eng::Layer, public eng::EditBoxDelegate {
public:
    // Child tags.
    static constexpr int kTagPrompt = 1;
    static constexpr int kTagProtect = 2;
    static constexpr int kTagCheckMark = 22;
    static constexpr int kTagPopBox = 110;
    // The registration dialog this one opens, on its own parent.
    static constexpr int kTagRegister = 101;
    // A sign-in gives up waiting after this long.
    static constexpr float kSignInTimeout = 35;
    // What the password box shows for a remembered password.
    static constexpr const char* kRememberedMask = "******";

    static AccountLogin* create();
    bool init() override;
    ~AccountLogin() override;

    void editBoxEditingDidBegin(eng::EditBox* box) override;
    void editBoxEditingDidEnd(eng::EditBox* box) override;
    void editBoxTextChanged(eng::EditBox* box, const std::string& text) override;
    void editBoxReturn(eng::EditBox* box) override;

    void menusavePasswordCallBack();
    void menuSureCallBack();
    void rejistFun();
    void fun();
    void onLogonLobbyClick(const char* account, const char* password);
    void onLogonLobby(const char* account, const Digest16& digest);
    void onRegistOrLogonCallback(CMD_MB_LogonRsp answer);
    void registListFinCallback();
    void onDisconnectedCallback(ENUM_DISC_REASON reason);
    void delayUpdate(float dt);
    void connectFail(const char* text);
    void menuBackCallBack();
    void menuRegisCallBack();
    void menuCancelCallBack();

    eng::EditBox* accountBox() const { return account_; }
    eng::EditBox* passwordBox() const { return password_; }
    bool isEdited() const { return edited_; }

private:
    void buildDialog();
    void sendLogon(const Digest16& digest);
    // The failure prompt (z 10) or the input prompt (z 3), tag 1.
    void showPrompt(const std::string& text, bool failure);
    eng::Node* checkMark() const;

    eng::EditBox* account_ = nullptr;   // children of the pop box
    eng::EditBox* password_ = nullptr;  // masked
    bool remember_ = false;             // mirrors "isSavePassword"
    bool edited_ = false;
    std::string confirmedAccount_;
    // Only for a typed password: its digest, stored on acceptance.
    Digest16 confirmedDigest_;
    bool typedPassword_ = false;
    // Accepted, the lobby's lists still due: a close by the server then
    // would leave the player under the busy layer with nothing to wait for.
    bool awaitingLists_ = false;
    CallbackGuard guard_;
};

#pragma once
// The bank password gate between the bottom bar's bank button and the bank
// dialog: it asks for the bank password, checks its form, has the lobby
// server check it with a bank query and, once accepted, opens BankClass on
// its own parent (z 4, tag 204) and goes away. It stores nothing; the typed
// password reaches SingleClass's bankPassword only as the bank opens.
//
//   if (auto* gate = BankPasswordClass::create()) {
//       bar->addChild(gate, BankPasswordClass::kZ, BankPasswordClass::kTag);
//   }
//
// Creating it makes its lobby callbacks the lobby client's; its prompt is
// its child kTagPrompt (the back key removes that first, then the gate).
#include <string>

#include "CallbackGuard.h"
#include "Protocol/DiscReason.h"
#include "Protocol/LobbyRecords.h"
#include "engine/EditBox.h"
#include "engine/Node.h"

class BankPasswordClass : public eng::Layer, public eng::EditBoxDelegate {
public:
    static constexpr int kTag = 200;
    static constexpr int kZ = 5;
    static constexpr int kTagMenu = 1043;
    static constexpr int kTagOk = 1042;
    static constexpr int kTagSpinner = 1041;  // of the frame
    static constexpr int kTagPrompt = 1044;

    static BankPasswordClass* create();
    bool init() override;
    ~BankPasswordClass() override;

    void confirmBtn();
    void bankCloseBtn();
    void bankPasswordSeverVerification(const char* password, unsigned int userId);
    void onUserSaveServiceCallback(CMD_GP_UserServiceRsp answer);
    void onDisconnectedCallback(ENUM_DISC_REASON reason);
    void connectFail(const char* text);
    void removeDialog(eng::Node* prompt);

    eng::EditBox* passwordBox() const { return box_; }
    bool checking() const { return step_ == Step::Checking; }
    // From an OK that passed the form checks until the request ends or the
    // bank takes the gate's place; OK does nothing meanwhile.
    bool busy() const { return step_ != Step::Idle; }

private:
    enum class Step { Idle, Sending, Checking, Opening };

    void passwordInputInit();
    void endCheck();

    std::string typed_;  // the box's text at the last OK
    eng::Node* frame_ = nullptr;
    float w_ = 0;
    float h_ = 0;
    eng::EditBox* box_ = nullptr;
    Step step_ = Step::Idle;
    CallbackGuard guard_;
};

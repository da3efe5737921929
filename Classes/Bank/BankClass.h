#pragma once
// The bank dialog: the gold carried and the gold in the bank, the deposit and
// withdrawal tab (DepositRemove), the gift tab (GiveClass) and the receiver
// confirmation of a gift (FrienInformation). It is opened only once the lobby
// server has accepted the bank password, which the opener leaves in
// SingleClass's bankPassword:
//
//   SingleClass::singleClass()->bankPassword = typed;
//   if (auto* bank = BankClass::create()) {        // sends nothing when built
//       parent->addChild(bank, BankClass::kZ, BankClass::kTag);
//   }
//
// BankPasswordClass and AgainSetNewBankPassword do this; other screens open
// those two, never the bank itself. While it is open the dialog holds the
// lobby client's user-service and disconnect callbacks for itself, its two
// panels and the confirmation, which act only through it.
//
// How it closes: the close button and the lobby's back key run bankCloseBtn.
// Over a bottom bar (BottomFunction) it then writes the carried gold into the
// bar's gold label; a parent that is a BankHost is told instead. However it
// leaves the tree, it empties bankPassword.
#include <cstdint>
#include <functional>

#include "CallbackGuard.h"
#include "ModeScene.h"
#include "Protocol/DiscReason.h"
#include "Protocol/LobbyRecords.h"
#include "engine/Node.h"

namespace eng {
class Label;
class MenuItemToggle;
}  // namespace eng

class DepositRemove;
class GiveClass;

// A parent of the bank dialog other than the bottom bar that wants to hear
// that the bank closed through bankCloseBtn.
class BankHost {
public:
    virtual ~BankHost() = default;
    // The carried gold as the bank last knew it (below 0: never known).
    virtual void onBankClosed(long long carriedGold) = 0;
};

class BankClass : public eng::Layer, public LobbyBankDialog {
public:
    static constexpr int kTag = 204;
    static constexpr int kZ = 4;
    // Children by tag (the panels, the confirmation and the back key use them).
    static constexpr int kTagFrame = 887;
    static constexpr int kTagMenu = 555;
    static constexpr int kTagDepositToggle = 111;
    static constexpr int kTagGiftToggle = 222;
    static constexpr int kTagCarriedValue = 666;
    static constexpr int kTagBankValue = 777;
    static constexpr int kTagDepositPanel = 333;
    static constexpr int kTagGiftPanel = 444;
    static constexpr int kTagRefreshSpinner = 999;  // of the frame
    static constexpr int kTagConfirm = 888;
    static constexpr int kTagPrompt = 131;

    // The one request of the dialog, its panels or the confirmation that is out.
    enum class Request { None, Refresh, Deposit, Withdraw, Lookup, Gift };

    static BankClass* create();
    bool init() override;
    void onExit() override;
    ~BankClass() override;

    // The bank dialog that holds `node` (a panel, the confirmation), or nullptr.
    static BankClass* of(eng::Node* node);

    int depositTabShown() const override { return depositTabShown_; }
    void depositRemoveShow();
    void giveShow();
    void rershBtn();
    void userBankGold(unsigned int userId);
    void imageGifBuffCreate();
    void bankCloseBtn() override;
    void onUserSaveServiceCallback(CMD_GP_UserServiceRsp answer);
    void onDisconnectedCallback(ENUM_DISC_REASON reason);
    void connectFail(const char* text);
    void removeDialog(eng::Node* prompt);

    // For the panels and the confirmation: sends once the transport is free
    // and marks `what` as out; `start` is the lobby client's operation, and
    // `notStarted` runs (with nothing out) when it does not start.
    void sendRequest(Request what, std::function<bool()> start, std::function<void()> notStarted);
    Request pendingRequest() const { return pending_; }
    // A connection lost while a gift was out leaves its outcome unknown: the
    // balances are refreshed before the next look-up.
    bool balancesStale() const { return balancesStale_; }
    // Refreshes, then runs the gift panel's look-up again.
    void refreshBeforeLookup();

    eng::Node* frame() const { return frame_; }
    DepositRemove* depositPanel() const;
    GiveClass* giftPanel() const;

private:
    void bankBackground();
    void showBalances(int64_t carried, int64_t banked);
    void endRequest(Request was);
    eng::Label* value(int tag) const;
    eng::MenuItemToggle* toggle(int tag) const;

    float w_ = 0;
    float h_ = 0;
    int depositTabShown_ = 1;
    eng::Node* frame_ = nullptr;
    Request pending_ = Request::None;
    bool balancesStale_ = false;
    bool lookupAfterRefresh_ = false;
    CallbackGuard guard_;
};

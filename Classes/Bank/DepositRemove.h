#pragma once
// The deposit and withdrawal tab of the bank dialog: one amount box and two
// buttons. It checks the typed amount against the fixed limit and the
// balances the lobby client keeps, sends one request through the bank dialog
// and leaves the answer to it (which removes this panel's spinner and shows
// the server's message). It registers no callbacks of its own.
#include <string>

#include "Bank/AmountPanel.h"

class DepositRemove : public AmountPanel {
public:
    // Children by tag (the bank dialog and the back key use them).
    static constexpr int kTagMenu = 301;
    static constexpr int kTagSpinner = 3001;
    static constexpr int kTagPrompt = 3002;
    // A deposit below this is refused.
    static constexpr long long kSmallestDeposit = 2000;

    DepositRemove();
    static DepositRemove* create();
    bool init() override;

    void onSaveScoreClick();
    void onTakeScoreClick();
    void onUserDepositNumber(unsigned int userId, const char* amountText);
    void onTakeRemoveNumber(unsigned int userId, const char* amountText, const char* bankPassword);
    void ConnectFailureInit(const char* text);

private:
    void depositAndRemoveinit();
};

#pragma once
// The gift tab of the bank dialog: the amount and the receiver's game id. Its
// give button checks them and asks the lobby server, through the bank dialog,
// who the receiver is; the bank dialog then opens the receiver confirmation
// (FrienInformation), whose sure button sends the gift. It registers no
// callbacks of its own.
#include <cstdint>
#include <string>

#include "Bank/AmountPanel.h"

class GiveClass : public AmountPanel {
public:
    // Children by tag (the bank dialog and the back key use them).
    static constexpr int kTagGameIdBox = 200;
    static constexpr int kTagAmountBox = 201;
    static constexpr int kTagSpinner = 202;
    static constexpr int kTagPrompt = 203;

    GiveClass();
    static GiveClass* create();
    bool init() override;

    void onTransferClick();
    void onUserInfoClick(const char* amountText, const char* gameIdText);
    void goldGiveFail(const char* text);

    // The game id of the last look-up that went out.
    uint32_t lookedUpGameId() const { return lookedUpGameId_; }
    eng::EditBox* gameIdBox() const { return gameId_; }

    // Keys of "fonts/loginStr.xml" of this client: a game id that is not 1
    // to 10 digits within 32 bits.
    static constexpr const char* kWrongGameIdKey = "bankGameIdWrong";

private:
    void giveinit();

    eng::EditBox* gameId_ = nullptr;
    uint32_t lookedUpGameId_ = 0;
};

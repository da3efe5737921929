#pragma once
// The receiver confirmation of a gift: the receiver's game id and nickname
// and the amount, from SingleClass's transferTargetId, transferTargetNick and
// transferAmount as the bank dialog left them. Its sure button sends the gift
// through the bank dialog, which also handles the answer; close and cancel
// send nothing. Modal: its frame swallows every touch.
#include <cstdint>
#include <string>

#include "engine/Node.h"

class FrienInformation : public eng::Layer {
public:
    // Children by tag (the bank dialog and the back key use them).
    static constexpr int kTagFrame = 3003;
    static constexpr int kTagSpinner = 3002;  // of the frame
    static constexpr int kTagPrompt = 3004;   // of the frame

    static FrienInformation* create();
    bool init() override;

    void onGiveGoldBtn();
    void onUserTransfer(long long amount, const char* receiverIdText, int userId,
                        const char* bankPassword);
    void FriendInforCloseBtn();
    void friendDialogBtn(eng::Node* prompt);
    void setImageGifCreate();
    static bool isHaveChinese(const char* text);
    // The nickname as shown: at most 26 characters, 20 when any is not ASCII,
    // with "..." where it was cut.
    static std::string shownNickname(const std::string& nick);

private:
    void showPrompt(const char* text);

    eng::Node* frame_ = nullptr;
    float w_ = 0;
    float h_ = 0;
};

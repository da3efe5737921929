#pragma once
// One prize of the award shop, over the shop (tag 88): its picture and texts
// and the exchange: the bank password checked by the lobby server, the
// prize confirmed by name, then the exchange request. A visitor still on the
// default password is asked to set a bank password first.
#include <array>
#include <string>

#include "Bank/BankClass.h"
#include "Protocol/DiscReason.h"
#include "Protocol/LobbyRecords.h"
#include "Rewards/LobbyCallbacks.h"
#include "engine/Node.h"
#include "engine/Ref.h"

namespace eng {
class EditBox;
class Sprite;
}  // namespace eng

// A bank opened over the details (by the first-bank-password dialog) tells
// them its carried gold when it closes; the shop's bottom bar shows it.
class AwardInformation : public eng::Layer, public BankHost {
public:
    static constexpr int kTagBank = 204;
    static constexpr int kTagPasswordFrame = 155;
    static constexpr int kTagPasswordBox = 156;
    static constexpr int kTagProtect = 158;
    static constexpr int kTagConfirm = 159;
    static constexpr int kTagPrompt = 160;
    static constexpr int kTagSafetyTips = 206;
    static constexpr int kTagNewBankPassword = 207;

    static AwardInformation* create();
    AwardInformation();
    ~AwardInformation() override;
    void onEnter() override;
    void onExit() override;

    void backMenuCallBack();
    void getAwardMenuCallBack();
    void confirmMenuCallBack();
    void cancelMenuCallBack();
    void createAwardInforPromptLayer();
    void getAwardInforSure();
    void getAwardInforCancel();
    void SafetyTipsModifyPassword();
    void SafetyTipsMdifyCloseBtn(eng::Node* reminder);
    void onGotoModifyPasswordBtn(eng::Node* reminder);
    void createProtectLayer();
    void createpromptLayer(const std::string& text);
    void closePromptLayer();
    void onUserSaveServiceCallback(const CMD_GP_UserServiceRsp& answer);
    void onDisconnectedCallback(ENUM_DISC_REASON reason);
    void connectFail();
    void onBankClosed(long long carriedGold) override;

    // Set by the shop before the details enter the scene.
    int awardIndex = 0;
    std::string awardNameText;
    std::string awardConditionText;
    std::string awardRequestText;
    std::string awardDescriptionText;

    // Tests.
    eng::EditBox* passwordInput() const { return passwordBox; }
    bool waiting() const { return getChildByTag(kTagProtect) != nullptr; }

private:
    void showPasswordBox();
    void takeCallbacks();
    // Registers the callbacks again (a dialog over the details may have
    // taken them) and shows the protect layer.
    void beginRequest();
    void requestNotStarted();

    std::array<eng::RefPtr<eng::Sprite>, 10> awardPictures;
    eng::EditBox* passwordBox = nullptr;
    LobbyCallbacks callbacks_;
    bool built_ = false;
};

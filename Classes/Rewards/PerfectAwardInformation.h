#pragma once
// The prize-claim form over the award shop (tag 87): the player's mobile
// number, full name, address and QQ number, filled from what the lobby
// server holds and saved with the personal-details change. The address box
// edits the whole text and shows it fitted to the box once editing ends.
#include <string>

#include "Protocol/DiscReason.h"
#include "Protocol/LobbyRecords.h"
#include "Rewards/LobbyCallbacks.h"
#include "UserClass.h"
#include "engine/EditBox.h"
#include "engine/Node.h"

class PerfectAwardInformation : public eng::Layer, public eng::EditBoxDelegate {
public:
    static constexpr int kTagPrompt = 14;
    static constexpr int kTagFrame = 15;
    static constexpr int kTagProtect = 1116;
    static constexpr float kAddressWidth = 100;
    // A request's wait under the protect layer.
    static constexpr float kTimeout = 35;
    static constexpr const char* kTimeoutKey = "requestTimeout";
    // The room of the record's fields in UTF-16 units; a text that fills its
    // field has no zero unit after it, since the server reads the field whole.
    static constexpr size_t kRealNameUnits = 16;
    static constexpr size_t kAddressUnits = 128;
    static constexpr int kRealNameCharacters = 16;  // the box's limit

    static PerfectAwardInformation* create();
    PerfectAwardInformation();
    ~PerfectAwardInformation() override;
    void onEnter() override;
    void onExit() override;

    void askForUserInf();
    void confirmMenuCallBack();
    void PerfectInformation(const std::string& mobile, const std::string& realName,
                            const std::string& address, const std::string& qq);
    void cancelMenuCallBack();
    void closeMenuCallBack();
    void onUserServiceCallback(const CMD_GP_UserServiceRsp& answer);
    void onDisconnectedCallback(ENUM_DISC_REASON reason);
    void connectFail();
    void createProtectLayer();
    void createPromptLayer(const std::string& text);
    void closePromptLayer();
    void setEditAddress(const std::string& address);

    void editBoxEditingDidBegin(eng::EditBox* box) override;
    void editBoxEditingDidEnd(eng::EditBox* box) override;
    void editBoxTextChanged(eng::EditBox* box, const std::string& text) override;
    void editBoxReturn(eng::EditBox* box) override;

    // The check messages' key for these entries, or empty when all pass.
    static std::string checkEntries(const std::string& mobile, const std::string& realName,
                                    const std::string& address, const std::string& qq);

    // Tests.
    eng::EditBox* mobileInput() const { return mobileBox; }
    eng::EditBox* realNameInput() const { return realNameBox; }
    eng::EditBox* addressInput() const { return addressBox; }
    eng::EditBox* qqInput() const { return qqBox; }
    const std::string& address() const { return fullAddress; }
    bool waiting() const { return getChildByTag(kTagProtect) != nullptr; }

private:
    void endRequest();

    eng::EditBox* mobileBox = nullptr;
    eng::EditBox* realNameBox = nullptr;
    eng::EditBox* addressBox = nullptr;
    eng::EditBox* qqBox = nullptr;
    uint8_t closeAfterPrompt = 0;
    std::string fullAddress;
    std::string serverFullAddress;
    std::string shortAddress;
    std::string serverShortAddress;
    UserClass textFitter;
    LobbyCallbacks callbacks_;
    bool built_ = false;
};

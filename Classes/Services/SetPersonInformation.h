#pragma once
// The personal-information screen: account name, user type, game id,
// nickname, gold and level title. The nickname is changed here: the save
// button fetches the personal details, and once they have arrived a
// confirmation sends them back whole with the new nickname. It also opens the
// avatar chooser, the sound settings, the bank-password dialogs and the share
// page.
#include <array>
#include <cstdint>
#include <string>

#include "Android/AndroidClass.h"
#include "CallbackGuard.h"
#include "Protocol/DiscReason.h"
#include "Protocol/LobbyRecords.h"
#include "UserClass.h"
#include "engine/EditBox.h"
#include "engine/Node.h"

namespace eng {
class MenuItem;
}

class SetPersonInformation : public eng::Layer, public eng::EditBoxDelegate {
public:
    static constexpr int kTagBackground = 102;
    static constexpr int kTagAvatar = 400;
    static constexpr int kTagProtect = 157;
    static constexpr int kTagConfirm = 158;
    static constexpr int kTagPrompt = 99;
    static constexpr int kTagBox = 159;
    static constexpr int kTagMenu = 156;
    static constexpr int kTagSave = 15858;
    static constexpr int kTagReplaceHead = 200;
    static constexpr int kTagReplaceHeadPrompt = 210;
    static constexpr int kTagVoice = 201;
    static constexpr int kTagAmendBankPassword = 204;
    static constexpr int kTagAmendBankPasswordPrompt = 130;
    static constexpr int kTagNewBankPassword = 205;
    static constexpr int kTagNewBankPasswordPrompt = 1041;
    // The avatar's z; the dialogs opened from here lie above it.
    static constexpr int kAvatarZ = 3;
    static constexpr int kDialogZ = 5;
    static constexpr int kNewBankPasswordZ = 6;
    static constexpr int kMaxNicknameCharacters = 16;
    static constexpr float kShareLock = 0.5f;

    static eng::Scene* createScene();
    static SetPersonInformation* create();
    SetPersonInformation();
    ~SetPersonInformation() override;
    void onEnter() override;

    void createFrame();
    void getUserLevel();
    // Gold in full below 10000, else its leading digits with the unit.
    static std::string getStringByInt(long long gold);

    void BackMenu();
    void shareMenu();
    void callShareCallBack();
    void changeHeadPictureMenuCallBack();
    void setVoiceMenuCallBack();
    void amendBankPasswordMenuCallBack();
    void personInformationSaveCallBack();
    void nickNamePrompConfirmMenuCallBack();
    void nickNamePrompCancelMenuCallBack();
    void askForServeInfor();
    void nickNameAskForServeSave();
    void onUserServiceCallback(CMD_GP_UserServiceRsp answer);
    void onDisconnectedCallback(ENUM_DISC_REASON reason);
    void connectFail();
    void createProtectLayer();
    void createPromptLayer(const char* text);
    void closePromptLayer();
    void setReplaceHeadSprite(uint16_t faceId);
    void onKeyReleased();

    void editBoxEditingDidBegin(eng::EditBox* box) override;
    void editBoxEditingDidEnd(eng::EditBox* box) override;
    void editBoxTextChanged(eng::EditBox* box, const std::string& text) override;
    void editBoxReturn(eng::EditBox* box) override;

    // Tests.
    eng::EditBox* nicknameBox() const { return nicknameBox_; }
    const std::string& fullNickname() const { return fullNickname_; }
    eng::MenuItem* shareButton() const { return shareButton_; }
    bool detailsArrived() const { return detailsArrived_; }

private:
    enum class Request { None, Details, Change };
    void build();
    void showConfirmation();
    void endRequest();
    eng::Node* background() const;

    eng::EditBox* nicknameBox_ = nullptr;  // a child of the background
    UserClass user_;
    uint32_t gameId_ = 0;
    int64_t gold_ = 0;
    bool accountSignIn_ = false;
    AndroidClass android_;
    std::string fullNickname_;
    std::string openingNickname_;
    std::string shownNickname_;
    std::string openingShownNickname_;
    eng::MenuItem* shareButton_ = nullptr;
    // The personal details of the last answer, sent back with a new nickname.
    CMD_GP_ModifyIndividualUserReq details_;
    bool detailsArrived_ = false;
    Request request_ = Request::None;
    bool built_ = false;
    CallbackGuard guard_;
};

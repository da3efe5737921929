/*
 * Builds the player's profile screen and runs a nickname change as two requests. Saving first
 * queries the player's details, then asks for confirmation, and only then sends the details back
 * with the new nickname; request_ tells the shared answer handler which step is out. fullNickname_
 * is the name that is sent, shownNickname_ its shortened form for the box, and the opening pair is
 * what an emptied box returns to. Prompts, dialogs and request layers are children found again by
 * tag, which lets the back key close them one at a time.
 */
#include "Services/SetPersonInformation.h"

#include <cstdio>
#include <cstring>

#include "Bank/AgainSetNewBankPassword.h"
#include "Bank/AmendBankPassword.h"
#include "Bank/BankShared.h"
#include "Betting/MoneyText.h"
#include "LobbyAddress.h"
#include "LobbyEngine.h"
#include "LobbyLayout.h"
#include "ModeScene.h"
#include "NetEngine.h"
#include "Protocol/Encoding.h"
#include "Services/ReplaceHead.h"
#include "Services/ServiceLayers.h"
#include "SetGameVoice.h"
#include "ShellText.h"
#include "SingleClass.h"
#include "VisibleRect.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scale9Sprite.h"
#include "engine/SettingsStore.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"

namespace {

// The length limit passed when the server's message is read for a prompt.
constexpr size_t kMessageUnits = 128;
constexpr eng::Color3B kCaptionColor{162, 165, 166};
constexpr eng::Color3B kValueColor{255, 222, 0};

// The form's text of a personal-details type, with its room in units.
uint16_t* formField(CMD_GP_ModifyIndividualUserReq& f, uint16_t type, size_t& units) {
    // The pointer leads into f itself, so writing through it fills the form. units is the whole
    // array, including the place of the closing zero. A type handed in from kPersonalDetailFields
    // needs a case here, as the default gives nullptr and no room.
    switch (type) {
        case DTP_NICKNAME:
            units = Name16::kUnits;
            return f.nickName.data;
        case DTP_TEXT3:
            units = decltype(f.text3)::kUnits;
            return f.text3.data;
        case DTP_TEXT2:
            units = decltype(f.text2)::kUnits;
            return f.text2.data;
        case DTP_REAL_NAME:
            units = decltype(f.realName)::kUnits;
            return f.realName.data;
        case DTP_TEXT6:
            units = decltype(f.text6)::kUnits;
            return f.text6.data;
        case DTP_MOBILE_PHONE:
            units = decltype(f.mobile)::kUnits;
            return f.mobile.data;
        case DTP_QQ:
            units = decltype(f.qq)::kUnits;
            return f.qq.data;
        case DTP_TEXT5:
            units = decltype(f.text5)::kUnits;
            return f.text5.data;
        case DTP_ADDRESS:
            units = decltype(f.address)::kUnits;
            return f.address.data;
        default:
            units = 0;
            return nullptr;
    }
}

eng::Label* addLabel(eng::Node* parent, const std::string& text, eng::Vec2 at, eng::Color3B color) {
    auto* label = eng::Label::create(text, "", 8);
    // Anchored at the left middle, so `at` is where the text starts and values of different
    // lengths line up in a column.
    label->setAnchorPoint({0, 0.5f});
    label->setPosition(at);
    label->setColor(color);
    parent->addChild(label, 1);
    return label;
}

}  // namespace

eng::Scene* SetPersonInformation::createScene() {
    return shell::sceneWith<SetPersonInformation>();
}

SetPersonInformation* SetPersonInformation::create() {
    return eng::createObject<SetPersonInformation>();
}

SetPersonInformation::SetPersonInformation() {
    bank::takeLobbyCallbacks(
        guard_, [this](CMD_GP_UserServiceRsp r) { onUserServiceCallback(r); },
        [this](ENUM_DISC_REASON r) { onDisconnectedCallback(r); });
}

// The box holds this screen as its delegate; clearing that keeps a late editing event from
// reaching a destroyed object. The box exists only once createFrame has run.
SetPersonInformation::~SetPersonInformation() {
    if (nicknameBox_) {
        nicknameBox_->setDelegate(nullptr);
    }
}

// Can run more than once for the same screen. Each entry forgets the details of the one before,
// while built_ keeps the nodes from being added twice.
void SetPersonInformation::onEnter() {
    eng::Layer::onEnter();
    details_ = CMD_GP_ModifyIndividualUserReq();
    detailsArrived_ = false;
    if (!built_) {
        built_ = true;
        build();
    }
}

// Finds the sprite only after build has added it, so createFrame and getUserLevel must run later
// than that.
eng::Node* SetPersonInformation::background() const {
    return getChildByTag(kTagBackground);
}

// The lobby's values are taken first because createFrame reads gameId_, gold_ and accountSignIn_.
// Places are fractions of the background's size, so the layout follows the picture.
void SetPersonInformation::build() {
    auto* lobby = LobbyEngine::getInstance();
    gameId_ = lobby->getGameId();
    gold_ = lobby->getScore();
    accountSignIn_ = eng::SettingsStore::instance().getBool("UserOrVisitorSinin");
    auto* bg = eng::Sprite::create("common/blackBg.png");
    bg->setPosition(VisibleRect::center());
    addChild(bg, 0, kTagBackground);
    const float w = bg->getContentSize().width;
    const float h = bg->getContentSize().height;
    lobby::addPicture(bg, "common/titleBg.png", {w / 2, h / 12 * 11}, 0);
    lobby::addPicture(bg, "SetPresonInformation/personInformationTitle.png",
                      {w / 2, h / 12 * 11 + 2}, 1);

    auto* save =
        lobby::button("SetPresonInformation/personInformationSave.png",
                      "SetPresonInformation/personInformationSave-1.png",
                      {w / 5 * 3, h / 50 * 22 - 1}, [this] { personInformationSaveCallBack(); });
    save->setTag(kTagSave);
    // Kept in a member because shareMenu disables the button and a later action enables it again.
    shareButton_ = lobby::button("SetPresonInformation/shareForNet .png",
                                 "SetPresonInformation/shareForNet -1.png",
                                 {w / 15 * 14, h / 12 * 11 + 2}, [this] { shareMenu(); });
    auto* menu = eng::Menu::create(
        {lobby::button("common/titleBackNormal.png", "common/titleBackSelected.png",
                       {w / 15, h / 12 * 11 + 2}, [this] { BackMenu(); }),
         lobby::button("SetPresonInformation/changeHeadPicture.png",
                       "SetPresonInformation/changeHeadPicture-1.png", {w / 60 * 9, h / 48 * 23},
                       [this] { changeHeadPictureMenuCallBack(); }),
         save,
         lobby::button("SetPresonInformation/amendBankPassword.png",
                       "SetPresonInformation/amendBankPassword-1.png", {w / 2, h / 50 * 7},
                       [this] { amendBankPasswordMenuCallBack(); }),
         lobby::button("SetPresonInformation/setVoice.png", "SetPresonInformation/setVoice-1.png",
                       {w / 60 * 9, h / 24 * 9}, [this] { setVoiceMenuCallBack(); }),
         shareButton_});
    // With the menu at the background's origin, the buttons' places are background coordinates.
    menu->setPosition(0, 0);
    bg->addChild(menu, 1, kTagMenu);

    createFrame();

    auto* keys = eng::KeyListener::create();
    keys->onKeyReleased = [this](eng::KeyCode key, eng::Event*) {
        eng::debugLog("SetPersonInformation::onKeyReleased");
        if (key == eng::KeyCode::Back) {
            onKeyReleased();
        }
    };
    eventDispatcher().addListener(keys, this);
}

void SetPersonInformation::createFrame() {
    eng::Node* bg = background();
    const float w = bg->getContentSize().width;
    const float h = bg->getContentSize().height;
    lobby::addPicture(bg, "common/getRewardFrame.png", {w / 2, h / 64 * 33}, 0);

    auto* avatar = user_.userHead();
    avatar->setPosition(w / 60 * 9 + 0.5f, h / 48 * 31 + 1);
    // A child of the layer and not of the background, because setReplaceHeadSprite looks for the
    // tag among the layer's children.
    addChild(avatar, kAvatarZ, kTagAvatar);
    lobby::addPicture(this, "mirovel/bankerPicT.png", {w / 60 * 9 + 1, h / 48 * 31}, 1);
    lobby::addPicture(bg, "SetPresonInformation/headPictureBackgrond.png",
                      {w / 60 * 9, h / 48 * 29}, 0);

    auto* lobby = LobbyEngine::getInstance();
    // Captions start at 14/48 and 33/48 of the width, their values at 19/48 and 39/48. On a
    // background 480 wide that is 140 and 330, with the values at 190 and 390.
    const auto caption = [&](const char* key, eng::Vec2 at) {
        addLabel(bg, services::text(services::kPersonStrings, key), at, kCaptionColor);
    };
    std::string account;
    if (accountSignIn_) {
        Name16 name;
        lobby->getAccounts(name.data);
        account = name.toUtf8();
    } else {
        account = android_.androidVisitorName();
    }
    caption("userName", {w / 48 * 14, h / 50 * 32});
    addLabel(bg, account, {w / 48 * 19, h / 50 * 32}, kValueColor);
    caption("userType", {w / 48 * 14, h / 50 * 27});
    addLabel(bg, shell::stringsText("visitor"), {w / 48 * 19, h / 50 * 27}, kValueColor);
    caption("userID", {w / 48 * 33, h / 50 * 32});
    char id[16];
    // A 32-bit value needs at most twelve bytes, a sign, ten digits and the closing zero, so
    // sixteen are enough.
    std::snprintf(id, sizeof id, "%d", static_cast<int>(gameId_));
    addLabel(bg, id, {w / 48 * 39, h / 50 * 32}, kValueColor);
    caption("nickName", {w / 48 * 14, h / 50 * 22});
    caption("money", {w / 48 * 33, h / 50 * 27});
    addLabel(bg, getStringByInt(gold_), {w / 48 * 39, h / 50 * 27}, kValueColor);
    caption("userLevel", {w / 48 * 33, h / 50 * 22});
    getUserLevel();

    for (eng::Vec2 at :
         {eng::Vec2(w / 48 * 20, h / 50 * 31), eng::Vec2(w / 48 * 20, h / 50 * 25.5f),
          eng::Vec2(w / 48 * 39, h / 50 * 31), eng::Vec2(w / 48 * 20, h / 50 * 20),
          eng::Vec2(w / 48 * 39, h / 50 * 25.5f), eng::Vec2(w / 48 * 39, h / 50 * 20)}) {
        lobby::addPicture(bg, "SetPresonInformation/line.png", at, 0);
    }

    const eng::Vec2 boxAt{w / 48 * 22, h / 50 * 22 - 1};
    lobby::addPicture(bg, "SetPresonInformation/nickNameEditBox.png", boxAt, 0);
    Name16 nick;
    lobby->getNickName(nick.data);
    // Both names start out equal, at most 127 bytes long. Until the player types, fullNickname_ is
    // the current nickname, and saving sends just that.
    fullNickname_ = openingNickname_ = nick.toUtf8().substr(0, 127);
    // The shortened copy is for display only; requests take fullNickname_.
    shownNickname_ = openingShownNickname_ = user_.interceptString(openingNickname_, 52);
    nicknameBox_ = eng::EditBox::create({70, 15}, eng::Scale9Sprite::create());
    nicknameBox_->setPosition(boxAt);
    nicknameBox_->setFont("Arial", 8);
    nicknameBox_->setFontColor(eng::Color3B{78, 98, 124});
    nicknameBox_->setText(shownNickname_);
    nicknameBox_->setTitle(services::text(services::kPersonStrings, "nickName"));
    nicknameBox_->setMaxLength(kMaxNicknameCharacters);
    // Set after the first setText, so filling the box cannot come back to this screen as an edit.
    nicknameBox_->setDelegate(this);
    nicknameBox_->setReturnType(eng::EditBox::ReturnType::Done);
    nicknameBox_->setBackFlag(1);
    bg->addChild(nicknameBox_, 2);
}

// Turns experience into a key and the key into a title: 200 experience gives "LevelItem3", and the
// text under that key is shown.
void SetPersonInformation::getUserLevel() {
    eng::Node* bg = background();
    const float w = bg->getContentSize().width;
    const float h = bg->getContentSize().height;
    const std::string key = services::levelKey(LobbyEngine::getInstance()->getExperience());
    addLabel(bg, shell::stringsText(key), {w / 48 * 39, h / 50 * 22}, kValueColor);
}

std::string SetPersonInformation::getStringByInt(long long gold) {
    return betting::getStringByInt(gold);
}

// ---- the nickname box

void SetPersonInformation::editBoxEditingDidBegin(eng::EditBox* box) {
    // Editing starts from the whole name, as the shortened one in the box would lose the rest.
    box->setText(fullNickname_);
}

void SetPersonInformation::editBoxEditingDidEnd(eng::EditBox*) {}

void SetPersonInformation::editBoxTextChanged(eng::EditBox* box, const std::string& text) {
    if (text.empty()) {
        // Emptying the box brings back the nickname the screen opened with.
        box->setText(openingShownNickname_);
        fullNickname_ = openingNickname_;
        shownNickname_ = openingShownNickname_;
        return;
    }
    // Keeps the two forms apart: the entry becomes the name to send, and the box goes back to the
    // shortened form.
    fullNickname_ = text;
    shownNickname_ = user_.interceptString(text, 54);
    box->setText(shownNickname_);
}

// Editing that ends without a change leaves the full name that editBoxEditingDidBegin put in, and
// this swaps it for the short one. After a change the box already holds shownNickname_.
void SetPersonInformation::editBoxReturn(eng::EditBox* box) {
    if (box->getText() == fullNickname_) {
        box->setText(shownNickname_);
    }
}

// ---- the nickname change

void SetPersonInformation::personInformationSaveCallBack() {
    askForServeInfor();
}

// The first step of a save. The change request carries a whole form, so the current details are
// fetched first, and their arrival opens the confirmation. The new nickname is not sent yet.
void SetPersonInformation::askForServeInfor() {
    auto* lobby = LobbyEngine::getInstance();
    // The constructor has passed these handlers on already, but the chooser gives its own to
    // bank::takeLobbyCallbacks when it opens over this screen, so they are registered again for
    // each query.
    lobby->registNetEngine(NetEngine::getInstance());
    lobby->registUserServiceCallback(
        guard_.wrap([this](CMD_GP_UserServiceRsp r) { onUserServiceCallback(r); }));
    lobby->registDiscCallback(
        guard_.wrap([this](ENUM_DISC_REASON r) { onDisconnectedCallback(r); }));
    createProtectLayer();
    CMD_GP_QueryIndividual query;
    query.userId = lobby->getUserId();
    lobby->getPasswordUniCode(query.password.data);
    // Set before the send, so that the answer finds the step it belongs to; only Details leads on
    // to the confirmation.
    request_ = Request::Details;
    detailsArrived_ = false;
    if (!lobby->queryIndividual(query, LobbyAddress::host(), LobbyAddress::port())) {
        // Unlike the change, this step does not switch all input off, so only the request state
        // and the protect layer are undone.
        request_ = Request::None;
        removeChildByTag(kTagProtect);
        createPromptLayer(shell::stringsText("Disconect").c_str());
    }
}

void SetPersonInformation::showConfirmation() {
    // Leaves at most one layer under kTagConfirm, the tag by which both buttons and the back key
    // take it away.
    removeChildByTag(kTagConfirm);
    auto* layer = eng::Layer::create();
    shell::swallowTouches(layer);
    addChild(layer, 3, kTagConfirm);
    auto* box = eng::Sprite::create("loginPage/dialogBox.png");
    box->setPosition(VisibleRect::center());
    layer->addChild(box, 3, kTagBox);
    const eng::Size s = box->getContentSize();
    auto* label = eng::Label::create(shell::stringsText("nickNamePromp_1"), "", 10, {146, 60},
                                     eng::HAlign::Center, eng::VAlign::Center);
    label->setTextColor({255, 255, 255, 255});
    label->setPosition(s.width / 2, s.height / 3 * 2 - 20);
    box->addChild(label, 3);
    auto* menu =
        eng::Menu::create({lobby::button("common/sureItem.png", "common/sureItem-1.png",
                                         {s.width / 4, s.height / 3 - 10},
                                         [this] { nickNamePrompConfirmMenuCallBack(); }),
                           lobby::button("common/cancelItem.png", "common/cancelItem-1.png",
                                         {s.width / 4 * 3, s.height / 3 - 10},
                                         [this] { nickNamePrompCancelMenuCallBack(); })});
    menu->setPosition(0, 0);
    box->addChild(menu, 1);
}

void SetPersonInformation::nickNamePrompConfirmMenuCallBack() {
    // Input goes off before the send because a send that fails turns it on again in endRequest.
    // The other way round, a failure would leave the screen locked.
    shell::setAllInput(false);
    nickNameAskForServeSave();
    // Comes last, since the button whose handler is running belongs to this layer.
    removeChildByTag(kTagConfirm);
}

void SetPersonInformation::nickNamePrompCancelMenuCallBack() {
    removeChildByTag(kTagConfirm);
}

// The second step of a save, reached only from the confirmation, so details_ has been filled by
// then.
void SetPersonInformation::nickNameAskForServeSave() {
    createProtectLayer();
    auto* lobby = LobbyEngine::getInstance();
    // Every detail as it arrived, so the change touches only the nickname.
    CMD_GP_ModifyIndividualUserReq form = details_;
    form.one = 1;
    // The user id and password are not among the details an answer fills in, so they are set for
    // each send.
    form.userId = lobby->getUserId();
    lobby->getPasswordUniCode(form.password.data);
    form.nickName.clear();
    // The + 1 counts the closing zero, so it is converted along with the name: "abcd" passes 5
    // bytes. The last argument is the room in the target.
    UTF8toUTF16(fullNickname_.c_str(), static_cast<int>(fullNickname_.size()) + 1,
                form.nickName.data, static_cast<int>(Name16::kUnits));
    request_ = Request::Change;
    if (!lobby->modifyIndividual(form, LobbyAddress::host(), LobbyAddress::port())) {
        // The whole of endRequest is needed here, because the confirm handler has switched input
        // off.
        endRequest();
        createPromptLayer(shell::stringsText("Disconect").c_str());
    }
}

// Undoes the locks of either step. It also clears request_, so a caller that needs to know the
// step must read it first.
void SetPersonInformation::endRequest() {
    request_ = Request::None;
    shell::setAllInput(true);
    removeChildByTag(kTagProtect);
}

void SetPersonInformation::onUserServiceCallback(CMD_GP_UserServiceRsp answer) {
    // Read before endRequest clears it, as the branches below depend on it.
    const Request was = request_;
    endRequest();
    if (answer.kind == USER_SERVICE_INDIVIDUAL) {
        for (const PersonalDetailField& f : kPersonalDetailFields) {
            // A zero byte at payloadOffset passes the field over; otherwise the text starts one
            // byte later. With an offset of 40 the test is on byte 40 and the text begins at 41.
            // The nickname is skipped because the change supplies its own.
            if (f.type == DTP_NICKNAME || answer.payload[f.payloadOffset] == 0) {
                continue;
            }
            size_t units = 0;
            uint16_t* field = formField(details_, f.type, units);
            // Clears the whole field at two bytes a unit, then gives one unit less as the reading
            // limit. A field of 16 units has 32 bytes cleared and room for 15 units of text, so a
            // zero closes it.
            std::memset(field, 0, units * 2);
            answer.reader().utf16(f.payloadOffset + 1u, field, units - 1);
        }
        detailsArrived_ = true;
        // Only details that arrived may go back with the new nickname.
        if (was == Request::Details) {
            showConfirmation();
        }
        return;
    }
    // Success stands for a new nickname only after a change request; only then are the settings,
    // the lobby engine and the opening names brought into line with fullNickname_.
    if (answer.kind == USER_SERVICE_OPERATE_SUCCESS && was == Request::Change) {
        createPromptLayer(answer.text(4, kMessageUnits).c_str());
        Name16 nick;
        UTF8toUTF16(fullNickname_.c_str(), static_cast<int>(fullNickname_.size()) + 1, nick.data,
                    static_cast<int>(Name16::kUnits));
        auto& store = eng::SettingsStore::instance();
        // Account and visitor nicknames have separate keys, so neither kind of sign-in overwrites
        // the other's. A visitor's change is also marked with a flag and flushed at once.
        if (store.getBool("UserOrVisitorSinin")) {
            store.setString("userNickname", fullNickname_);
        } else {
            store.setString("visitorNickName", fullNickname_);
            store.setInt("amendVistorNickName", 1);
            store.flush();
        }
        LobbyEngine::getInstance()->setNickName(nick.data);
        // From here on, emptying the box brings back the new nickname and not the one before the
        // change.
        openingNickname_ = fullNickname_;
        openingShownNickname_ = user_.interceptString(fullNickname_, 52);
        return;
    }
    // A refusal only shows the server's message. fullNickname_ stays as typed, so the player can
    // save again without entering it anew.
    if (answer.kind == USER_SERVICE_OPERATE_SUCCESS ||
        answer.kind == USER_SERVICE_OPERATE_FAILURE) {
        createPromptLayer(answer.text(4, kMessageUnits).c_str());
        return;
    }
    eng::logPrint(eng::LogLevel::Error, "Kovi.C", "SetPersonInformation: answer of kind %d ignored",
                  answer.kind);
}

// Any other reason leads to the prompt even when no request is out.
void SetPersonInformation::onDisconnectedCallback(ENUM_DISC_REASON reason) {
    // A close by the server ends nothing unless it cut a request short.
    if (reason == DISC_REASON_SERVER_CLOSED && request_ == Request::None) {
        return;
    }
    connectFail();
}

void SetPersonInformation::connectFail() {
    // Comes before the prompt, whose button could not be pressed with input still off.
    endRequest();
    createPromptLayer(shell::stringsText("Disconect").c_str());
}

// Removing an earlier layer first means that one removal by tag in endRequest is enough. At 8 it
// lies over the prompt and the confirmation, which are both at 3.
void SetPersonInformation::createProtectLayer() {
    removeChildByTag(kTagProtect);
    addChild(services::protectLayer(), 8, kTagProtect);
}

// A new message replaces the one on show, unlike in the chooser's connectFail, which keeps the
// first. For a box of 200 by 120 the text goes to (100, 60) and the button to (100, 30).
void SetPersonInformation::createPromptLayer(const char* text) {
    if (!text) {
        return;
    }
    removeChildByTag(kTagPrompt);
    auto* layer = services::promptLayer(
        text,
        [](eng::Size s) -> account::PromptLook {
            return {{150, 40},
                    {s.width / 2, s.height / 3 * 2 - 20},
                    {s.width / 2, s.height / 3 - 10},
                    1};
        },
        [this] { closePromptLayer(); }, 3, kTagBox);
    addChild(layer, 3, kTagPrompt);
}

void SetPersonInformation::closePromptLayer() {
    removeChildByTag(kTagPrompt);
}

// ---- the other buttons

void SetPersonInformation::changeHeadPictureMenuCallBack() {
    // create can give null, and then nothing opens. The chooser must be a direct child of this
    // screen, as it calls setReplaceHeadSprite through getParent.
    if (auto* chooser = ReplaceHead::create()) {
        addChild(chooser, kDialogZ, kTagReplaceHead);
    }
}

void SetPersonInformation::setVoiceMenuCallBack() {
    addChild(SetGameVoice::create(), kDialogZ, kTagVoice);
}

void SetPersonInformation::amendBankPasswordMenuCallBack() {
    // While signsInWithDefaultPassword holds, the dialog for setting a new password opens in place
    // of the one for amending it.
    if (!bank::signsInWithDefaultPassword()) {
        if (auto* dialog = AmendBankPassword::create()) {
            addChild(dialog, kDialogZ, kTagAmendBankPassword);
        }
        return;
    }
    // The new-password dialog then only closes after success and opens no bank.
    SingleClass::singleClass()->openBankAfterNewPassword = 0;
    if (auto* dialog = AgainSetNewBankPassword::create()) {
        addChild(dialog, kNewBankPasswordZ, kTagNewBankPassword);
    }
}

void SetPersonInformation::shareMenu() {
    // Disabled before the share starts and enabled by a timed action after kShareLock, so quick
    // repeated touches start only one share.
    shareButton_->setEnabled(false);
    AndroidClass().invokeShare();
    shareButton_->runAction(
        eng::Sequence::create({eng::DelayTime::create(kShareLock),
                               eng::CallFunc::create([this] { callShareCallBack(); })}));
}

void SetPersonInformation::callShareCallBack() {
    shareButton_->setEnabled(true);
}

void SetPersonInformation::BackMenu() {
    eng::Director::getInstance()->replaceScene(ModeScene::createScene());
}

// Called by the chooser once the server has accepted a face. Only the texture changes, so the
// avatar keeps its place and the tag it is found by.
void SetPersonInformation::setReplaceHeadSprite(uint16_t faceId) {
    if (auto* avatar = dynamic_cast<eng::Sprite*>(getChildByTag(kTagAvatar))) {
        avatar->setTexture(UserClass::avatarPath(faceId));
    }
}

void SetPersonInformation::onKeyReleased() {
    // One press closes one thing, and each branch returns. With a prompt open in the chooser, the
    // first press closes the prompt and the second the chooser; a third leaves the scene if
    // nothing else is open.
    if (eng::Node* chooser = getChildByTag(kTagReplaceHead)) {
        if (chooser->getChildByTag(kTagReplaceHeadPrompt)) {
            chooser->removeChildByTag(kTagReplaceHeadPrompt);
        } else {
            chooser->removeFromParent();
        }
        return;
    }
    if (auto* voice = dynamic_cast<SetGameVoice*>(getChildByTag(kTagVoice))) {
        // Closes through the dialog's own cancel handler, so whatever cancelling does there
        // happens for the back key too.
        voice->cancelMenuCallBack();
        return;
    }
    // Both bank dialogs follow the chooser's pattern: the prompt goes first, the dialog on the
    // next press.
    for (const auto& [dialog, prompt] :
         {std::pair{kTagAmendBankPassword, kTagAmendBankPasswordPrompt},
          std::pair{kTagNewBankPassword, kTagNewBankPasswordPrompt}}) {
        if (eng::Node* d = getChildByTag(dialog)) {
            if (d->getChildByTag(prompt)) {
                d->removeChildByTag(prompt);
            } else {
                d->removeFromParent();
            }
            return;
        }
    }
    // The confirmation is looked for first. Removing it does the same as its cancel button, so no
    // change is sent.
    for (int tag : {kTagConfirm, kTagPrompt}) {
        if (getChildByTag(tag)) {
            removeChildByTag(tag);
            return;
        }
    }
    BackMenu();
}

/*
 * Lets the player change the sign-in password: three entries are checked locally, hashed and sent
 * to the lobby server. confirmMenuCallBack switches input off, raises pending_ and sends; the
 * answer, a failed start or a lost connection then goes through endRequest, which undoes the
 * waiting state. An accepted change is written to the settings store and the lobby client before
 * the prompt appears. passwordChanged_ carries that success to closePromptLayer, which then closes
 * the whole dialog.
 */
#include "Services/AmendRegisterPassword.h"

#include "Bank/BankShared.h"
#include "LobbyAddress.h"
#include "LobbyEngine.h"
#include "LobbyLayout.h"
#include "MD5.h"
#include "Services/ServiceLayers.h"
#include "ShellText.h"
#include "VisibleRect.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Scale9Sprite.h"
#include "engine/SettingsStore.h"
#include "engine/Sprite.h"

namespace {

constexpr size_t kMessageUnits = 50;

std::string rewardText(const char* key) {
    return services::text(services::kRewardStrings, key);
}

}  // namespace

AmendRegisterPassword* AmendRegisterPassword::create() {
    return eng::createObject<AmendRegisterPassword>();
}

AmendRegisterPassword::AmendRegisterPassword() {
    bank::takeLobbyCallbacks(
        guard_, [this](CMD_GP_UserServiceRsp r) { onUserServiceCallback(r); },
        [this](ENUM_DISC_REASON r) { onDisconnectedCallback(r); });
}

AmendRegisterPassword::~AmendRegisterPassword() {
    // The boxes are null when the dialog was never entered, hence the test. The base class
    // destructor runs after this body, so the children are not yet released by it here.
    for (eng::EditBox* box : {oldPasswordBox_, newPasswordBox_, confirmPasswordBox_}) {
        if (box) {
            box->setDelegate(nullptr);
        }
    }
}

void AmendRegisterPassword::onEnter() {
    eng::Layer::onEnter();
    // Cleared on each entry, while the widgets are built only on the first.
    passwordChanged_ = false;
    if (!built_) {
        built_ = true;
        build();
    }
}

void AmendRegisterPassword::build() {
    auto* panel = eng::Sprite::create("common/popBox.png");
    panel->setPosition(VisibleRect::center());
    addChild(panel, 1, kTagPanel);
    const float W = panel->getContentSize().width;
    const float H = panel->getContentSize().height;
    lobby::addPicture(panel, "SetPresonInformation/amendRegisterPasswordTitle.png",
                      {W / 2, H / 12 * 11 + 3}, 0);
    // One entry row. box points at the member that receives the created edit box, so a single loop
    // can fill the three fields.
    struct Row {
        float y;
        const char* caption;
        const char* title;
        eng::EditBox** box;
    };
    const Row rows[] = {
        {H / 24 * 17, "oldPassword", "accOldPasswordTitle", &oldPasswordBox_},
        {H / 24 * 13, "newPassword", "accNewPasswordTitle", &newPasswordBox_},
        {H / 24 * 9, "newPassword-1", "accSureNewPasswordTitle", &confirmPasswordBox_},
    };
    for (const Row& r : rows) {
        auto* row = lobby::addPicture(panel, "loginPage/editSprite.png", {W / 2, r.y}, 0);
        const eng::Size rs = row->getContentSize();
        auto* caption = eng::Label::create(rewardText(r.caption), "", 10, {}, eng::HAlign::Center);
        caption->setPosition(rs.width / 6, rs.height / 2 + 1);
        row->addChild(caption, 1);
        // The edit box is a child of the panel, not of the row picture, so its position is in
        // panel coordinates. With a row 240 wide its x is W / 2 + 40.
        auto* box = eng::EditBox::create({125, 25}, eng::Scale9Sprite::create());
        box->setFont("Arial", 9);
        box->setFontColor(eng::Color3B{255, 255, 255});
        box->setPlaceHolder(rewardText("bankPasswordPrompt"));
        box->setPlaceholderFontColor(eng::Color3B{78, 98, 124});
        box->setMaxLength(16);
        box->setInputFlag(eng::EditBox::InputFlag::Password);
        box->setReturnType(eng::EditBox::ReturnType::Done);
        box->setTitle(shell::stringsText(r.title));
        box->setPosition(W / 2 + rs.width / 6, r.y + 1);
        panel->addChild(box, 2);
        *r.box = box;
    }
    auto* menu =
        eng::Menu::create({lobby::button("common/sureItem.png", "common/sureItem-1.png",
                                         {W / 4, H / 5}, [this] { confirmMenuCallBack(); }),
                           lobby::button("common/cancelItem.png", "common/cancelItem-1.png",
                                         {W / 4 * 3, H / 5}, [this] { cancelMenuCallBack(); }),
                           lobby::button("common/close.png", "common/close-1.png", {W - 8, H - 22},
                                         [this] { closeMenuCallBack(); })});
    menu->setPosition(0, 0);
    panel->addChild(menu);
    shell::swallowTouches(this);
}

// The checks run in a fixed order and the first failure wins. The three empty entries come first,
// from top to bottom, then length and characters of the new password, and the comparison last. An
// empty new password with a filled confirmation therefore gives "bankPasswordPrompt-9", not the
// mismatch text. The old password only has to be non-empty.
const char* AmendRegisterPassword::firstFailedCheck(const std::string& oldPassword,
                                                    const std::string& newPassword,
                                                    const std::string& confirmation) {
    if (oldPassword.empty()) {
        return "bankPasswordPrompt-8";
    }
    if (newPassword.empty()) {
        return "bankPasswordPrompt-9";
    }
    if (confirmation.empty()) {
        return "bankPasswordPrompt-10";
    }
    if (!shell::hasAllowedLength(newPassword)) {
        return "bankPasswordPrompt-3";
    }
    if (!shell::hasOnlyLettersAndDigits(newPassword)) {
        return "registerPasswordPrompt-4";
    }
    if (confirmation != newPassword) {
        return "bankPasswordPrompt-2";
    }
    return "";
}

void AmendRegisterPassword::confirmMenuCallBack() {
    shell::setAllInput(false);
    const std::string& oldPassword = oldPasswordBox_->getText();
    const std::string& newPassword = newPasswordBox_->getText();
    // An empty key means that the checks passed, so the first character alone decides. The prompt
    // also switches input back on, which the first line of this method had switched off.
    if (const char* failed =
            firstFailedCheck(oldPassword, newPassword, confirmPasswordBox_->getText());
        *failed) {
        createPromptLayer(rewardText(failed).c_str());
        return;
    }
    createProtectLayer();
    CMD_GP_ModifyLogonPass request;
    request.userId = LobbyEngine::getInstance()->getUserId();
    request.newPassword = passwordDigest(newPassword);
    request.oldPassword = passwordDigest(oldPassword);
    // Raised before the call, so that an answer or a disconnect delivered while the call is still
    // running would not be ignored.
    pending_ = true;
    // False means the request did not start. The waiting state is undone here, and the player sees
    // the same text as for a lost connection.
    if (!LobbyEngine::getInstance()->modifyLogonPwd(request, LobbyAddress::host(),
                                                    LobbyAddress::port())) {
        endRequest();
        createPromptLayer(shell::stringsText("Disconect").c_str());
    }
}

void AmendRegisterPassword::endRequest() {
    pending_ = false;
    shell::setAllInput(true);
    removeChildByTag(kTagProtect);
}

void AmendRegisterPassword::onUserServiceCallback(CMD_GP_UserServiceRsp answer) {
    // endRequest clears pending_, so a second answer to the same request is dropped here, as is
    // one that belongs to no request of this dialog.
    if (!pending_) {
        return;
    }
    endRequest();
    if (answer.kind == USER_SERVICE_OPERATE_SUCCESS) {
        // The digest is computed again from the entry, not taken from the request. This relies on
        // the text being unchanged since it was sent; input is switched off and the protect layer
        // is up in between.
        const Digest16 digest = passwordDigest(newPasswordBox_->getText());
        // An MD5 digest in hexadecimal is 32 characters; the last byte is the terminator.
        char ascii[33] = {};
        MD5_Encode_ASCII(newPasswordBox_->getText().data(), newPasswordBox_->getText().size(),
                         ascii);
        // Both stored forms of the current kind of sign-in, so the avatar
        // change and the award records send the new digest too.
        auto& store = eng::SettingsStore::instance();
        // This flag picks the pair of keys. Both writes must use the same value, or the two stored
        // forms would belong to different kinds of sign-in.
        const bool account = store.getBool("UserOrVisitorSinin");
        const auto data = shell::digestToData(digest);
        store.setData(account ? "password" : "VisitorBankPassword", data.data(), data.size());
        store.setString(account ? "UserPasswordASCII" : "VisitorPasswordASCII", ascii);
        store.flush();
        // The sign-in dialog fills its requests from the lobby client's digest, so this copy has
        // to follow the stored ones.
        LobbyEngine::getInstance()->setPasswordUniCode(digest.data);
        // Must be set by the time the prompt closes, because closePromptLayer reads it.
        passwordChanged_ = true;
        createPromptLayer(answer.text(4, kMessageUnits).c_str());
    } else if (answer.kind == USER_SERVICE_OPERATE_FAILURE) {
        // The dialog stays open after the prompt, so the player can try again.
        passwordChanged_ = false;
        createPromptLayer(answer.text(4, kMessageUnits).c_str());
    } else {
        // The request has already ended at this point, so input is back on even though no prompt
        // is shown.
        eng::logPrint(eng::LogLevel::Error, "Kovi.C",
                      "AmendRegisterPassword: answer of kind %d ignored", answer.kind);
    }
}

void AmendRegisterPassword::onDisconnectedCallback(ENUM_DISC_REASON reason) {
    // A close by the server ends nothing unless it cut the request short.
    if (reason == DISC_REASON_SERVER_CLOSED && !pending_) {
        return;
    }
    connectFail();
}

void AmendRegisterPassword::createProtectLayer() {
    // Removing first keeps at most one protect layer under this tag.
    removeChildByTag(kTagProtect);
    addChild(services::protectLayer(), 8, kTagProtect);
}

void AmendRegisterPassword::connectFail() {
    endRequest();
    createPromptLayer(shell::stringsText("Disconect").c_str());
}

void AmendRegisterPassword::createPromptLayer(const char* text) {
    // Input comes back before the null test, so a null text still ends the blocked state. A new
    // prompt replaces the one on screen.
    shell::setAllInput(true);
    if (!text) {
        return;
    }
    removeChildByTag(kTagPrompt);
    auto* layer = services::promptLayer(
        text,
        [](eng::Size s) -> account::PromptLook {
            // The two heights follow the size passed in: for 300 they are 180 for the first
            // position and 90 for the second.
            return {{138, 40},
                    {s.width / 2, s.height / 3 * 2 - 20},
                    {s.width / 2, s.height / 3 - 10},
                    1};
        },
        [this] { closePromptLayer(); });
    addChild(layer, 3, kTagPrompt);
}

void AmendRegisterPassword::closePromptLayer() {
    removeChildByTag(kTagPrompt);
    // Only an accepted change closes the dialog with its prompt. No member may be used after
    // removeFromParent, since that can release the dialog.
    if (passwordChanged_) {
        removeFromParent();
    }
}

void AmendRegisterPassword::cancelMenuCallBack() {
    removeFromParent();
}

void AmendRegisterPassword::closeMenuCallBack() {
    removeFromParent();
}

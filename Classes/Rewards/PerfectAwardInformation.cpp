#include "Rewards/PerfectAwardInformation.h"

#include <algorithm>

#include "LobbyAddress.h"
#include "LobbyEngine.h"
#include "LobbyLayout.h"
#include "Protocol/Encoding.h"
#include "Rewards/RewardKit.h"
#include "ShellText.h"
#include "VisibleRect.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

namespace {

using lobby::addPicture;
using lobby::button;

std::string checkText(const std::string& key) {
    return rewards::textOf("perfectAwardInformation/PerfectAwardInformationStrings.xml", key);
}

bool allDigits(const std::string& s) {
    for (char c : s) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

bool isLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Letters, byte 127 and every byte of a non-ASCII character pass; so do digits
// when `digits`.
bool onlyLetters(const std::string& s, bool digits) {
    for (unsigned char c : s) {
        if (!(isLetter(c) || c >= 127 || (digits && c >= '0' && c <= '9'))) {
            return false;
        }
    }
    return true;
}

// UTF-16 units of a UTF-8 text.
size_t units16(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) {
        if ((c & 0xC0) != 0x80) {
            n += c >= 0xF0 ? 2 : 1;
        }
    }
    return n;
}

template <size_t N>
void fill(UINT16_STRING<N>& field, const std::string& text) {
    field = UINT16_STRING<N>::fromUtf8(text);
}

// A checked entry may fill its field to the last unit.
template <size_t N>
void fillWhole(UINT16_STRING<N>& field, const std::string& text) {
    uint16_t units[N + 1] = {};
    kovi::utf8ToUtf16(text, units, N);
    std::copy(units, units + N, field.data);
}

}  // namespace

PerfectAwardInformation* PerfectAwardInformation::create() {
    return eng::createObject<PerfectAwardInformation>();
}

PerfectAwardInformation::PerfectAwardInformation() {
    callbacks_.take([this](CMD_GP_UserServiceRsp r) { onUserServiceCallback(r); },
                    [this](ENUM_DISC_REASON r) { onDisconnectedCallback(r); });
}

PerfectAwardInformation::~PerfectAwardInformation() = default;

void PerfectAwardInformation::onExit() {
    callbacks_.release();
    if (addressBox != nullptr) {
        addressBox->setDelegate(nullptr);
    }
    // A form removed while its request was out leaves no input switched off.
    if (waiting()) {
        shell::setAllInput(true);
    }
    eng::Layer::onExit();
}

void PerfectAwardInformation::onEnter() {
    eng::Layer::onEnter();
    if (built_) {
        return;
    }
    built_ = true;
    closeAfterPrompt = 0;
    createProtectLayer();
    askForUserInf();

    auto* frame = addPicture(this, "common/popBox.png", VisibleRect::center(), 1);
    frame->setTag(kTagFrame);
    const float w = frame->getContentSize().width;
    const float h = frame->getContentSize().height;
    addPicture(frame, "getReward/perfectAwardInformationTitle.png", {w / 2, 11 * h / 12 + 3}, 0);

    struct Row {
        float y;
        std::string caption;
        std::string placeholder;
        eng::Size size;
        int maxLength;
        bool numeric;
        eng::EditBox** box;
    };
    Row rows[] = {
        {17 * h / 24 + 10,
         rewards::rewardText("Mobilephone"),
         rewards::rewardText("editBoxInformation1"),
         {125, 25},
         11,
         true,
         &mobileBox},
        {14 * h / 24 + 5,
         rewards::rewardText("RealName"),
         rewards::rewardText("editBoxInformation2"),
         {125, 25},
         kRealNameCharacters,
         false,
         &realNameBox},
        // No limit: a box that dropped what is typed past it would send a cut
        // address; one too long for its field is refused by the checks.
        {11 * h / 24,
         rewards::rewardText("Address"),
         rewards::rewardText("editBoxInformation3"),
         {125, 25},
         0,
         false,
         &addressBox},
        {8 * h / 24 - 5,
         "QQ",
         rewards::rewardText("editBoxInformation4"),
         {130, 25},
         10,
         true,
         &qqBox},
    };
    for (Row& r : rows) {
        auto* field = addPicture(frame, "loginPage/editSprite.png", {w / 2, r.y}, 0);
        const eng::Size fs = field->getContentSize();
        auto* caption = eng::Label::create(r.caption, "", 10);
        caption->setAnchorPoint({0.5f, 0.5f});
        caption->setPosition(fs.width / 6, fs.height / 2 + 1);
        field->addChild(caption);

        auto* box = eng::EditBox::create(r.size, nullptr);
        box->setAnchorPoint({0.5f, 0.5f});
        box->setPosition(w / 2 + fs.width / 6, r.y + 1);
        box->setFont("Arial", 9);
        box->setFontColor(eng::Color3B{255, 255, 255});
        box->setPlaceHolder(r.placeholder);
        box->setPlaceholderFontColor(eng::Color3B{78, 98, 124});
        box->setMaxLength(r.maxLength);
        if (r.numeric) {
            box->setInputMode(eng::EditBox::InputMode::Numeric);
        }
        box->setReturnType(eng::EditBox::ReturnType::Done);
        frame->addChild(box, 2);
        *r.box = box;
    }
    addressBox->setDelegate(this);
    addressBox->setBackFlag(1);

    auto* menu =
        eng::Menu::create({button("common/sureItem.png", "common/sureItem-1.png",
                                  {w / 4, h / 5 - 5}, [this] { confirmMenuCallBack(); }),
                           button("common/cancelItem.png", "common/cancelItem-1.png",
                                  {3 * w / 4, h / 5 - 5}, [this] { cancelMenuCallBack(); }),
                           button("common/close.png", "common/close-1.png", {w - 8, h - 22},
                                  [this] { closeMenuCallBack(); })});
    menu->setPosition(0, 0);
    frame->addChild(menu, 2);
    shell::swallowTouches(this);
}

void PerfectAwardInformation::createProtectLayer() {
    shell::setAllInput(false);
    if (!waiting()) {
        addChild(shell::busyLayer(0, {0, 0, 0, 0}), 8, kTagProtect);
    }
    // With all input off, a server that never answers would freeze the client.
    unschedule(kTimeoutKey);
    scheduleOnce([this](float) { connectFail(); }, kTimeout, kTimeoutKey);
}

void PerfectAwardInformation::endRequest() {
    unschedule(kTimeoutKey);
    removeChildByTag(kTagProtect);
    shell::setAllInput(true);
}

void PerfectAwardInformation::askForUserInf() {
    CMD_GP_QueryIndividual req;
    auto* lobby = LobbyEngine::getInstance();
    req.userId = lobby->getUserId();
    lobby->getPasswordUniCode(req.password.data);
    if (!lobby->queryIndividual(req, LobbyAddress::host(), LobbyAddress::port())) {
        connectFail();
    }
}

std::string PerfectAwardInformation::checkEntries(const std::string& mobile,
                                                  const std::string& realName,
                                                  const std::string& address,
                                                  const std::string& qq) {
    if (mobile.empty()) {
        return "inputMobilephone";
    }
    if (realName.empty()) {
        return "inputRealName";
    }
    if (address.empty()) {
        return "inputAddress";
    }
    if (qq.empty() || qq[0] == '0') {
        return "promptQQ_1";
    }
    if (!allDigits(mobile) || mobile.size() != 11) {
        return "promptMobilephone";
    }
    if (mobile[0] != '1' || (mobile[1] != '3' && mobile[1] != '5' && mobile[1] != '8')) {
        return "promptMobilephone_1";
    }
    if (!onlyLetters(realName, false)) {
        return "promptRealName";
    }
    // Longer than its field: refused rather than cut and reported saved.
    if (units16(realName) > kRealNameUnits) {
        return "promptRealNameLength";
    }
    if (!onlyLetters(address, true)) {
        return "promptAddress";
    }
    if (units16(address) > kAddressUnits) {
        return "promptAddressLength";
    }
    if (!allDigits(qq) || qq.size() > 10) {
        return "promptQQ_1";
    }
    return {};
}

void PerfectAwardInformation::confirmMenuCallBack() {
    shell::setAllInput(false);
    const std::string mobile = mobileBox->getText();
    const std::string realName = realNameBox->getText();
    const std::string qq = qqBox->getText();
    if (const std::string key = checkEntries(mobile, realName, fullAddress, qq); !key.empty()) {
        createPromptLayer(checkText(key));
        return;
    }
    PerfectInformation(mobile, realName, fullAddress, qq);
}

void PerfectAwardInformation::PerfectInformation(const std::string& mobile,
                                                 const std::string& realName,
                                                 const std::string& address,
                                                 const std::string& qq) {
    createProtectLayer();
    auto* lobby = LobbyEngine::getInstance();
    CMD_GP_ModifyIndividualUserReq form;
    form.one = 1;
    form.userId = lobby->getUserId();
    lobby->getPasswordUniCode(form.password.data);
    lobby->getNickName(form.nickName.data);
    fill(form.text3, "aaaaaaaaaaa");
    fill(form.text2, "aaaaaaa");
    fillWhole(form.realName, realName);
    fill(form.text6, "12345624523");
    fill(form.mobile, mobile);
    fill(form.qq, qq);
    fill(form.text5, "aaaaaaaaaa");
    fillWhole(form.address, address);
    if (!lobby->modifyIndividual(form, LobbyAddress::host(), LobbyAddress::port())) {
        connectFail();
    }
}

void PerfectAwardInformation::onUserServiceCallback(const CMD_GP_UserServiceRsp& answer) {
    endRequest();
    switch (answer.kind) {
        case USER_SERVICE_OPERATE_SUCCESS:
            closeAfterPrompt = 1;
            createPromptLayer(answer.message(128));
            break;
        case USER_SERVICE_OPERATE_FAILURE:
            closeAfterPrompt = 0;
            createPromptLayer(answer.message(128));
            break;
        case USER_SERVICE_INDIVIDUAL:
            if (answer.hasDetail(DTP_REAL_NAME)) {
                realNameBox->setText(answer.detail(DTP_REAL_NAME));
            }
            if (answer.hasDetail(DTP_ADDRESS)) {
                setEditAddress(answer.detail(DTP_ADDRESS));
            }
            if (answer.hasDetail(DTP_QQ)) {
                qqBox->setText(answer.detail(DTP_QQ));
            }
            if (answer.hasDetail(DTP_MOBILE_PHONE)) {
                mobileBox->setText(answer.detail(DTP_MOBILE_PHONE));
            }
            break;
        default:
            break;
    }
}

void PerfectAwardInformation::connectFail() {
    endRequest();
    createPromptLayer(shell::stringsText("Disconect"));
}

void PerfectAwardInformation::onDisconnectedCallback(ENUM_DISC_REASON reason) {
    // A server that closes while a request is out has lost it: the wait ends.
    if (reason == DISC_REASON_SERVER_CLOSED && !waiting()) {
        return;
    }
    connectFail();
}

void PerfectAwardInformation::createPromptLayer(const std::string& text) {
    // Input comes back whether or not there is a text to show.
    shell::setAllInput(true);
    if (text.empty() || getChildByTag(kTagPrompt) != nullptr) {
        return;
    }
    addChild(rewards::promptLayer(text, {138, 40}, 20, [this] { closePromptLayer(); }), 3,
             kTagPrompt);
}

void PerfectAwardInformation::closePromptLayer() {
    removeChildByTag(kTagPrompt);
    if (closeAfterPrompt == 1) {
        removeFromParent();
    }
}

void PerfectAwardInformation::cancelMenuCallBack() {
    removeFromParent();
}

void PerfectAwardInformation::closeMenuCallBack() {
    removeFromParent();
}

void PerfectAwardInformation::setEditAddress(const std::string& address) {
    fullAddress = serverFullAddress = address;
    shortAddress = serverShortAddress = textFitter.interceptString(address, kAddressWidth);
    addressBox->setText(shortAddress);
}

void PerfectAwardInformation::editBoxEditingDidBegin(eng::EditBox* box) {
    box->setText(fullAddress);
}

void PerfectAwardInformation::editBoxTextChanged(eng::EditBox*, const std::string& text) {
    // The box keeps what is typed; the fitted form is shown once editing ends.
    if (text.empty()) {
        fullAddress = serverFullAddress;
        shortAddress = serverShortAddress;
        return;
    }
    fullAddress = text;
    shortAddress = textFitter.interceptString(text, kAddressWidth);
}

void PerfectAwardInformation::editBoxEditingDidEnd(eng::EditBox* box) {
    box->setText(shortAddress);
}

void PerfectAwardInformation::editBoxReturn(eng::EditBox* box) {
    box->setText(shortAddress);
}

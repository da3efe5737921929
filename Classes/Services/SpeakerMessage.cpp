#include "Services/SpeakerMessage.h"

#include <cstring>

#include "Bank/BankShared.h"
#include "Game/ZarnikGameRoom.h"
#include "LobbyAddress.h"
#include "LobbyEngine.h"
#include "LobbyLayout.h"
#include "ModeScene.h"
#include "Protocol/Encoding.h"
#include "Services/ServiceLayers.h"
#include "ShellText.h"
#include "VisibleRect.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"

namespace {

constexpr float kRowFontSize = 9;
// The refusal text is read as a field of this many units.
constexpr size_t kRefusalUnits = 50;

eng::TextStyle rowStyle() {
    eng::TextStyle style;
    style.fontSize = kRowFontSize;
    style.area = {SpeakerMessage::kRowWidth, 0};
    style.hAlign = eng::HAlign::Left;
    return style;
}

// UTF-16 units of a UTF-8 text: what the message field holds.
size_t utf16Units(const std::string& text) {
    size_t units = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) {
            units += (c & 0xF8) == 0xF0 ? 2 : 1;  // a four-byte character needs a pair
        }
    }
    return units;
}

}  // namespace

eng::Scene* SpeakerMessage::createScene() {
    return shell::sceneWith<SpeakerMessage>();
}

SpeakerMessage* SpeakerMessage::create() {
    return eng::createObject<SpeakerMessage>();
}

SpeakerMessage::SpeakerMessage() {
    bank::takeLobbyCallbacks(
        guard_, [this](CMD_GP_UserServiceRsp r) { onUserServiceCallback(r); },
        [this](ENUM_DISC_REASON r) { onDisconnectedCallback(r); });
}

SpeakerMessage::~SpeakerMessage() {
    if (input_) {
        input_->setDelegate(nullptr);
    }
}

void SpeakerMessage::onEnter() {
    eng::Layer::onEnter();
    if (!built_) {
        built_ = true;
        build();
    }
}

void SpeakerMessage::build() {
    const eng::Vec2 c = VisibleRect::center();
    const eng::Vec2 top = VisibleRect::top();
    const eng::Vec2 left = VisibleRect::left();
    const eng::Vec2 lt = VisibleRect::leftTop();
    lobby::addPicture(this, "common/blackBg.png", c, 0);
    lobby::addPicture(this, "common/titleBg.png", {top.x, top.y - 19}, 1);
    lobby::addPicture(this, "modePage/msgTitle.png", {c.x, top.y - 17}, 2);
    auto* back = lobby::button("common/titleBackNormal.png", "common/titleBackSelected.png",
                               {lt.x + 27, lt.y - 17}, [this] { backButtonTo(); });
    auto* panel = eng::Sprite::create("modePage/msgBg.png");
    panel->setPosition(c.x, c.y - 18);
    addChild(panel, 2, kTagPanel);

    auto* hornNormal = eng::Sprite::create("modePage/horn.png");
    hornNormal->setScale(1.2f);
    auto* hornPressed = eng::Sprite::create("modePage/horn.png");
    hornPressed->setScale(1.3f);
    auto* horn = eng::MenuItemSprite::create(hornNormal, hornPressed,
                                             [this](eng::MenuItem*) { hornButtonTo(); });
    horn->setPosition(left.x + 26, left.y + 52);
    auto* menu = eng::Menu::create({back, horn});
    menu->setPosition(0, 0);
    addChild(menu, 3);

    auto* editBg = lobby::addPicture(this, "modePage/editBg.png", {c.x + 6, c.y + 55}, 3);
    const eng::Size bg = editBg->getContentSize();
    input_ = eng::EditBox::create({bg.width - 10, bg.height - 5}, eng::Scale9Sprite::create());
    input_->setFont("", 6);
    input_->setFontColor(eng::Color3B{255, 255, 255});
    input_->setPlaceHolder(shell::stringsText("msg"));
    input_->setPlaceholderFontColor(eng::Color3B{255, 255, 255});
    input_->setMaxLength(kMaxUnits);
    input_->setBackFlag(1);
    input_->setTitle(shell::stringsText("msgWarn"));
    input_->setReturnType(eng::EditBox::ReturnType::Done);
    input_->setDelegate(this);
    input_->setPosition(bg.width / 2, bg.height / 2);
    editBg->addChild(input_);

    ZarnikGameRoom::getInstance()->getTrumpets(trumpets_);
    creatTableview();

    auto* keys = eng::KeyListener::create();
    keys->onKeyReleased = [this](eng::KeyCode key, eng::Event*) {
        if (key == eng::KeyCode::Back) {
            onKeyReleased();
        }
    };
    eventDispatcher().addListener(keys, this);
}

void SpeakerMessage::creatTableview() {
    table_ = eng::TableView::create(this, {362, 130});
    table_->setDelegate(this);
    table_->setDirection(eng::TableView::Direction::Vertical);
    // The oldest lies lowest, the newest at the top.
    table_->setVerticalFillOrder(eng::TableView::VerticalFillOrder::BottomUp);
    table_->setPosition(20, 22);
    getChildByTag(kTagPanel)->addChild(table_, 2);
    showNewest();
}

void SpeakerMessage::showNewest() {
    table_->reloadData();
    table_->setContentOffset({0, table_->minContentOffset().y});
}

std::string SpeakerMessage::rowText(const CMD_GR_S_SendTrumpet& trumpet) {
    return "[" + trumpet.nickName.toUtf8() + "]" + ":" + trumpet.message.toUtf8();
}

eng::Size SpeakerMessage::tableCellSizeForIndex(eng::TableView*, long index) {
    const eng::Size size =
        eng::Label::measure(rowText(trumpets_[static_cast<size_t>(index)]), rowStyle());
    eng::logPrint(eng::LogLevel::Error, "Kovi.C", "idx = %ld, sz.width=%f, sz.height=%f", index,
                  static_cast<double>(size.width), static_cast<double>(size.height));
    return size;
}

eng::TableViewCell* SpeakerMessage::tableCellAtIndex(eng::TableView* table, long index) {
    eng::TableViewCell* cell = table->dequeueCell();
    if (cell) {
        cell->removeAllChildren();
    } else {
        cell = eng::TableViewCell::create();
    }
    const bool even = index % 2 == 0;
    auto* bg = eng::Sprite::create(even ? "rank/line1.png" : "rank/line2.png");
    bg->setAnchorPoint({0, 0});
    cell->addChild(bg, 1);
    const eng::TextStyle style = rowStyle();
    auto* label = eng::Label::create(rowText(trumpets_[static_cast<size_t>(index)]), "",
                                     style.fontSize, style.area, style.hAlign);
    label->setAnchorPoint({0, 0});
    label->setPosition(10, 0);
    label->setColor(even ? eng::Color3B{255, 255, 0} : eng::Color3B{255, 255, 255});
    cell->addChild(label, 2, kTagRowLabel);
    return cell;
}

long SpeakerMessage::numberOfCellsInTableView(eng::TableView*) {
    return static_cast<long>(trumpets_.size());
}

// ---- sending

void SpeakerMessage::hornButtonTo() {
    shell::setAllInput(false);
    msgShow_ = fullText_;
    // Counted as the message field counts: UTF-16 units.
    const size_t units = utf16Units(msgShow_);
    eng::logPrint(eng::LogLevel::Error, "Kovi.C", "UTF8Strlen((UTF8*)msgShow) = %zu", units);
    if (units < 1) {
        createpromptLayer(shell::stringsText("nullInput").c_str());
    } else if (units <= static_cast<size_t>(kMaxUnits)) {
        onSendTrumpetClick();
    } else {
        createpromptLayer(shell::stringsText("overInput").c_str());
    }
}

void SpeakerMessage::onSendTrumpetClick() {
    createProtectLayer();
    auto* lobby = LobbyEngine::getInstance();
    request_ = CMD_GP_SendTrumpet();
    request_.userId = lobby->getUserId();
    request_.word = 0;
    // The sender is always the signed-in player as the lobby knows it.
    lobby->getNickName(request_.nickName.data);
    lobby->getPasswordUniCode(request_.password.data);
    UTF8toUTF16(msgShow_.c_str(), static_cast<int>(msgShow_.size()) + 1, request_.message.data,
                kMaxUnits + 1);
    pending_ = true;
    if (!lobby->sendTrumpet(request_, LobbyAddress::host(), LobbyAddress::port())) {
        pending_ = false;
        removeChildByTag(kTagProtect);
        createpromptLayer(shell::stringsText("12").c_str());
    }
}

void SpeakerMessage::endRequest() {
    pending_ = false;
    shell::setAllInput(true);
    removeChildByTag(kTagProtect);
}

void SpeakerMessage::onUserServiceCallback(CMD_GP_UserServiceRsp answer) {
    if (!pending_) {
        return;
    }
    endRequest();
    if (answer.kind == USER_SERVICE_OPERATE_SUCCESS) {
        CMD_GR_S_SendTrumpet trumpet;
        trumpet = request_;
        trumpets_.push_back(trumpet);
        ZarnikGameRoom::getInstance()->AddTrumpet(trumpet);
        input_->setText("");
        fullText_.clear();
        shownText_.clear();
        showNewest();
    } else if (answer.kind == USER_SERVICE_OPERATE_FAILURE) {
        createpromptLayer(answer.text(4, kRefusalUnits).c_str());
    } else {
        eng::logPrint(eng::LogLevel::Error, "Kovi.C", "SpeakerMessage: answer of kind %d ignored",
                      answer.kind);
    }
}

void SpeakerMessage::onDisconnectedCallback(ENUM_DISC_REASON reason) {
    // A close by the server ends nothing unless it cut a send short.
    if (reason == DISC_REASON_SERVER_CLOSED && !pending_) {
        return;
    }
    connectFail();
}

void SpeakerMessage::connectFail() {
    endRequest();
    createpromptLayer(shell::stringsText("Disconect").c_str());
}

void SpeakerMessage::createProtectLayer() {
    removeChildByTag(kTagProtect);
    addChild(services::protectLayer(), 8, kTagProtect);
}

void SpeakerMessage::createpromptLayer(const char* text) {
    shell::setAllInput(true);
    if (!text || getChildByTag(kTagPrompt)) {
        return;
    }
    auto* layer = services::promptLayer(
        text,
        [](eng::Size s) -> account::PromptLook {
            return {{170, 50},
                    {s.width / 2, s.height / 3 * 2 - 20},
                    {s.width / 2, s.height / 3 - 10},
                    3};
        },
        [this] { closePromptLayer(); }, 4);
    addChild(layer, 3, kTagPrompt);
}

void SpeakerMessage::closePromptLayer() {
    removeChildByTag(kTagPrompt);
}

void SpeakerMessage::backButtonTo() {
    eng::Director::getInstance()->replaceScene(ModeScene::createScene());
}

void SpeakerMessage::onKeyReleased() {
    if (getChildByTag(kTagPrompt)) {
        removeChildByTag(kTagPrompt);
        return;
    }
    backButtonTo();
}

bool SpeakerMessage::isHaveChinese(const char* text) {
    for (const char* p = text; p && *p; ++p) {
        if (static_cast<unsigned char>(*p) & 0x80) {
            return true;
        }
    }
    return false;
}

// ---- the input box

std::string SpeakerMessage::shownForm(const std::string& t) {
    const bool wide = isHaveChinese(t.c_str());
    const int whole = wide ? 25 : 50;  // shown whole below this many characters
    if (UTF8Strlen(t.c_str()) < whole) {
        return t;
    }
    char cut[256] = {};
    UTF8StrInStr(t.c_str(), cut, sizeof cut, 1, whole - 2);
    return std::string(cut) + "...";
}

void SpeakerMessage::editBoxEditingDidBegin(eng::EditBox* box) {
    box->setText(fullText_);
}

void SpeakerMessage::editBoxEditingDidEnd(eng::EditBox*) {}

void SpeakerMessage::editBoxTextChanged(eng::EditBox* box, const std::string& t) {
    if (t.empty()) {
        box->setText("");
        fullText_.clear();
        shownText_.clear();
        return;
    }
    fullText_ = t;
    shownText_ = shownForm(t);
    box->setText(shownText_);
}

void SpeakerMessage::editBoxReturn(eng::EditBox* box) {
    if (box->getText() == fullText_) {
        box->setText(shownText_);
    }
}

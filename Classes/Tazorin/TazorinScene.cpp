#include "Tazorin/TazorinScene.h"

#include <cstdio>

#include "Betting/MoneyText.h"
#include "Betting/PlayerPanel.h"
#include "Game/TazorinWheel.h"
#include "Game/ZarnikGameRoom.h"
#include "Mirovel/Recorded.h"
#include "Mirovel/VillageList.h"
#include "ShellText.h"
#include "SingleClass.h"
#include "Tazorin/TazorinShow.h"
#include "VisibleRect.h"
#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"

using betting::LayoutItem;
using betting::LayoutKind;
using betting::LayoutRef;

namespace {

// The layout tables name only the fields that differ from a row's defaults.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

constexpr int kPhaseBetting = 1;
constexpr int kPhaseResult = 2;
constexpr int kPhaseFree = 3;
constexpr eng::Color3B kGoldColor{255, 223, 99};
constexpr eng::Color3B kWinColor{114, 255, 0};
constexpr eng::Color3B kLossColor{255, 0, 0};
constexpr eng::Color3B kCaptionColor{255, 204, 0};
constexpr eng::Color3B kWhite{255, 255, 255};
constexpr float kBankerNameWidth = 38;
constexpr float kPlayerNameWidth = 42;

BettingSceneConfig animalConfig() {
    BettingSceneConfig c;
    c.game = 2;
    c.kind = 109;
    c.winIndexToJettonArea = &TazorinScene::winIndexToJettonArea;
    c.winIndexToWheelPos = &TazorinScene::winIndexToWheelPos;
    c.splash = "loginPage/splashTiger.png";
    c.splashTag = 346;
    c.rollingKey = "TigerClass";
    c.phaseTag = TazorinScene::kTagPhase;
    c.exitOverlayTag = 341;
    c.failureTag = 349;
    c.recordTag = 347;
    c.voiceTag = 351;
    return c;
}

betting::ChipLook animalChipLook() {
    betting::ChipLook look;
    look.barPosition = [](size_t i) {
        return eng::Vec2(VisibleRect::left().x + 30 + 49 * static_cast<float>(i),
                         VisibleRect::bottom().y + 52);
    };
    look.menuTag = 332;
    look.totalTag = 336;
    look.badgeTag = 333;
    look.ownTag = 335;
    look.failTag = 350;
    look.ownBetLine = "-----------------------jetton succeed----------------------------------";
    return look;
}

// The sizes the layout is measured from.
struct Measures {
    eng::Size background;
    eng::Size machine;
    eng::Size bigTiger;
    float bigDogW = 0;
    float bigHorseW = 0;
    float rowH = 0;  // both banker rows are one picture
    float recordW = 0;
};

eng::Size sizeOf(const char* picture) {
    return eng::Sprite::create(picture)->getContentSize();
}

Measures measure() {
    Measures m;
    m.background = sizeOf("Tazorin/tigerBg.png");
    m.machine = sizeOf("Tazorin/gameMachine.png");
    m.bigTiger = sizeOf("Tazorin/bigTiger.png");
    m.bigDogW = sizeOf("Tazorin/bigDog.png").width;
    m.bigHorseW = sizeOf("Tazorin/bigHorse.png").width;
    m.rowH = sizeOf("Tazorin/bankerBg.png").height;
    m.recordW = sizeOf("Tazorin/recordButton.png").width;
    return m;
}

betting::LayoutPlace at(float x, float y) {
    return {LayoutRef::Origin, "", x, y, "", 0, 0};
}
betting::LayoutPlace from(LayoutRef ref, float dx, float dy) {
    return {ref, "", dx, dy, "", 0, 0};
}
// A point of a row's own content: (kw width + dx, kh height + dy).
betting::LayoutPlace within(const char* row, float kw, float kh, float dx, float dy) {
    return {LayoutRef::Origin, "", dx, dy, row, kw, kh};
}

// The machine frame on the left with the banker panel inside it, in the
// frame's own points.
std::vector<LayoutItem> machineRows(const Measures& m) {
    const eng::Vec2 left = VisibleRect::left();
    const eng::Vec2 top = VisibleRect::top();
    const float wm = m.machine.width;
    const float hm = m.machine.height;
    const auto machineY = static_cast<float>(static_cast<double>(top.y) -
                                             static_cast<double>(m.background.height) / 2.7);
    const char* machine = "machine";
    return {
        {.key = machine,
         .picture = "Tazorin/gameMachine.png",
         .place = at(left.x + 53, machineY),
         .z = 1,
         .tag = TazorinScene::kTagMachine},
        {.key = "sign",
         .picture = "Tazorin/imageGif01.png",
         .place = at(wm / 2, hm - 18),
         .parent = machine},
        {.key = "title",
         .picture = "Tazorin/tigerText.png",
         .place = within("sign", 0.5f, 0.5f, 0, 2),
         .parent = "sign"},
        {.key = "avatarFrame",
         .picture = "Tazorin/perSonBg.png",
         .place = at(wm / 2 - 20, wm / 2 + 50),
         .parent = machine},
        {.kind = LayoutKind::Label,
         .key = "bankerNick",
         .place = at(wm / 2 - 4, hm / 2 + 20),
         .parent = machine,
         .anchor = {0, 0}},
        {.key = "goldPlate",
         .picture = "Tazorin/bankerGoldBg.png",
         .place = at(wm / 2 + 14, hm / 2 + 10),
         .parent = machine},
        {.key = "goldIcon",
         .picture = "modePage/smallGold.png",
         .place = within("goldPlate", 0, 0.5f, 6, -1),
         .parent = "goldPlate"},
        {.kind = LayoutKind::Label,
         .key = "bankerGold",
         .place = at(wm / 2 + 18, hm / 2 + 10),
         .parent = machine,
         .fontSize = 6,
         .color = kGoldColor,
         .centredText = true},
        {.key = "row1",
         .picture = "Tazorin/bankerBg.png",
         .place = at(wm / 2, hm / 2 - 6),
         .z = 2,
         .tag = TazorinScene::kTagFirstRow,
         .parent = machine},
        {.kind = LayoutKind::Label,
         .key = "roundsCaption",
         .place = within("row1", 0, 0.5f, 14, 0),
         .z = 3,
         .pressed = "key:reapLabel",
         .parent = "row1",
         .fontSize = 6,
         .color = kCaptionColor,
         .centredText = true},
        {.key = "row2",
         .picture = "Tazorin/bankerBg.png",
         .place = at(wm / 2, hm / 2 - m.rowH - 8),
         .parent = machine},
        {.kind = LayoutKind::Label,
         .key = "scoreCaption",
         .place = within("row2", 0, 0.5f, 14, 0),
         .z = 3,
         .pressed = "key:scoreLabel",
         .parent = "row2",
         .fontSize = 6,
         .color = kCaptionColor},
        {.kind = LayoutKind::Label,
         .key = "bankerRounds",
         .place = at(wm / 2 + 10, hm / 2 - 6),
         .z = 3,
         .parent = machine,
         .fontSize = 6,
         .color = kWhite,
         .centredText = true},
        {.kind = LayoutKind::Label,
         .key = "bankerWin",
         .place = at(wm / 2 + 10, hm / 2 - 8 - m.rowH),
         .z = 3,
         .parent = machine,
         .fontSize = 6,
         .color = kWinColor,
         .centredText = true},
        {.kind = LayoutKind::Menu,
         .key = "bankerMenu",
         .place = at(0, 0),
         .tag = TazorinScene::kTagBankerMenu,
         .parent = machine},
        {.kind = LayoutKind::Button,
         .key = "apply",
         .picture = "Tazorin/needBanker.png",
         .place = at(wm / 2.7f, hm / 8),
         .tag = TazorinScene::kTagApply,
         .pressed = "Tazorin/needBanker-1.png",
         .parent = "bankerMenu"},
        {.kind = LayoutKind::Button,
         .key = "down",
         .picture = "Tazorin/needDownBanker.png",
         .place = at(wm / 2.7f, hm / 8),
         .tag = TazorinScene::kTagDown,
         .pressed = "Tazorin/needDownBanker-1.png",
         .parent = "bankerMenu",
         .hidden = true},
    };
}

// The eight areas: the big animals above the small ones, tagged with the
// protocol's area number.
std::vector<LayoutItem> areaRows(const Measures& m) {
    const double cx = VisibleRect::center().x;
    const float top = VisibleRect::top().y;
    const double w0 = m.bigTiger.width;
    const double w1 = m.bigDogW;
    const double w2 = m.bigHorseW;
    const float columns[4] = {
        static_cast<float>(cx - 35.5),
        static_cast<float>(cx - 35.5 + w0 + 0.3),
        static_cast<float>(cx - 35.5 + w0 + w1 + 0.3),
        static_cast<float>(cx - 35.5 + w0 + w1 + w2 - 0.2 + 0.3),
    };
    const float rowY[2] = {top - m.background.height / 4 - 3.5f,
                           top - m.bigTiger.height - m.background.height / 4 - 4};
    static const char* const kPictures[8] = {"Tazorin/bigTiger.png",   "Tazorin/bigDog.png",
                                             "Tazorin/bigHorse.png",   "Tazorin/bigSnake.png",
                                             "Tazorin/smallTiger.png", "Tazorin/smallDog.png",
                                             "Tazorin/smallHorse.png", "Tazorin/smallSnake.png"};
    static const char* const kKeys[8] = {"area1", "area2", "area3", "area4",
                                         "area5", "area6", "area7", "area8"};
    std::vector<LayoutItem> rows;
    for (int i = 0; i < 8; ++i) {
        rows.push_back({.key = kKeys[i],
                        .picture = kPictures[i],
                        .place = at(columns[i % 4], rowY[i / 4]),
                        .z = 1,
                        .tag = i + 1});
    }
    return rows;
}

std::vector<LayoutItem> backgroundRows() {
    return {{.key = "background",
             .picture = "Tazorin/tigerBg.png",
             .place = from(LayoutRef::Center, 0, 0)}};
}

// The bottom bar with the record, sound and exit buttons, and the phase picture.
std::vector<LayoutItem> bottomRows(const Measures& m) {
    const float step = m.recordW + 15;
    return {
        {.key = "bottomBar",
         .picture = "mirovel/bottomBg.png",
         .place = from(LayoutRef::Bottom, 0, 27),
         .z = 1},
        {.kind = LayoutKind::Menu, .key = "menu", .place = at(0, 0), .z = 2},
        {.kind = LayoutKind::Button,
         .key = "record",
         .picture = "Tazorin/recordButton.png",
         .place = from(LayoutRef::RightBottom, -85, 16),
         .pressed = "Tazorin/recordButton-1.png",
         .parent = "menu"},
        {.kind = LayoutKind::Button,
         .key = "voice",
         .picture = "Tazorin/voiceButton.png",
         .place = from(LayoutRef::RightBottom, -85 + step, 16),
         .pressed = "Tazorin/voiceButton-1.png",
         .parent = "menu"},
        {.kind = LayoutKind::Button,
         .key = "exit",
         .picture = "Tazorin/exitButton.png",
         .place = from(LayoutRef::RightBottom, -85 + 2 * step, 16),
         .pressed = "Tazorin/exitButton-1.png",
         .parent = "menu"},
        {.key = "phase",
         .picture = "mirovel/betTime.png",
         .place = from(LayoutRef::Bottom, 38, 17),
         .z = 3,
         .tag = TazorinScene::kTagPhase},
    };
}

void playEffect(const char* path) {
    eng::Audio::instance().playEffect(path);
}

std::string utf8Nick(const UINT16_STRING<32>& nick) {
    return betting::BankerPanelModel::nickOf(nick);
}

eng::Vec2 visibleHalf() {
    const eng::Size s = VisibleRect::getVisibleRect().size;
    return {s.width / 2, s.height / 2};
}

#pragma GCC diagnostic pop

}  // namespace

const betting::RingSpec TazorinScene::kRing{tazorin::kRingPositions, 6};

const betting::ChipTable& TazorinScene::chipTable() {
    // The car game's chips; queued chips land one by one while more than 0 s are left.
    static const betting::ChipTable table{
        {100, 1000, 10000, 100000, 500000, 1000000, 5000000, 10000000}, 10000000, 1, 0};
    return table;
}

TazorinScene::TazorinScene()
    : BettingScene(animalConfig()), chips_(this, chipTable(), animalChipLook()), light_(kRing) {
    chips_.goldLabel = [this]() -> eng::Label* {
        eng::Node* bg = getChildByTag(kTagGoldBg);
        return bg ? dynamic_cast<eng::Label*>(bg->getChildByTag(kTagGold)) : nullptr;
    };
    chips_.ownTotalLabel = [this] { return dynamic_cast<eng::Label*>(getChildByTag(kTagOwnBets)); };
    chips_.phase = [this] { return countdown() ? countdown()->getState() : 0; };
    chips_.secondsLeft = [this] { return countdown() ? countdown()->seconds : 0; };
}

TazorinScene* TazorinScene::create() {
    return eng::createObject<TazorinScene>();
}

eng::Scene* TazorinScene::createScene() {
    return shell::sceneWith<TazorinScene>();
}

int TazorinScene::winIndexToJettonArea(uint8_t w) {
    return tazorin::winIndexToJettonArea(w);
}
int TazorinScene::winIndexToWheelPos(uint8_t w) {
    return tazorin::winIndexToWheelPos(w);
}

void TazorinScene::resetRound() {
    chips_.reset();
    light_.cancel();
    resultPosition_ = 0;
    bankerAvatar_ = nullptr;
}

void TazorinScene::buildScreen() {
    const Measures m = measure();
    background_ = m.background;
    auto actions = [this](const std::string& key) -> std::function<void()> {
        if (key == "apply")
            return [this] { needBankerBtn(); };
        if (key == "down")
            return [this] { needDownBankerBtn(); };
        if (key == "record")
            return [this] { recordButtonTo(); };
        if (key == "voice")
            return [this] { voiceButtonTo(); };
        if (key == "exit")
            return [this] { exitButtonTo(); };
        return {};
    };
    layout_.build(this, backgroundRows(), actions);
    animalTurnGifSprite();
    layout_.build(this, machineRows(m), actions);
    gameMachineInit();
    layout_.build(this, areaRows(m), actions);
    animalClickRegional();
    layout_.build(this, bottomRows(m), actions);
    gameBottomInformationBar();
}

void TazorinScene::animalTurnGifSprite() {
    ring_.build(this, background_.width, background_.height);
}

void TazorinScene::gameMachineInit() {
    // The sign swaps its two pictures for ever.
    if (auto* sign = layout_.as<eng::Sprite>("sign")) {
        const eng::Size s = sign->getContentSize();
        const eng::Rect frame(0, 0, s.width, s.height);
        auto* animation = eng::Animation::createWithRects("Tazorin/imageGif01.png", {frame}, 0.2f);
        if (auto* second = eng::SpriteFrame::create("Tazorin/imageGif02.png", frame)) {
            animation->addSpriteFrame(second);
        }
        sign->runAction(eng::RepeatForever::create(eng::Animate::create(animation)));
    }
    const eng::Size wm = layout_.node("machine")->getContentSize();
    auto* toggle = eng::MenuItemToggle::create(
        [this](eng::MenuItem*) { bankerListButton(); },
        {eng::MenuItemImage::create("Tazorin/bankerList.png", "Tazorin/bankerList.png"),
         eng::MenuItemImage::create("Tazorin/bankerList-1.png", "Tazorin/bankerList-1.png")});
    toggle->setPosition(wm.width - 18, wm.height / 8);
    layout_.node("bankerMenu")->addChild(toggle, 0, kTagListToggle);
}

void TazorinScene::animalClickRegional() {
    chips_.attachTouches();
}

void TazorinScene::gameBottomInformationBar() {
    betting::PlayerPanelTags tags;
    tags.goldBg = kTagGoldBg;
    tags.gold = kTagGold;
    tags.nick = kTagNick;
    tags.ownBets = kTagOwnBets;
    tags.totalWin = kTagTotalWin;
    betting::buildPlayerPanel(this, user_, tags);
}

void TazorinScene::setNickName() {
    if (auto* nick = dynamic_cast<eng::Label*>(getChildByTag(kTagNick))) {
        nick->setString(
            user_.interceptString(user_.getShowVisitorOrUserNickName(), kPlayerNameWidth));
    }
}

void TazorinScene::startGame() {
    initBankerInformation();
    setNickName();
    chips_.setCoinMenu();
    chips_.setCoinBlack();
    chips_.initCoin();
}

eng::Node* TazorinScene::createRecordPanel() {
    return Recorded::create();
}

// ---- banker panel

std::string TazorinScene::playerNick() {
    UINT16_STRING<32> nick;
    ZarnikGameRoom::getInstance()->GetPlayerNickName(nick);
    return utf8Nick(nick);
}

betting::BankerSnapshot TazorinScene::bankerSnapshot() {
    ZarnikGameRoom* room = ZarnikGameRoom::getInstance();
    betting::BankerSnapshot b;
    UINT16_STRING<32> nick;
    room->GetBankerNickName(nick);
    b.nick = utf8Nick(nick);
    b.totalWin = room->GetBankerTotalWinScore();
    b.rounds = room->GetBankerTime();
    b.score = room->GetBankerScore();
    b.roundWin = room->GetBankerWinScore();
    b.sysBanker = room->GetSysBanker();
    b.chair = room->GetBankerChair();
    b.faceId = room->GetBankerFaceId();
    return b;
}

void TazorinScene::showBankerPanel() {
    const betting::BankerPanelState& s = banker_.state();
    if (eng::Label* l = layout_.label("bankerNick")) {
        l->setString(user_.interceptString(s.nick, kBankerNameWidth));
    }
    if (eng::Label* l = layout_.label("bankerWin")) {
        l->setString(s.winText);
        l->setColor(s.winNegative ? kLossColor : kWinColor);
    }
    if (eng::Label* l = layout_.label("bankerRounds")) {
        l->setString(s.roundsText);
    }
    if (eng::Label* l = layout_.label("bankerGold")) {
        l->setString(s.goldText);
    }
    if (eng::Node* apply = layout_.node("apply")) {
        apply->setVisible(s.applyShown);
    }
    if (eng::Node* down = layout_.node("down")) {
        down->setVisible(s.downShown);
    }
}

void TazorinScene::refreshBankerInformation() {
    banker_.refresh(bankerSnapshot());
    showBankerPanel();
}

void TazorinScene::initBankerInformation() {
    const bool result = countdown() && countdown()->getState() == kPhaseResult;
    banker_.initialFill(bankerSnapshot(), result);
    showBankerPanel();
    initBankerFaceId();
}

void TazorinScene::initBankerFaceId() {
    if (bankerAvatar_ != nullptr) {
        bankerAvatar_->removeFromParent();
    }
    const eng::Vec2 machine = layout_.node("machine")->getPosition();
    bankerAvatar_ = eng::Sprite::create(
        UserClass::avatarPath(ZarnikGameRoom::getInstance()->GetBankerFaceId()));
    bankerAvatar_->setPosition(machine.x - 21, machine.y + 18);
    addChild(bankerAvatar_, 4);
}

void TazorinScene::refreshBankerFaceId() {
    if (bankerAvatar_ != nullptr) {
        bankerAvatar_->setTexture(
            UserClass::avatarPath(ZarnikGameRoom::getInstance()->GetBankerFaceId()));
    }
}

void TazorinScene::pauseBankerButtons() {
    auto* apply = layout_.as<eng::MenuItem>("apply");
    auto* down = layout_.as<eng::MenuItem>("down");
    if (apply == nullptr || down == nullptr) {
        return;
    }
    apply->setEnabled(false);
    down->setEnabled(false);
    unschedule("bankerButton");
    scheduleOnce(
        [apply, down](float) {
            apply->setEnabled(true);
            down->setEnabled(true);
        },
        0.2f, "bankerButton");
}

void TazorinScene::needBankerBtn() {
    const bool sent = ZarnikGameRoom::getInstance()->applyBanker();
    if (!sent) {
        // Both buttons take presses again at once.
        unschedule("bankerButton");
        for (const char* key : {"apply", "down"}) {
            if (auto* item = layout_.as<eng::MenuItem>(key)) {
                item->setEnabled(true);
            }
        }
    }
    if (banker_.applyPressed(sent)) {
        auto* prompt = eng::Sprite::create("loginPage/smallDialog1.png");
        const eng::Vec2 left = VisibleRect::left();
        prompt->setPosition(left.x + 53, left.y - 46);
        addChild(prompt, 8);
        prompt->runAction(
            eng::Sequence::create({eng::DelayTime::create(1), eng::CallFunc::create([this, prompt] {
                                       banker_.promptClosed();
                                       prompt->removeFromParent();
                                   })}));
    }
    if (sent) {
        showBankerPanel();
        pauseBankerButtons();
    }
}

void TazorinScene::needDownBankerBtn() {
    ZarnikGameRoom::getInstance()->cancelBanker();
    pauseBankerButtons();
}

void TazorinScene::refreshVillageList() {
    if (auto* list = dynamic_cast<VillageList*>(getChildByTag(kTagVillageList))) {
        list->refreshTableview();
    }
}

void TazorinScene::onApplyBankerCallback(const CMD_S_ApplyBanker&) {
    refreshVillageList();
}

void TazorinScene::bankerDownCallback(const CMD_S_CancelBanker& cancel) {
    refreshVillageList();
    banker_.cancelSeen(utf8Nick(cancel.nickName), playerNick());
    showBankerPanel();
}

void TazorinScene::showNotice(betting::BankerNotice notice) {
    const char* picture = "common/noBanker.png";
    if (notice == betting::BankerNotice::PlayerOnBanker) {
        picture = "common/playerOnBanker.png";
    } else if (notice == betting::BankerNotice::ChangeBanker) {
        picture = "common/changeBanker.png";
    }
    // One notice at a time, each shown for its whole 2 s.
    removeChildByTag(kTagBankerNotice);
    unschedule("cleanChangeBanker");
    auto* sprite = eng::Sprite::create(picture);
    const eng::Vec2 half = visibleHalf();
    sprite->setPosition(half.x + 35, half.y + 30);
    addChild(sprite, 5, kTagBankerNotice);
    scheduleOnce([this](float) { cleanChangeBanker(); }, 2, "cleanChangeBanker");
}

void TazorinScene::cleanChangeBanker() {
    removeChildByTag(kTagBankerNotice);
}

void TazorinScene::onChangeBankerCallback(const CMD_S_ChangeBanker& change) {
    ZarnikGameRoom* room = ZarnikGameRoom::getInstance();
    const betting::BankerNotice notice = banker_.changeSeen(change, bankerSnapshot(), playerNick(),
                                                            room->isPlayerInBankerApplicantsList());
    showBankerPanel();
    showNotice(notice);
    if (bankerAvatar_ != nullptr) {
        bankerAvatar_->setTexture(UserClass::avatarPath(change.faceId));
    }
    refreshVillageList();
}

void TazorinScene::bankerListButton() {
    auto* menu = layout_.node("bankerMenu");
    auto* toggle =
        menu ? dynamic_cast<eng::MenuItemToggle*>(menu->getChildByTag(kTagListToggle)) : nullptr;
    if (toggle != nullptr && toggle->getSelectedIndex() == 1) {
        if (getChildByTag(kTagVillageList) == nullptr) {
            addChild(VillageList::create(), 5, kTagVillageList);
        }
    } else {
        removeChildByTag(kTagVillageList);
    }
}

// ---- the round

void TazorinScene::onPlaceJettonCallback(const CMD_S_PlaceJetton& echo) {
    chips_.onPlaceJettonCallback(echo);
}
void TazorinScene::onPlaceJettonFailCallback(const CMD_S_PlaceJettonFail& fail) {
    chips_.onPlaceJettonFailCallback(fail);
}
void TazorinScene::onPlayerScoreCallback(const CMD_GR_MobileUserScore& score) {
    chips_.onPlayerScoreCallback(score);
}

void TazorinScene::onEnterGame() {
    chips_.initCoin();
    const int state = countdown()->getState();
    if (state == kPhaseFree || state == kPhaseBetting) {
        refreshBankerInformation();
        refreshBankerFaceId();
    }
    if (countdown()->getLeaveState() == kPhaseResult &&
        (state == kPhaseBetting || state == kPhaseResult)) {
        lightStartPending_ = true;
    }
}

void TazorinScene::update(float) {
    const int state = countdown() ? countdown()->getState() : 0;
    if (state == kPhaseBetting && getChildByTag(config().recordTag) != nullptr) {
        recordPanelOpened_ = true;
    }
    chips_.frame();
    if (state == kPhaseFree) {
        auto* record = dynamic_cast<Recorded*>(getChildByTag(config().recordTag));
        if (record != nullptr && recordPanelOpened_) {
            recordPanelOpened_ = false;
            record->onShowRecordsClick();
        }
        // The last winner and the last lamp go dark until the next result.
        lightStartPending_ = true;
        unlightAll();
    } else if (state == kPhaseResult && lightStartPending_) {
        lightStartPending_ = false;
        initializeAnimalRun();
    }
}

void TazorinScene::unlightAll() {
    ring_.unlight(resultPosition_);
    ring_.unlight(light_.lastLit());
    light_.cancel();
    unschedule(kLightStep);
}

void TazorinScene::initializeAnimalRun() {
    if (countdown() == nullptr || countdown()->getState() != kPhaseResult) {
        return;
    }
    // The room's 255 ("none yet") or any other position off the ring is kept
    // but never lit, and nothing is shown for it.
    resultPosition_ = ZarnikGameRoom::getInstance()->getWinNo();
    const betting::LightPlan plan =
        betting::planLight(kRing, countdown()->seconds, resultPosition_);
    switch (plan.branch) {
        case betting::LightBranch::None:
            return;
        case betting::LightBranch::ShowNow:
            // A run still going ends here, without another step.
            light_.cancel();
            unschedule(kLightStep);
            ring_.light(resultPosition_);
            startShow();
            return;
        case betting::LightBranch::WinnerOnly:
            light_.cancel();
            unschedule(kLightStep);
            ring_.light(resultPosition_);
            refreshBankerInformation();
            return;
        case betting::LightBranch::Run:
            break;
    }
    if (plan.startSound) {
        playEffect("Sound/GAME_START.wav");
    }
    light_.start(plan);
    unschedule(kLightStep);
    schedule([this](float dt) { animalUpdate(dt); }, 0, kLightStep);
}

void TazorinScene::animalUpdate(float) {
    const betting::LightStep s = light_.step();
    unschedule(kLightStep);
    if (s.lit < 0) {
        return;
    }
    if (!s.last) {
        schedule([this](float dt) { animalUpdate(dt); }, s.interval, kLightStep);
    }
    ring_.light(s.lit);
    playEffect("Sound/IDC_SND.WAV");
    // Only the lamp under the light is lit while it runs.
    const int behind = (s.lit + kRing.positions - 1) % kRing.positions;
    if (ring_.isLit(behind)) {
        ring_.unlight(behind);
    }
    if (s.last) {
        if (eng::Sprite* lit = ring_.litPictureAt(s.lit)) {
            lit->runAction(eng::Sequence::create(
                {eng::DelayTime::create(kStopPause), eng::Blink::create(5, 10)}));
        }
        startShow();
    }
}

void TazorinScene::startShow() {
    tazorin::startShow(this, resultPosition_, [this] { animationCallback(); });
}

void TazorinScene::animationCallback() {
    tazorin::removeShowLayers(this);
    getThisBoardInformation();
    unschedule(kBoardTimer);
    scheduleOnce([this](float) { removeChildByTag(tazorin::kTagResultBoard); }, kBoardSeconds,
                 kBoardTimer);
}

void TazorinScene::getThisBoardInformation() {
    ZarnikGameRoom* room = ZarnikGameRoom::getInstance();
    const int64_t total = room->GetPlayerTotalWinScore();
    if (auto* l = dynamic_cast<eng::Label*>(getChildByTag(kTagTotalWin))) {
        l->setString(betting::getPutMoneyStringByInt(total));
        l->setColor(total < 0 ? kLossColor : kWinColor);
    }
    refreshBankerInformation();
    removeChildByTag(tazorin::kTagResultBoard);
    auto* board = eng::Sprite::create("mirovel/extcow_result.png");
    const eng::Vec2 half = visibleHalf();
    board->setPosition(half.x + 50, half.y + 33);
    addChild(board, 3, tazorin::kTagResultBoard);
    const eng::Size b = board->getContentSize();
    const int64_t own = room->GetPlayerWinScore();
    chips_.ownRoundWin = own;
    const int64_t banker = room->GetBankerWinScore();
    const struct {
        int64_t value;
        float y;
    } lines[2] = {{own, b.height * 3 / 4 - 8}, {banker, b.height / 4 + 16}};
    for (const auto& line : lines) {
        auto* l = eng::Label::create(betting::getStringByInt(line.value), "", 8);
        l->setColor(line.value < 0 ? kLossColor : kGoldColor);
        l->setPosition(b.width / 2, line.y);
        board->addChild(l);
    }
    if (own > 0) {
        playEffect("Sound/END_WIN.wav");
    } else if (own < 0) {
        playEffect("Sound/END_LOST.wav");
    }
}

void TazorinScene::stopAllActionsOfReward() {
    for (int tag : {tazorin::kTagResultBoard, tazorin::kTagShowBackground, tazorin::kTagShowAnimal,
                    tazorin::kTagShowCurtain}) {
        if (eng::Node* n = getChildByTag(tag)) {
            n->setVisible(false);
            n->stopAllActions();
            n->removeFromParent();
        }
    }
    unschedule(kBoardTimer);
    ring_.unlight(light_.lastLit());
    light_.cancel();
    unschedule(kLightStep);
}

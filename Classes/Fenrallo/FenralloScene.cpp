/*
 * Sets up the birds-and-beasts table on top of the shared wheel scene and adds its ring, result
 * show and two side panels. Helper functions describe the screen as data, which buildScreen()
 * hands to the layout together with the button actions. In a round the light plan leads to single
 * light steps or straight to the winner; then come the figure, its timed callback and the result
 * board. Most nodes are found by tag, so tags must stay unique among the scene's children.
 */
#include "Fenrallo/FenralloScene.h"

#include <vector>

#include "Betting/MoneyText.h"
#include "Fenrallo/BankerListe.h"
#include "Fenrallo/FenralloRecord.h"
#include "Game/FenralloWheel.h"
#include "Game/ZarnikGameRoom.h"
#include "LobbyEngine.h"
#include "SetGameVoice.h"
#include "ShellText.h"
#include "VisibleRect.h"
#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"

using betting::LayoutItem;
using betting::LayoutKind;
using betting::LayoutPlace;
using betting::LayoutRef;

namespace {

// These are compared with the countdown's state. phase() gives 0 when there is no countdown, which
// matches none of them.
constexpr int kPhaseBetting = 1;
constexpr int kPhaseResult = 2;
constexpr int kPhaseFree = 3;
constexpr eng::Color3B kGoldColor{255, 223, 99};
constexpr eng::Color3B kWinColor{114, 255, 0};
constexpr eng::Color3B kLossColor{255, 0, 0};
constexpr eng::Color3B kCaptionColor{255, 204, 0};

BettingSceneConfig birdsConfig() {
    BettingSceneConfig c;
    c.game = 3;
    c.kind = 110;
    c.winIndexToJettonArea = &FenralloScene::winIndexToJettonArea;
    c.winIndexToWheelPos = &FenralloScene::winIndexToWheelPos;
    c.splash = "loginPage/splashFenrallo.png";
    // The splash has the highest z in this configuration, above the rolling text and voice panel
    // at 7 and the record panel at 6.
    c.splashZ = 8;
    c.splashTag = FenralloScene::kTagSplash;
    c.countdownZ = 2;
    c.rollingKey = "FenralloClass";
    c.rollingZ = 7;
    c.phaseTag = FenralloScene::kTagPhaseCopy;
    c.exitOverlayTag = FenralloScene::kTagExitOverlay;
    c.failureTag = FenralloScene::kTagPrompt;
    c.recordTag = FenralloScene::kTagRecord;
    c.recordZ = 6;
    c.voiceTag = FenralloScene::kTagVoice;
    c.voiceZ = 7;
    return c;
}

betting::ChipLook birdsChipLook() {
    betting::ChipLook look;
    // The address of a static function, so chip places are worked out from the visible rectangle
    // when asked for, not stored here.
    look.barPosition = &FenralloScene::chipPosition;
    look.chipScale = 0.7f;
    look.menuTag = FenralloScene::kTagChipMenu;
    look.totalTag = FenralloScene::kTagAreaTotal;
    look.badgeTag = FenralloScene::kTagOwnBadge;
    look.ownTag = FenralloScene::kTagOwnBet;
    look.failTag = FenralloScene::kTagRefused;
    look.ownBetLine = betting::kJettonSucceedLine;
    look.totalY = 5;
    look.queuedTotalY = 8;
    look.rebuiltTotalY = 8;
    look.rebuiltColor = {128, 251, 9};
    look.echoMargins = {5, 6, 0, 5};
    look.queuedMargins = {0, 0, 0, 0};
    look.rebuiltMargins = {4, 5, 0, 4};
    look.shortGold = true;
    return look;
}

// The empty name fits because the place refers to the screen, not to another layout item.
LayoutPlace onScreen(LayoutRef ref, float dx, float dy) {
    return {ref, "", dx, dy};
}
// A point beside the player panel P.
LayoutPlace besideP(float dx, float dy) {
    // The name must match the key of the panel item in birdsLayout(); moving that item carries all
    // that is placed beside it.
    return {LayoutRef::Item, "panel", dx, dy};
}

// The text travels in the pressed field with a "key:" prefix, so "reapLabel" is passed as
// "key:reapLabel" and not as words to show.
LayoutItem caption(const char* stringKey, LayoutPlace place) {
    return {.kind = LayoutKind::Label,
            .place = std::move(place),
            .z = 3,
            .pressed = std::string("key:") + stringKey,
            .fontSize = 6,
            .color = kCaptionColor};
}

// For a label the picture field carries the starting text. The key is how code finds the label
// later, as buildScreen() does with "gold".
LayoutItem value(const char* key, const char* text, LayoutPlace place, eng::Color3B color,
                 int tag = eng::kInvalidTag, eng::Vec2 anchor = {0.5f, 0.5f}, float size = 7,
                 int z = 3) {
    return {.kind = LayoutKind::Label,
            .key = key,
            .picture = text,
            .place = std::move(place),
            .z = z,
            .tag = tag,
            .anchor = anchor,
            .fontSize = size,
            .color = color};
}

// z 2 keeps the frame beneath captions, icons and the values that use the default z 3. The two
// nicknames pass z 2 themselves.
LayoutItem frame(const char* file, LayoutPlace place, int tag = eng::kInvalidTag) {
    return {.kind = LayoutKind::Picture,
            .picture = file,
            .place = std::move(place),
            .z = 2,
            .tag = tag};
}

LayoutItem icon(const char* file, LayoutPlace place) {
    return {.kind = LayoutKind::Picture, .picture = file, .place = std::move(place), .z = 3};
}

// The key does double duty: it names the item and selects the handler in buildScreen(). A button
// that is to be switched on and off through setMenuItemEnabled() needs a tag too.
LayoutItem menuButton(const char* key, const char* normal, const char* pressed, LayoutPlace place,
                      int tag = eng::kInvalidTag, bool hidden = false) {
    return {.kind = LayoutKind::Button,
            .key = key,
            .picture = normal,
            .place = std::move(place),
            .tag = tag,
            .pressed = pressed,
            .parent = "menu",
            .hidden = hidden};
}

// The screen after the ring: the player panel with its banker half above P
// and its player half below, the chip bar, the clock and the main menu.
std::vector<LayoutItem> birdsLayout() {
    // Anchored at the lower left corner, names and gold amounts of any length start at the same x
    // and grow to the right.
    constexpr eng::Vec2 kCorner{0, 0};
    // Items that others refer to by name (panel, chipBar, menu) stand before those that use them.
    // Apply and down share one point, and down starts hidden, so the two must not be visible
    // together.
    return {
        {.kind = LayoutKind::Picture,
         .key = "panel",
         .picture = "FenralloPage/playerInfo.png",
         .place = onScreen(LayoutRef::Left, 45, 0),
         .z = 1,
         .tag = FenralloScene::kTagPlayerPanel},
        // The banker.
        frame("FenralloPage/headBg.png", besideP(-26, 79)),
        value("bankerNick", "", besideP(-10, 82), {255, 255, 255}, eng::kInvalidTag, kCorner, 8, 2),
        frame("FenralloPage/shortEdit.png", besideP(13, 72)),
        icon("modePage/smallGold.png", besideP(0, 72)),
        value("bankerGold", "", besideP(6.5f, 68.5f), kGoldColor, eng::kInvalidTag, kCorner),
        frame("FenralloPage/longEdit.png", besideP(-5, 55), 803),
        caption("reapLabel", besideP(-28, 56)),
        value("bankerRounds", "", besideP(5, 56), {255, 255, 255}),
        frame("FenralloPage/longEdit.png", besideP(-5, 40)),
        caption("scoreLabel", besideP(-28, 41)),
        value("bankerWin", "", besideP(5, 41), kWinColor),
        // The player.
        frame("FenralloPage/headBg.png", besideP(-26, -50)),
        value("nick", "", besideP(-10, -46), {255, 255, 255}, FenralloScene::kTagNick, kCorner, 8,
              2),
        frame("FenralloPage/shortEdit.png", besideP(13, -57)),
        icon("modePage/smallGold.png", besideP(0, -57)),
        value("gold", "", besideP(5, -61), kGoldColor, FenralloScene::kTagGold, kCorner),
        frame("FenralloPage/longEdit.png", besideP(-5, -74)),
        caption("pourLabel", besideP(-28, -73)),
        value("ownBets", "0", besideP(5, -73), kGoldColor, FenralloScene::kTagOwnBets),
        frame("FenralloPage/longEdit.png", besideP(-5, -89)),
        caption("scoreLabel", besideP(-28, -88)),
        value("ownResult", "0", besideP(5, -88), kWinColor, FenralloScene::kTagTotalWin),
        // The chip bar, the clock and the buttons.
        {.kind = LayoutKind::Picture,
         .key = "chipBar",
         .picture = "FenralloPage/chipList.png",
         .place = onScreen(LayoutRef::Right, -45, 0),
         .z = 1},
        {.kind = LayoutKind::Picture,
         .key = "clock",
         .picture = "FenralloPage/Room_Clock1_01.png",
         .place = onScreen(LayoutRef::Top, 91, -15),
         .z = 2,
         .tag = FenralloScene::kTagClock},
        {.kind = LayoutKind::Menu, .key = "menu", .z = 2, .tag = FenralloScene::kTagMenu},
        menuButton("apply", "FenralloPage/bankerApply.png", "FenralloPage/bankerApply-1.png",
                   onScreen(LayoutRef::Bottom, -93, 15)),
        menuButton("down", "FenralloPage/bankerDown.png", "FenralloPage/bankerDown-1.png",
                   onScreen(LayoutRef::Bottom, -93, 15), eng::kInvalidTag, true),
        menuButton("list", "FenralloPage/LeftBt.png", "FenralloPage/LeftBt-1.png", besideP(-35, 0),
                   FenralloScene::kTagListButton),
        menuButton("voice", "Tazorin/voiceButton.png", "Tazorin/voiceButton-1.png",
                   onScreen(LayoutRef::Top, -93, -17)),
        menuButton("exit", "Tazorin/exitButton.png", "Tazorin/exitButton-1.png",
                   onScreen(LayoutRef::Bottom, 93, 15)),
        menuButton("record", "FenralloPage/rightBt.png", "FenralloPage/rightBt-1.png",
                   {LayoutRef::Item, "chipBar", 35, 0}, FenralloScene::kTagRecordButton),
    };
}

// The eight hit areas in the 400 x 240 design space, clockwise from the top;
// the tag is the betting area's index plus one.
struct HitArea {
    // Keeps area 0 away from tag 0: tag 7 stands for area 6. Tags 1 to 8 are thereby taken among
    // the scene's children.
    int tag;
    float w, h;
    // The centre of the area, in fixed design coordinates and not relative to the visible
    // rectangle.
    float x, y;
};
constexpr HitArea kHitAreas[] = {
    {1, 45, 50, 200, 170}, {7, 48, 35, 247, 163}, {2, 53, 45, 250, 122}, {6, 40, 37, 243, 79},
    {3, 45, 50, 200, 70},  {5, 42, 33, 156, 81},  {4, 53, 45, 152, 121}, {8, 47, 35, 154, 162},
};

betting::WheelSceneLook birdsLook() {
    betting::WheelSceneLook look;
    look.chips = FenralloScene::chipTable();
    look.chipLook = birdsChipLook();
    look.ring = FenralloScene::kRing;
    look.lightTimer = FenralloScene::kLightStep;
    look.panel.nick = FenralloScene::kTagNick;
    look.panel.ownBets = FenralloScene::kTagOwnBets;
    look.panel.totalWin = FenralloScene::kTagTotalWin;
    betting::BankerLook& banker = look.banker;
    // Reads the panel's position when called, so the layout must have been built by then. The
    // offset lies within a point of the banker's frame at (-26, 79).
    banker.avatarAt = [](const betting::SceneLayout& layout) {
        return layout.node("panel")->getPosition() + eng::Vec2(-26.5f, 80);
    };
    // The prompt stands 34 below the centre and the notice 34 above it, so they do not share a
    // spot.
    banker.promptAt = [] { return VisibleRect::center() + eng::Vec2(0, -34); };
    banker.promptPicture = "loginPage/smallDialog.png";
    banker.noticeAt = [] { return VisibleRect::center() + eng::Vec2(0, 34); };
    banker.noticeZ = 5;
    banker.noticeTag = FenralloScene::kTagBankerNotice;
    // The applicants slide in on a panel of this scene's own (BankerListe).
    banker.listTag = FenralloScene::kTagBankerList;
    banker.refusedFreesButtons = true;
    return look;
}

void playEffect(const char* path) {
    eng::Audio::instance().playEffect(path);
}

}  // namespace

const betting::RingSpec FenralloScene::kRing{fenrallo::kRingPositions, 8};

// The table is built on the first call and kept until the program ends, so the returned reference
// stays valid.
const betting::ChipTable& FenralloScene::chipTable() {
    // The pictures of chip 0 are "mirovel/coin2*.png"; queued chips land while
    // any second is left.
    static const betting::ChipTable table{
        {1000, 10000, 100000, 500000, 1000000, 5000000}, 5000000, 2, 0};
    return table;
}

eng::Vec2 FenralloScene::chipPosition(size_t i) {
    // Two groups of three, a wider gap between them.
    const float x = VisibleRect::right().x - 45;
    const float top = VisibleRect::top().y;
    const float n = static_cast<float>(i);
    // Chips 0 to 2 stand at 16, 52 and 88 below the top, chips 3 to 5 at 153, 188 and 223. The
    // step between chips 2 and 3 is thus 65 instead of 36 or 35.
    return {x, i < 3 ? top - 16 - 36 * n : top - 48 - 35 * n};
}

FenralloScene::FenralloScene() : WheelScene(birdsConfig(), birdsLook()) {
    // The player's gold stands on the panel itself, not in a background of its own.
    chips_.goldLabel = [this] { return dynamic_cast<eng::Label*>(getChildByTag(kTagGold)); };
}

FenralloScene* FenralloScene::create() {
    return eng::createObject<FenralloScene>();
}

eng::Scene* FenralloScene::createScene() {
    return shell::sceneWith<FenralloScene>();
}

// Static, like its neighbour, so that birdsConfig() can pass its address as a plain function.
int FenralloScene::winIndexToJettonArea(uint8_t w) {
    return fenrallo::winIndexToJettonArea(w);
}
int FenralloScene::winIndexToWheelPos(uint8_t w) {
    return fenrallo::winIndexToWheelPos(w);
}

int FenralloScene::phase() const {
    return countdown() ? countdown()->getState() : 0;
}

void FenralloScene::resetRound() {
    WheelScene::resetRound();
    // -1 lies off the ring, so resetRing() passes it on and the ring ignores it.
    shownWinPos_ = -1;
    bankerListShown_ = false;
}

// The background goes in first, then the ring, then the rest of the layout. The player's head and
// the gold come after the layout since they read nodes it has made.
void FenralloScene::buildScreen() {
    // Maps a button's key to its handler. The handlers capture the scene itself, so they must not
    // be called after it is gone.
    auto actions = [this](const std::string& key) -> std::function<void()> {
        if (key == "apply")
            return [this] { banker_.apply(); };
        if (key == "down")
            return [this] { banker_.stepDown(); };
        if (key == "list")
            return [this] { bankerListButtonTo(); };
        if (key == "voice")
            return [this] { voiceButtonTo(); };
        if (key == "exit")
            return [this] { exitButtonTo(); };
        if (key == "record")
            return [this] { recordButtonTo(); };
        // An unknown key gets an empty function, so a new button does nothing until its key is
        // added above.
        return {};
    };
    layout_.build(this,
                  {{.kind = LayoutKind::Picture,
                    .picture = "FenralloPage/Bg.png",
                    .place = onScreen(LayoutRef::Center, 0, 0)}},
                  actions);
    cards_.build(this);
    layout_.build(this, birdsLayout(), actions);

    const eng::Vec2 p = layout_.node("panel")->getPosition();
    eng::Sprite* head = user_.userHead();
    head->setPosition(p.x - 26.5f, p.y - 49);
    addChild(head, 3);
    if (eng::Label* gold = layout_.label("gold")) {
        // The label starts with empty text; this puts in the lobby's score before any message of
        // the game changes it.
        gold->setString(betting::getStringByInt(LobbyEngine::getInstance()->getScore()));
    }
    buildHitAreas();
}

void FenralloScene::buildHitAreas() {
    for (const HitArea& a : kHitAreas) {
        // The rectangle gives the sprite its touch size; 45 by 50, for instance, for the area at
        // the top.
        auto* area = eng::Sprite::create("FenralloPage/clear.png", {0, 0, a.w, a.h});
        area->setPosition(a.x, a.y);
        addChild(area, 2, a.tag);
    }
    // Comes after the loop so that all eight areas exist when the touches are attached.
    chips_.attachTouches();
}

void FenralloScene::setCountDownSprite(const std::string& picture) {
    BettingScene::setCountDownSprite(picture);  // the watchdog
    // The phase picture stands in the centre of the ring for a second.
    removeChildByTag(kTagPhaseCopy);
    auto* copy = eng::Sprite::create(picture);
    copy->setPosition(VisibleRect::center());
    addChild(copy, 3, kTagPhaseCopy);
    // Drops the timer of an earlier picture. If a new phase came 0.6 s after the last, the old
    // timer would otherwise take the new picture away after 0.4 s.
    unschedule("updateFun");
    scheduleOnce([this](float) { removeChildByTag(kTagPhaseCopy); }, 1, "updateFun");

    // Stays null in any other phase, and the clock then keeps the picture it has.
    const char* clock = nullptr;
    switch (phase()) {
        case kPhaseBetting:
            clock = "FenralloPage/Room_Clock1_04.png";
            break;
        case kPhaseResult:
            clock = "FenralloPage/Room_Clock1_01.png";
            break;
        case kPhaseFree:
            clock = "FenralloPage/Room_Clock1_02.png";
            break;
        default:
            break;
    }
    if (auto* c = dynamic_cast<eng::Sprite*>(getChildByTag(kTagClock)); c != nullptr && clock) {
        c->setTexture(clock);
    }
}

// An open voice panel takes the key for itself and closes; only without one does the key lead to
// the exit.
void FenralloScene::onKeyReleased() {
    // The record panel keeps no hold on the back key: it starts the exit.
    if (auto* voice = dynamic_cast<SetGameVoice*>(getChildByTag(kTagVoice))) {
        voice->cancelMenuCallBack();
        return;
    }
    exitButtonTo();
}

void FenralloScene::setMenuItemEnabled(int tag, bool enabled) {
    // The buttons are children of the menu, not of the scene, hence the two lookups. If the menu
    // or the item is missing, nothing happens.
    eng::Node* menu = getChildByTag(kTagMenu);
    if (auto* item = menu ? dynamic_cast<eng::MenuItem*>(menu->getChildByTag(tag)) : nullptr) {
        item->setEnabled(enabled);
    }
}

void FenralloScene::recordButtonTo() {
    // The panel stays a child until its slide-out has ended, so a press during that time opens no
    // second one.
    if (getChildByTag(kTagRecord) != nullptr) {
        return;
    }
    // Arms a single refill, which update() carries out in the free phase.
    recordPanelOpened_ = true;
    auto* record = dynamic_cast<FenralloRecord*>(createRecordPanel());
    if (record == nullptr) {
        return;
    }
    // Enabled again by the panel's onClosed, which createRecordPanel() sets; a panel made without
    // it would leave the button dead.
    setMenuItemEnabled(kTagRecordButton, false);
    // Not modal: the table stays in play beside it.
    addChild(record, config().recordZ, kTagRecord);
    record->slideIn();
}

eng::Node* FenralloScene::createRecordPanel() {
    FenralloRecord* record = FenralloRecord::create();
    if (record != nullptr) {
        record->onClosed = [this] { setMenuItemEnabled(kTagRecordButton, true); };
    }
    return record;
}

void FenralloScene::update(float dt) {
    WheelScene::update(dt);
    const int state = phase();
    if (state == kPhaseBetting) {
        // Runs on every frame of the betting phase, so a card lit during that phase goes dark
        // again by the next frame.
        resetRing();
    } else if (state == kPhaseFree) {
        // The frame reloads only the car and animal games' panel.
        auto* record = dynamic_cast<FenralloRecord*>(getChildByTag(kTagRecord));
        // The flag limits the refill to one for each opening. A panel opened while bets are placed
        // is refilled on the first free frame and then left alone; without the flag it would be
        // rebuilt on each one.
        if (record != nullptr && recordPanelOpened_) {
            recordPanelOpened_ = false;
            // Needed first because onShowRecordsClick() only adds. It takes the children away but
            // leaves the panel and any slide it is making.
            record->panel()->removeAllChildren();
            record->onShowRecordsClick();
        }
    }
}

void FenralloScene::lightsOut() {
    resetRing();
}

void FenralloScene::startLight() {
    initializeFenralloRun();
}

// ---- the ring, the light and the show

void FenralloScene::resetRing() {
    // Two positions can be lit: a winner shown at once is kept in shownWinPos_, while a running
    // light is known by its last lit position. Both go dark before the light is stopped.
    cards_.reset(shownWinPos_);
    cards_.reset(light_.lastLit());
    stopLight();
}

void FenralloScene::initializeFenralloRun() {
    const int t = countdown()->seconds;
    const int w = ZarnikGameRoom::getInstance()->getWinNo();
    // The seconds left and the winning position decide the branch: no show, the winner at once
    // with or without the figure, or a full run of the light.
    const betting::LightPlan plan = betting::planLight(kRing, t, w);
    switch (plan.branch) {
        case betting::LightBranch::None:
            // A position that cannot be shown leaves the ring as it is and only writes a warning.
            eng::logPrint(eng::LogLevel::Warn, "FenralloScene", "no ring position %d to show", w);
            return;
        case betting::LightBranch::ShowNow:
        case betting::LightBranch::WinnerOnly:
            // A late join: the winner at once, with the show only while time is left.
            stopLight();
            shownWinPos_ = w;
            cards_.showWinner(w);
            if (plan.branch == betting::LightBranch::ShowNow) {
                createMyAnimation(w);
            } else {
                // Without the figure no result board follows, so the banker's data is refreshed
                // here; in the other case getThisBoardInformation() does it after the show.
                refreshBankerInformation();
            }
            return;
        case betting::LightBranch::Run:
            break;
    }
    runLight(plan);
}

void FenralloScene::showLightStep(const betting::LightStep& s) {
    // Lights the new card before the old one goes out. Adding 15 and taking the remainder by 16
    // steps back one place without going negative: from 5 to 4, and from 0 to 15.
    cards_.light(s.lit);
    cards_.unlight((s.lit + fenrallo::FenralloRing::kPositions - 1) %
                   fenrallo::FenralloRing::kPositions);
    if (s.last) {
        // The card is already lit by the call above, as the blink expects. The figure is chosen by
        // the room's winning number, not by the step.
        cards_.stopOn(s.lit);
        createMyAnimation(ZarnikGameRoom::getInstance()->getWinNo());
    }
}

void FenralloScene::createMyAnimation(int position) {
    const fenrallo::Figure figure = fenrallo::figureAt(position);
    // A position off the ring has no picture, so no show starts and no board follows.
    if (figure.picture == nullptr) {
        return;
    }
    animation(eng::Sprite::create(figure.picture), figure.big);
}

void FenralloScene::animation(eng::Sprite* figure, bool big) {
    chips_.clearAreas();
    // One show at a time.
    removeChildByTag(kTagFigure);
    removeChildByTag(kTagHalo);
    const eng::Vec2 c = VisibleRect::center();
    if (big) {
        auto* halo = eng::Sprite::create("FenralloPage/bg_sstxzq.png");
        halo->setPosition(c);
        // One turn takes 1.5 s and repeats without end; the halo stops only when it is removed.
        halo->runAction(eng::RepeatForever::create(eng::RotateBy::create(1.5f, 360)));
        addChild(halo, 4, kTagHalo);
    }
    figure->setPosition(c.x, c.y + 1);
    // The figure carries the timer for the next step. If it is removed early, animationCallback()
    // does not run and no board appears.
    figure->runAction(
        eng::Sequence::create({eng::DelayTime::create(kFigureSeconds),
                               eng::CallFunc::create([this] { animationCallback(); })}));
    addChild(figure, 3, kTagFigure);
}

void FenralloScene::animationCallback() {
    removeChildByTag(kTagFigure);
    removeChildByTag(kTagHalo);
    getThisBoardInformation();
    // The timer belongs to the scene, not the board. Restarting it under the same key gives a new
    // board its full time instead of the rest of an older one's.
    unschedule("removeBoardUpdate");
    scheduleOnce([this](float) { removeChildByTag(kTagBoard); }, kBoardSeconds,
                 "removeBoardUpdate");
}

void FenralloScene::getThisBoardInformation() {
    ZarnikGameRoom* room = ZarnikGameRoom::getInstance();
    const int64_t total = room->GetPlayerTotalWinScore();
    if (auto* l = dynamic_cast<eng::Label*>(getChildByTag(kTagTotalWin))) {
        l->setString(betting::getPutMoneyStringByInt(total));
        // Zero takes the winning colour here, while on the board below a zero line is gold.
        l->setColor(total >= 0 ? kWinColor : kLossColor);
    }
    refreshBankerInformation();
    removeChildByTag(kTagBoard);
    auto* board = eng::Sprite::create("FenralloPage/round02.png");
    const eng::Vec2 c = VisibleRect::center();
    board->setPosition(c.x, c.y + 1);
    addChild(board, 4, kTagBoard);
    const eng::Size b = board->getContentSize();
    auto* title = eng::Sprite::create("FenralloPage/extcow_result.png");
    title->setPosition(b.width / 2, b.height / 2);
    board->addChild(title);

    const int64_t own = room->GetPlayerWinScore();
    // Handed to the chips as well, so their record of the round agrees with the board.
    chips_.ownRoundWin = own;
    const int64_t banker = room->GetBankerWinScore();
    const struct {
        int64_t value;
        // Own result above, banker's below: on a board 160 high the lines would stand at 100 and
        // 58.
        float y;
    } lines[2] = {{own, b.height * 3 / 4 - 20}, {banker, b.height / 4 + 18}};
    for (const auto& line : lines) {
        auto* l = eng::Label::create(betting::getStringByInt(line.value), "", 12);
        l->setColor(line.value < 0 ? kLossColor : kGoldColor);
        l->setPosition(b.width / 2 + 10, line.y);
        board->addChild(l, 1);
    }
    // A result of exactly zero plays no sound.
    if (own > 0) {
        playEffect("Sound/END_WIN.wav");
    } else if (own < 0) {
        playEffect("Sound/END_LOST.wav");
    }
}

void FenralloScene::stopAllActionsOfReward() {
    // Taking away the figure also cancels its pending callback, so an interrupted show does not
    // bring up a board later. The ring goes dark after that.
    for (int tag : {kTagBoard, kTagFigure, kTagHalo}) {
        if (eng::Node* n = getChildByTag(tag)) {
            n->setVisible(false);
            n->stopAllActions();
            n->removeFromParent();
        }
    }
    resetRing();
}

// ---- the applicant list

void FenralloScene::bankerListButtonTo() {
    // The list stays a child while it slides out, so this test also holds during closing.
    if (getChildByTag(kTagBankerList) != nullptr) {
        return;
    }
    BankerListe* list = BankerListe::create();
    if (list == nullptr) {
        return;
    }
    bankerListShown_ = true;
    setMenuItemEnabled(kTagListButton, false);
    // The flag falls when closing starts, but the button returns only when the list has gone. Both
    // callbacks are set before the list can move.
    list->onClosing = [this] { bankerListShown_ = false; };
    list->onClosed = [this] { setMenuItemEnabled(kTagListButton, true); };
    addChild(list, 6, kTagBankerList);
    list->slideIn();
}

void FenralloScene::refreshBankerList() {
    // A list on its way out must not be refilled, since that would give it a new back button,
    // enabled again in the middle of the slide.
    if (!bankerListShown_) {
        return;
    }
    if (auto* list = dynamic_cast<BankerListe*>(getChildByTag(kTagBankerList))) {
        list->refill();
    }
}

void FenralloScene::onApplyBankerCallback(const CMD_S_ApplyBanker& apply) {
    // The shared handling comes first here and in the two callbacks below; the list is then drawn
    // afresh from the room's queue, not from the message.
    WheelScene::onApplyBankerCallback(apply);
    refreshBankerList();
}

void FenralloScene::bankerDownCallback(const CMD_S_CancelBanker& cancel) {
    WheelScene::bankerDownCallback(cancel);
    refreshBankerList();
}

void FenralloScene::onChangeBankerCallback(const CMD_S_ChangeBanker& change) {
    WheelScene::onChangeBankerCallback(change);
    refreshBankerList();
}

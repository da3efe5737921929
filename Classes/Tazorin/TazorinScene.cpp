/*
 * Builds the animal-wheel screen from tables of layout rows and plays a round's light and result
 * on it. The constructor hands a config and a look to the base scene; buildScreen then places four
 * groups of rows and adds the ring, the list toggle, the touches and the player panel in between.
 * In the result phase initializeAnimalRun stores the winning position and lets planLight choose
 * between nothing, an immediate winner and a running light. A run comes back through
 * showLightStep, whose last step starts the show. The show's callback replaces it with the result
 * board, which a timer removes.
 */
#include "Tazorin/TazorinScene.h"

#include <cstdio>

#include "Betting/PlayerPanel.h"
#include "Game/TazorinWheel.h"
#include "Game/ZarnikGameRoom.h"
#include "Mirovel/MirovelScene.h"
#include "ShellText.h"
#include "SingleClass.h"
#include "Tazorin/TazorinShow.h"
#include "VisibleRect.h"
#include "engine/Actions.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"

using betting::LayoutItem;
using betting::LayoutKind;
using betting::LayoutRef;

namespace {

// The light starts in this countdown state alone; in any other, initializeAnimalRun returns before
// it asks the room for a winner.
constexpr int kPhaseResult = 2;
constexpr eng::Color3B kGoldColor{255, 223, 99};
constexpr eng::Color3B kWinColor{114, 255, 0};
constexpr eng::Color3B kCaptionColor{255, 204, 0};
constexpr eng::Color3B kWhite{255, 255, 255};
constexpr float kBankerNameWidth = 38;

// phaseTag has to stay the tag that bottomRows gives the phase picture. The two mapping functions
// are static members, so their addresses can be passed on before a scene exists.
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
    c.buildWhenCreated = true;
    return c;
}

// These tag numbers lie between the scene's own (334, 337 to 339, 342, 348) and the show's 343 to
// 345. A new one must differ from all of them, because a lookup by tag cannot tell two children
// with the same number apart.
betting::ChipLook animalChipLook() {
    betting::ChipLook look;
    // Places count from 0, starting 30 points from the left edge and 49 apart, so place 2 is 30 +
    // 98 = 128 points in.
    look.barPosition = [](size_t i) {
        return eng::Vec2(VisibleRect::left().x + 30 + 49 * static_cast<float>(i),
                         VisibleRect::bottom().y + 52);
    };
    look.menuTag = 332;
    look.totalTag = 336;
    look.badgeTag = 333;
    look.ownTag = 335;
    look.failTag = 350;
    look.ownBetLine = betting::kJettonSucceedLine;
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

// The sprite is made only to read the picture's size and is not added to a parent.
eng::Size sizeOf(const char* picture) {
    return eng::Sprite::create(picture)->getContentSize();
}

// The small animals are not measured: areaRows sets both of its rows by the big pictures, so a big
// picture of another size moves the small ones too.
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

// With no row named and both factors 0, x and y are the whole position.
betting::LayoutPlace at(float x, float y) {
    return {LayoutRef::Origin, "", x, y, "", 0, 0};
}
// The offsets count from a point of the visible area, such as its centre or right bottom corner,
// so the item keeps its distance to that point on other screen sizes.
betting::LayoutPlace from(LayoutRef ref, float dx, float dy) {
    return {ref, "", dx, dy, "", 0, 0};
}
// A point of a row's own content: (kw width + dx, kh height + dy).
betting::LayoutPlace within(const char* row, float kw, float kh, float dx, float dy) {
    // goldIcon passes (0, 0.5, 6, -1): on a plate of 40 x 10 points that gives x = 0 + 6 and y = 5
    // - 1, so (6, 4).
    return {LayoutRef::Origin, "", dx, dy, row, kw, kh};
}

// The machine frame on the left with the banker panel inside it, in the
// frame's own points.
std::vector<LayoutItem> machineRows(const Measures& m) {
    const eng::Vec2 left = VisibleRect::left();
    const eng::Vec2 top = VisibleRect::top();
    const float wm = m.machine.width;
    const float hm = m.machine.height;
    // The height hangs on the background picture, not on the machine's own: with the top at 320
    // and a background 270 high, it is 320 - 100 = 220.
    const auto machineY = static_cast<float>(static_cast<double>(top.y) -
                                             static_cast<double>(m.background.height) / 2.7);
    const char* machine = "machine";
    // Each row stands after the row it names as its parent. row1 and row2 are rowH + 2 apart, and
    // bankerRounds and bankerWin repeat their two heights as children of the machine, so a row and
    // its number must be moved together. apply and down share one place; down starts hidden, so
    // the two do not cover each other.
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
    // Each column starts where the widths of the big pictures before it end, with small
    // corrections. With cx 240 and widths 60, 50 and 50 the four are 204.5, 264.8, 314.8 and
    // 364.6. The sums stay in double until the final cast.
    const float columns[4] = {
        static_cast<float>(cx - 35.5),
        static_cast<float>(cx - 35.5 + w0 + 0.3),
        static_cast<float>(cx - 35.5 + w0 + w1 + 0.3),
        static_cast<float>(cx - 35.5 + w0 + w1 + w2 - 0.2 + 0.3),
    };
    // The lower row sits one big picture plus half a point below the upper. With the top at 320, a
    // background 320 high and a tiger 60 high, the rows are at 236.5 and 176.
    const float rowY[2] = {top - m.background.height / 4 - 3.5f,
                           top - m.bigTiger.height - m.background.height / 4 - 4};
    static const char* const kPictures[8] = {"Tazorin/bigTiger.png",   "Tazorin/bigDog.png",
                                             "Tazorin/bigHorse.png",   "Tazorin/bigSnake.png",
                                             "Tazorin/smallTiger.png", "Tazorin/smallDog.png",
                                             "Tazorin/smallHorse.png", "Tazorin/smallSnake.png"};
    static const char* const kKeys[8] = {"area1", "area2", "area3", "area4",
                                         "area5", "area6", "area7", "area8"};
    std::vector<LayoutItem> rows;
    // The index gives column, row and tag together, so the order of kPictures is fixed by the area
    // numbers: i = 5 is the small dog in column 1 of the lower row (5 % 4, 5 / 4), with tag 6.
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
    // Record, voice and exit are one step apart, counted from the right edge: for a record button
    // 20 wide the step is 35 and they stand at -85, -50 and -15. Only the record button's width
    // counts, so wider pictures for the other two would close the gaps.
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

// Half of the visible size; the origin of the visible rectangle is not added.
eng::Vec2 visibleHalf() {
    const eng::Size s = VisibleRect::getVisibleRect().size;
    return {s.width / 2, s.height / 2};
}

// Gathers what the base scene needs to find this screen's nodes. The places are functions, so they
// are worked out when called and not while the scene is being constructed.
betting::WheelSceneLook animalLook() {
    betting::WheelSceneLook look;
    look.chips = TazorinScene::chipTable();
    look.chipLook = animalChipLook();
    look.ring = TazorinScene::kRing;
    look.lightTimer = TazorinScene::kLightStep;
    look.panel.goldBg = TazorinScene::kTagGoldBg;
    look.panel.gold = TazorinScene::kTagGold;
    look.panel.nick = TazorinScene::kTagNick;
    look.panel.ownBets = TazorinScene::kTagOwnBets;
    look.panel.totalWin = TazorinScene::kTagTotalWin;
    betting::BankerLook& banker = look.banker;
    banker.nameWidth = kBankerNameWidth;
    // This reads the machine's node, so it may be called only after the machine rows are built.
    // The offset counts from the machine's position in the scene, not from a corner of its
    // picture.
    banker.avatarAt = [](const betting::SceneLayout& layout) {
        return layout.node("machine")->getPosition() + eng::Vec2(-21, 18);
    };
    banker.promptAt = [] { return VisibleRect::left() + eng::Vec2(53, -46); };
    banker.noticeAt = [] { return visibleHalf() + eng::Vec2(35, 30); };
    banker.noticeZ = 5;
    banker.noticeTag = TazorinScene::kTagBankerNotice;
    banker.listTag = TazorinScene::kTagVillageList;
    // The key must match the menu row in machineRows, and the toggle tag below it the one
    // gameMachineInit gives to the list button.
    banker.listMenu = "bankerMenu";
    banker.listToggleTag = TazorinScene::kTagListToggle;
    banker.refusedFreesButtons = true;
    return look;
}

}  // namespace

// planLight and the wrap-around in showLightStep both use this size, so the planned steps and the
// lamps put out behind them agree on where the ring closes.
const betting::RingSpec TazorinScene::kRing{tazorin::kRingPositions, 6};

const betting::ChipTable& TazorinScene::chipTable() {
    // The car game's chips; queued chips land one by one while more than 0 s are left.
    static const betting::ChipTable table = [] {
        // This is a copy, so the changed flushSecond does not reach the car game's table. The
        // static is filled on the first call, and later calls return the same table.
        betting::ChipTable t = MirovelScene::chipTable();
        t.flushSecond = 0;
        return t;
    }();
    return table;
}

// Both arguments are built before ring_, background_ and resultPosition_ exist, so neither
// function can use a member of the scene.
TazorinScene::TazorinScene() : WheelScene(animalConfig(), animalLook()) {}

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

// The value 0 is also a real ring position, the big tiger's, so it must not be read as "no winner
// yet".
void TazorinScene::resetRound() {
    WheelScene::resetRound();
    resultPosition_ = 0;
}

// The order matters: the ring needs background_, and gameMachineInit looks up nodes by keys that
// exist only once the machine rows are built.
void TazorinScene::buildScreen() {
    const Measures m = measure();
    // Stored because animalTurnGifSprite sizes the ring from it two steps later.
    background_ = m.background;
    // Turns a button row's key into its handler; a key not listed here gets an empty function. A
    // renamed row must be renamed here too, or its button loses its action. The handlers hold a
    // bare `this` and must not outlive the scene.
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
        // The first picture's size cuts both frames, so the second picture has to be at least as
        // large. At 0.2 s a frame, one full swap takes 0.4 s.
        const eng::Rect frame(0, 0, s.width, s.height);
        auto* animation = eng::Animation::createWithRects("Tazorin/imageGif01.png", {frame}, 0.2f);
        // If the second frame cannot be made, the animation runs on with the first one alone.
        if (auto* second = eng::SpriteFrame::create("Tazorin/imageGif02.png", frame)) {
            animation->addSpriteFrame(second);
        }
        sign->runAction(eng::RepeatForever::create(eng::Animate::create(animation)));
    }
    const eng::Size wm = layout_.node("machine")->getContentSize();
    // Both states call the same handler, which leaves it to the banker panel to open or close the
    // list; the toggle itself only changes the picture.
    auto* toggle = eng::MenuItemToggle::create(
        [this](eng::MenuItem*) { bankerListButton(); },
        {eng::MenuItemImage::create("Tazorin/bankerList.png", "Tazorin/bankerList.png"),
         eng::MenuItemImage::create("Tazorin/bankerList-1.png", "Tazorin/bankerList-1.png")});
    toggle->setPosition(wm.width - 18, wm.height / 8);
    // The button joins the menu built from the rows, so it takes touches together with apply and
    // down. It is not a row itself, hence the tag for finding it again.
    layout_.node("bankerMenu")->addChild(toggle, 0, kTagListToggle);
}

void TazorinScene::animalClickRegional() {
    chips_.attachTouches();
}

void TazorinScene::gameBottomInformationBar() {
    buildPlayerPanel();
}

// ---- banker panel

void TazorinScene::needBankerBtn() {
    banker_.apply();
}
void TazorinScene::needDownBankerBtn() {
    banker_.stepDown();
}
void TazorinScene::bankerListButton() {
    banker_.toggleList();
}

// ---- the round

void TazorinScene::lightsOut() {
    // The last winner and the last lamp go dark until the next result.
    ring_.unlight(resultPosition_);
    // The winner can be lit without a step of the light, as in the ShowNow and WinnerOnly
    // branches, so the two calls may concern different lamps and both are needed.
    ring_.unlight(light_.lastLit());
    stopLight();
}

void TazorinScene::startLight() {
    initializeAnimalRun();
}

void TazorinScene::initializeAnimalRun() {
    // The countdown can be missing, so it is tested before its state is read; further down its
    // seconds are used without another test.
    if (countdown() == nullptr || countdown()->getState() != kPhaseResult) {
        return;
    }
    // The room's 255 ("none yet") or any other position off the ring is kept
    // but never lit, and nothing is shown for it.
    resultPosition_ = ZarnikGameRoom::getInstance()->getWinNo();
    // The seconds left decide the branch, so a scene that joins late in the result phase can skip
    // the run.
    const betting::LightPlan plan =
        betting::planLight(kRing, countdown()->seconds, resultPosition_);
    switch (plan.branch) {
        case betting::LightBranch::None:
            return;
        case betting::LightBranch::ShowNow:
            // A run still going ends here, without another step.
            stopLight();
            ring_.light(resultPosition_);
            startShow();
            return;
        case betting::LightBranch::WinnerOnly:
            stopLight();
            ring_.light(resultPosition_);
            // No show starts on this branch, so animationCallback and its board do not follow; the
            // banker's figures are refreshed directly.
            refreshBankerInformation();
            return;
        case betting::LightBranch::Run:
            break;
    }
    // From here the steps arrive in showLightStep, and the show waits for the last of them.
    runLight(plan);
}

void TazorinScene::showLightStep(const betting::LightStep& s) {
    ring_.light(s.lit);
    // Only the lamp under the light is lit while it runs.
    const int behind = (s.lit + kRing.positions - 1) % kRing.positions;
    if (ring_.isLit(behind)) {
        ring_.unlight(behind);
    }
    // The show starts in this same step and does not wait for the blinking. The two end together:
    // 0.4 s pause + 5 s blinking = 5.4 s, and 1.6 s of animal + 1 s pause + 2.8 s of board = 5.4
    // s. Changing one of these times calls for a look at the others.
    if (s.last) {
        if (eng::Sprite* lit = ring_.litPictureAt(s.lit)) {
            lit->runAction(eng::Sequence::create(
                {eng::DelayTime::create(kStopPause), eng::Blink::create(5, 10)}));
        }
        startShow();
    }
}

// For a position off the ring nothing starts and the callback is not called, so no result board
// appears either.
void TazorinScene::startShow() {
    tazorin::startShow(this, resultPosition_, [this] { animationCallback(); });
}

// Reached from the end of the animal's action. The layers go first, so the board does not appear
// underneath them.
void TazorinScene::animationCallback() {
    tazorin::removeShowLayers(this);
    getThisBoardInformation();
    // A timer left from an earlier board would remove the new one too soon; dropping it gives each
    // board its full 2.8 s.
    unschedule(kBoardTimer);
    scheduleOnce([this](float) { removeChildByTag(tazorin::kTagResultBoard); }, kBoardSeconds,
                 kBoardTimer);
}

// The tag given here is the one by which the timer and stopAllActionsOfReward find the board, so
// the three must agree.
void TazorinScene::getThisBoardInformation() {
    showRoundBoard(visibleHalf() + eng::Vec2(50, 33), 3, tazorin::kTagResultBoard,
                   {0.75f, -8, 0.25f, 16});
}

// Can be called at any point of the show, since tags without a child are skipped. Removing the
// animal also drops its pending callback, so no board turns up afterwards. resultPosition_ keeps
// its value.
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
    stopLight();
}

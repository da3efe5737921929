/*
 * Builds the car game's screen from layout tables and plays the end of a round on it. The
 * constructor hands configuration and look to WheelScene, and buildScreen later creates the nodes
 * in an order that the tables depend on. For a result, startLight leads to initializeCarRun, which
 * either shows the winner at once or starts a run whose steps come back through showLightStep. The
 * show is then a chain: flag for even positions, car, round board, removal. Its parts find one
 * another by child tag, and trackPoints_ ties a track position to its place on the screen.
 * stopAllActionsOfReward can cut the chain at any link.
 */
#include "Mirovel/MirovelScene.h"

#include <cstdio>

#include "Game/MirovelWheel.h"
#include "Game/ZarnikGameRoom.h"
#include "ShellText.h"
#include "SingleClass.h"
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

constexpr eng::Color3B kGoldColor{255, 223, 99};
constexpr eng::Color3B kWinColor{114, 255, 0};
constexpr eng::Color3B kCaptionColor{255, 204, 0};

BettingSceneConfig carConfig() {
    BettingSceneConfig c;
    c.game = 1;
    c.kind = 108;
    // Static functions, so the configuration can be built before the scene object exists.
    c.winIndexToJettonArea = &MirovelScene::winIndexToJettonArea;
    c.winIndexToWheelPos = &MirovelScene::winIndexToWheelPos;
    c.splash = "loginPage/splashCar.png";
    c.rollingKey = "Mirovel";
    return c;
}

betting::ChipLook carChipLook() {
    betting::ChipLook look;
    // Chips stand 49 points apart: the first of the eight at 30 points from the left edge, the
    // last at 30 + 7 * 49 = 373.
    look.barPosition = [](size_t i) {
        return eng::Vec2(VisibleRect::left().x + 30 + 49 * static_cast<float>(i),
                         VisibleRect::bottom().y + 52);
    };
    return look;
}

LayoutItem picture(const char* key, const char* file, betting::LayoutPlace place, int z,
                   int tag = eng::kInvalidTag) {
    LayoutItem i;
    i.kind = LayoutKind::Picture;
    i.key = key;
    i.picture = file;
    i.place = std::move(place);
    i.z = z;
    i.tag = tag;
    return i;
}

// Builds a label row. For a label the field pressed holds no picture but "key:" and the name of a
// string, such as "key:reapLabel"; with an empty stringKey it is left as it was.
LayoutItem text(const char* key, float size, betting::LayoutPlace place, int z,
                eng::Color3B color = {255, 255, 255}, bool centred = false,
                const char* stringKey = "") {
    LayoutItem i;
    i.kind = LayoutKind::Label;
    i.key = key;
    i.place = std::move(place);
    i.z = z;
    i.fontSize = size;
    i.color = color;
    i.centredText = centred;
    if (*stringKey != '\0') {
        i.pressed = std::string("key:") + stringKey;
    }
    return i;
}

// Builds a button row. Its parent is always the row called "menu", which therefore has to be built
// before any button.
LayoutItem button(const char* key, const char* normal, const char* pressed,
                  betting::LayoutPlace place, bool hidden = false) {
    LayoutItem i;
    i.kind = LayoutKind::Button;
    i.key = key;
    i.picture = normal;
    i.pressed = pressed;
    i.place = std::move(place);
    i.parent = "menu";
    i.hidden = hidden;
    return i;
}

LayoutItem menuRow(const char* key, int z, int tag) {
    LayoutItem i;
    i.kind = LayoutKind::Menu;
    i.key = key;
    i.z = z;
    i.tag = tag;
    return i;
}

// Sets the reference point and offset, and leaves the item name and the size factors at their
// defaults.
betting::LayoutPlace at(LayoutRef ref, float dx, float dy) {
    betting::LayoutPlace p;
    p.ref = ref;
    p.dx = dx;
    p.dy = dy;
    return p;
}
betting::LayoutPlace near(const char* item, float dx, float dy, const char* sizeOf = "",
                          float kw = 0, float kh = 0) {
    // The values are given by position, so this line depends on the order of the fields in
    // LayoutPlace.
    return {LayoutRef::Item, item, dx, dy, sizeOf, kw, kh};
}

// The screen in building order, but the track, which comes after the toggle.
std::vector<LayoutItem> carLayout() {
    std::vector<LayoutItem> rows = {
        picture("background", "mirovel/carbg.jpg", at(LayoutRef::Center, 0, 0), 0),
        picture("board", "mirovel/betBg.png", at(LayoutRef::Center, 40, 34), 1),
    };
    // The first four pictures become area1 to area4 with tags 1 to 4, the second four area5 to
    // area8 with tags 5 to 8.
    const char* top[] = {"mirovel/crest40.png", "mirovel/star30.png", "mirovel/wing20.png",
                         "mirovel/shield10.png"};
    const char* bottom[] = {"mirovel/crest5.png", "mirovel/star5.png", "mirovel/wing5.png",
                            "mirovel/shield5.png"};
    static const char* keys[] = {"area1", "area2", "area3", "area4",
                                 "area5", "area6", "area7", "area8"};
    for (int k = 0; k < 4; ++k) {
        // The cast to float matters: k / 4 between integers would be 0 for every k and put the
        // four pictures in one place. As it stands the factors are 0, 0.25, 0.5 and 0.75.
        rows.push_back(picture(keys[k], top[k],
                               near("board", -89, 22, "board", static_cast<float>(k) / 4, 0), 2,
                               k + 1));
    }
    for (int k = 0; k < 4; ++k) {
        rows.push_back(picture(keys[4 + k], bottom[k],
                               near("board", -89, 22, "board", static_cast<float>(k) / 4, -0.5f), 2,
                               5 + k));
    }
    // Rows refer to earlier ones by name: bankerBg comes before the rows placed near it, msgPlate
    // before those that use its size, and menu before its buttons. Apply and down share one place,
    // and down starts hidden.
    const std::vector<LayoutItem> panel = {
        picture("bankerBg", "mirovel/bankerBg.png", at(LayoutRef::Left, 81, 34), 1,
                MirovelScene::kTagBankerBg),
        picture("bankerName", "mirovel/bankerName.png", near("bankerBg", -23, 38), 2),
        picture("bankerPic", "mirovel/bankerPic.png", near("bankerBg", -23, 18), 2),
        picture("bankerPicT", "mirovel/bankerPicT.png", near("bankerBg", -23, 18), 3),
        text("bankerNick", 8, near("bankerBg", -6, 20), 2),
        picture("bankerMoneyBg", "mirovel/bankerMoneyBg.png", near("bankerBg", 14, 11), 2),
        picture("bankerMoney", "mirovel/bankerMoney.png", near("bankerBg", 0, 10), 3),
        text("bankerGold", 6, near("bankerBg", 20, 11), 3, kGoldColor, true),
        picture("msgPlate", "mirovel/bankerMsgBg.png", near("bankerBg", 0, -3), 2, 766),
        text("roundsCaption", 6, near("bankerBg", -23, -3), 3, kCaptionColor, true, "reapLabel"),
        text("bankerRounds", 6, near("bankerBg", 4, -4), 3, {255, 255, 255}, true),
        picture("msgPlate2", "mirovel/bankerMsgBg.png", near("bankerBg", 0, -4, "msgPlate", 0, -1),
                2),
        text("resultCaption", 6, near("bankerBg", -23, -4, "msgPlate", 0, -1), 3, kCaptionColor,
             false, "scoreLabel"),
        text("bankerWin", 6, near("bankerBg", 4, -4, "msgPlate", 0, -1), 3, kWinColor, true),
        menuRow("menu", 2, MirovelScene::kTagButtonMenu),
        button("apply", "mirovel/bankerApply.png", "mirovel/bankerApply-1.png",
               near("bankerBg", -10, -34)),
        button("down", "mirovel/bankerDown.png", "mirovel/bankerDown-1.png",
               near("bankerBg", -10, -34), true),
    };
    rows.insert(rows.end(), panel.begin(), panel.end());
    // The nickname is anchored at its lower-left corner, so a longer name grows to the right from
    // a fixed start.
    for (auto& r : rows) {
        if (r.key == "bankerNick") {
            r.anchor = {0, 0};
        }
    }
    return rows;
}

// Built in a second pass on the same layout: the buttons hang in the menu of the first pass, and
// the voice and exit rows use the size of the record button, which has to stand before them.
std::vector<LayoutItem> carLayoutAfterTrack() {
    std::vector<LayoutItem> rows = {
        picture("bottomBar", "mirovel/bottomBg.png", at(LayoutRef::LeftBottom, 0, -1), 1),
        button("record", "mirovel/recordButton.png", "mirovel/recordButton-1.png",
               at(LayoutRef::RightBottom, -85, 16)),
    };
    rows[0].anchor = {0, 0};
    LayoutItem voice = button("voice", "mirovel/voiceButton.png", "mirovel/voiceButton-1.png",
                              {LayoutRef::RightBottom, "", -85 + 15, 16, "record", 1, 0});
    LayoutItem exit = button("exit", "mirovel/exitButton.png", "mirovel/exitButton-1.png",
                             {LayoutRef::RightBottom, "", -85 + 30, 16, "record", 2, 0});
    rows.push_back(voice);
    rows.push_back(exit);
    rows.push_back(picture("phase", "mirovel/betTime.png", at(LayoutRef::Bottom, 38, 17), 3,
                           MirovelScene::kTagPhase));
    return rows;
}

void playEffect(const char* path) {
    eng::Audio::instance().playEffect(path);
}

// The car sheet of a track position: crest, star, wing, shield by pairs.
const char* carSheetOf(int position) {
    static const char* kCars[4] = {"Gif/56.png", "Gif/54.png", "Gif/55.png", "Gif/57.png"};
    // Position 13 gives 13 % 8 = 5 and 5 / 2 = 2, hence the third sheet, Gif/55.png.
    return kCars[(position % 8) / 2];
}

// Runs while the scene is still being constructed, so nothing here may touch a node. Positions are
// given as functions that are evaluated later, and avatarAt receives the layout because bankerBg
// does not exist yet.
betting::WheelSceneLook carLook() {
    betting::WheelSceneLook look;
    look.chips = MirovelScene::chipTable();
    look.chipLook = carChipLook();
    look.ring = MirovelScene::kRing;
    look.lightTimer = MirovelScene::kLightStep;
    // The player's panel keeps its own tags, which are this scene's.
    betting::BankerLook& banker = look.banker;
    banker.nameWidth = MirovelScene::kNameWidth;
    banker.avatarAt = [](const betting::SceneLayout& layout) {
        return layout.node("bankerBg")->getPosition() + eng::Vec2(-23.5f, 18.7f);
    };
    banker.promptAt = [] { return VisibleRect::left() + eng::Vec2(80, -18); };
    banker.noticeAt = [] { return VisibleRect::center() + eng::Vec2(35, 30); };
    banker.noticeTag = MirovelScene::kTagBankerNotice;
    banker.listTag = MirovelScene::kTagVillageList;
    banker.listToggleTag = MirovelScene::kTagListToggle;
    return look;
}

}  // namespace

const betting::RingSpec MirovelScene::kRing{mirovel::kTrackPositions, 6};

// The table is a local static, built on the first call and kept until the program ends, so the
// returned reference stays valid.
const betting::ChipTable& MirovelScene::chipTable() {
    static const betting::ChipTable table{
        {100, 1000, 10000, 100000, 500000, 1000000, 5000000, 10000000}, 10000000, 1, 1};
    return table;
}

MirovelScene::MirovelScene() : WheelScene(carConfig(), carLook()) {}

MirovelScene* MirovelScene::create() {
    return eng::createObject<MirovelScene>();
}

eng::Scene* MirovelScene::createScene() {
    return shell::sceneWith<MirovelScene>();
}

int MirovelScene::winIndexToJettonArea(uint8_t w) {
    return mirovel::winIndexToJettonArea(w);
}
int MirovelScene::winIndexToWheelPos(uint8_t w) {
    return mirovel::winIndexToWheelPos(w);
}

// Order counts: the first table supplies bankerBg and menu, which the toggle needs. The track and
// lamps follow, then the second table, the player panel and the touches for the chips.
void MirovelScene::buildScreen() {
    // Maps a row's key to its handler. Rows without one, such as pictures and labels, get an empty
    // function.
    auto actions = [this](const std::string& key) -> std::function<void()> {
        if (key == "apply")
            return [this] { bankeMenuCallBack(); };
        if (key == "down")
            return [this] { downMenuCallBack(); };
        if (key == "record")
            return [this] { recordButtonTo(); };
        if (key == "voice")
            return [this] { voiceButtonTo(); };
        if (key == "exit")
            return [this] { exitButtonTo(); };
        return {};
    };
    layout_.build(this, carLayout(), actions);
    const eng::Vec2 k = layout_.node("bankerBg")->getPosition();
    // Both states use the same pictures, so the button looks alike whether the list is open or
    // closed. Its tag must stay the one given to the banker panel as listToggleTag.
    auto* toggle = eng::MenuItemToggle::create(
        [this](eng::MenuItem*) { downToggleCallBack(); },
        {eng::MenuItemImage::create("mirovel/downButton.png", "mirovel/downButton-1.png"),
         eng::MenuItemImage::create("mirovel/downButton.png", "mirovel/downButton-1.png")});
    toggle->setPosition(k.x + 28, k.y - 34);
    layout_.node("menu")->addChild(toggle, 0, kTagListToggle);
    setRotateCircle();
    // Both lamps are created once and hidden; lightWinner later moves and shows them instead of
    // creating new ones.
    for (int tag : {kTagRedLamp, kTagBlueLamp}) {
        auto* lamp =
            eng::Sprite::create(tag == kTagRedLamp ? "mirovel/red.png" : "mirovel/blue.png");
        lamp->setVisible(false);
        addChild(lamp, 2, tag);
    }
    layout_.build(this, carLayoutAfterTrack(), actions);
    userInformationDisplay();
    chips_.attachTouches();
}

// Lays the emblems clockwise from the top left: positions 0 to 8 along the top, 9 to 11 down the
// right side, 12 to 20 back to the left, and 21 to 23 up the left side.
void MirovelScene::setRotateCircle() {
    static const char* kPictures[8] = {"mirovel/crestBig-1.png",  "mirovel/crestSmall-1.png",
                                       "mirovel/starBig-1.png",   "mirovel/starSmall-1.png",
                                       "mirovel/wingBig-1.png",   "mirovel/wingSmall-1.png",
                                       "mirovel/shieldBig-1.png", "mirovel/shieldSmall-1.png"};
    // The index in trackPoints_ is the track position, so a second call must start from an empty
    // list.
    trackPoints_.clear();
    std::vector<eng::Sprite*> pictures;
    for (int k = 0; k < kRing.positions; ++k) {
        // The eight pictures repeat three times round the track, big emblems on even positions and
        // small ones on odd. carSheetOf and createMyAnimation rely on the same order.
        pictures.push_back(eng::Sprite::create(kPictures[k % 8]));
    }
    const eng::Vec2 leftTop = VisibleRect::leftTop();
    const eng::Vec2 right = VisibleRect::right();
    const eng::Vec2 left = VisibleRect::left();
    // The first picture of each side sets the step for that side, which is why the sprites are all
    // created before any is placed. The indices need a ring of at least 22 positions.
    const float w0 = pictures[0]->getContentSize().width;
    const float h9 = pictures[9]->getContentSize().height;
    const float w12 = pictures[12]->getContentSize().width;
    const float h21 = pictures[21]->getContentSize().height;
    for (int k = 0; k < kRing.positions; ++k) {
        const float f = static_cast<float>(k);
        eng::Vec2 p;
        if (k <= 8) {
            p = {leftTop.x + 49 + f * (w0 - 2), leftTop.y - 21};
        } else if (k <= 11) {
            // For position 10 and a picture 30 points high, y is 72 - 1 * 28 = 44 points above the
            // reference point.
            p = {right.x - 21, right.y + 72 - (f - 9) * (h9 - 2)};
        } else if (k <= 20) {
            p = {right.x - 48 - (f - 12) * (w12 - 1), right.y - 31};
        } else {
            p = {left.x + 21, left.y + (f - 21) * (h21 - 2)};
        }
        pictures[static_cast<size_t>(k)]->setPosition(p);
        addChild(pictures[static_cast<size_t>(k)], 1);
        trackPoints_.push_back(p);
    }
}

void MirovelScene::userInformationDisplay() {
    buildPlayerPanel();
}

// ---- banker panel

void MirovelScene::bankeMenuCallBack() {
    banker_.apply();
}
void MirovelScene::downMenuCallBack() {
    banker_.stepDown();
}
void MirovelScene::downToggleCallBack() {
    banker_.toggleList();
}

// ---- the round

void MirovelScene::hideLamps() {
    for (int tag : {kTagRedLamp, kTagBlueLamp}) {
        // The lamps do not exist until buildScreen has added them, hence the check.
        if (eng::Node* lamp = getChildByTag(tag)) {
            lamp->setVisible(false);
        }
    }
}

// Moves one lamp to the position: red for even, blue for odd. With pause and blinkSeconds both 0
// it stays lit steadily; a pause delays the blinking. A position off the ring changes nothing.
void MirovelScene::lightWinner(int position, float blinkSeconds, int blinks, float pause) {
    if (!kRing.contains(position)) {
        return;
    }
    const bool red = position % 2 == 0;
    eng::Node* lit = getChildByTag(red ? kTagRedLamp : kTagBlueLamp);
    eng::Node* other = getChildByTag(red ? kTagBlueLamp : kTagRedLamp);
    if (other != nullptr) {
        other->stopAllActions();
        other->setVisible(false);
    }
    if (lit == nullptr) {
        return;
    }
    // An earlier blink may have been in its dark half, so it is stopped before the lamp is made
    // visible again.
    lit->stopAllActions();
    lit->setPosition(trackPoints_[static_cast<size_t>(position)]);
    lit->setVisible(true);
    if (pause > 0) {
        lit->runAction(eng::Sequence::create(
            {eng::DelayTime::create(pause), eng::Blink::create(blinkSeconds, blinks)}));
    } else if (blinkSeconds > 0) {
        lit->runAction(eng::Blink::create(blinkSeconds, blinks));
    }
}

// Chooses from the seconds left and the winning position how much of the show to play: a full run,
// the winner with its show, or just the blinking winner with fresh banker data.
void MirovelScene::initializeCarRun() {
    const int t = countdown()->seconds;
    const int w = ZarnikGameRoom::getInstance()->getWinNo();
    const betting::LightPlan plan = betting::planLight(kRing, t, w);
    switch (plan.branch) {
        case betting::LightBranch::None:
            return;  // no winner on the track: nothing is lit or shown
        case betting::LightBranch::ShowNow:
            // A run still going ends here, without another step.
            stopLight();
            lightWinner(w, 8, 16, 0);
            createMyAnimation(w);
            return;
        case betting::LightBranch::WinnerOnly:
            stopLight();
            // 16 blinks in 8 seconds, so one takes half a second.
            lightWinner(w, 8, 16, 0);
            refreshBankerInformation();
            return;
        case betting::LightBranch::Run:
            break;
    }
    runLight(plan);
}

void MirovelScene::showLightStep(const betting::LightStep& s) {
    // The lamp stands steady during the run. On the last step the second call takes over: after
    // half a second it blinks 10 times in 5 seconds, while the show starts at once with the room's
    // winning number.
    lightWinner(s.lit, 0, 0, 0);
    if (s.last) {
        lightWinner(s.lit, 5, 10, 0.5f);
        createMyAnimation(ZarnikGameRoom::getInstance()->getWinNo());
    }
}

void MirovelScene::createMyAnimation(int p) {
    if (!kRing.contains(p)) {
        return;
    }
    // Indexed by emblem, the value completes the file name: position 10 gives (10 % 8) / 2 = 1,
    // flag 0, and the frames Gif/50/50_1.png to Gif/50/50_13.png.
    static const int kFlags[4] = {2, 0, 1, 3};  // crest, star, wing, shield
    // Odd positions, the small emblems, skip the flag and start with the car.
    if (p % 2 != 0) {
        createCarAnimation(carSheetOf(p));
        return;
    }
    const int f = kFlags[(p % 8) / 2];
    std::vector<std::string> frames;
    for (int n = 1; n <= 13; ++n) {
        char path[64];
        std::snprintf(path, sizeof path, "Gif/5%d/5%d_%d.png", f, f, n);
        frames.push_back(path);
    }
    auto* flag = eng::Sprite::create(frames.front());
    const eng::Vec2 c = VisibleRect::center();
    flag->setPosition(c.x + 35, c.y + 33);
    addChild(flag, 3, kTagFlag);
    // 13 frames of 0.15 seconds take 1.95 seconds; then the flag makes way for the car.
    flag->runAction(
        eng::Sequence::create({eng::Animate::create(eng::Animation::createWithFiles(frames, 0.15f)),
                               eng::CallFunc::create([this, p] {
                                   removeChildByTag(kTagFlag);
                                   // The winner is read again when the flag ends. If it is not on
                                   // the ring, the position that started the flag decides the car.
                                   const int w = ZarnikGameRoom::getInstance()->getWinNo();
                                   createCarAnimation(carSheetOf(kRing.contains(w) ? w : p));
                               })}));
}

// Plays a sheet of three by three frames, row by row, then shows the round board for 3 seconds.
// The later steps run as actions of the car sprite, so they end with it.
void MirovelScene::createCarAnimation(const std::string& sheet) {
    eng::Texture* texture = eng::TextureCache::instance().addImage(sheet);
    const eng::Size size = texture ? texture->getContentSize() : eng::Size();
    const float cw = size.width / 3;
    const float ch = size.height / 3;
    std::vector<eng::Rect> rects;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // Each frame leaves out the first row and column of points of its cell: with cells 100
            // wide, the second column starts at 101 and is 99 wide.
            rects.emplace_back(static_cast<float>(j) * cw + 1, static_cast<float>(i) * ch + 1,
                               cw - 1, ch - 1);
        }
    }
    auto* car = eng::Sprite::create(sheet, rects.front());
    const eng::Vec2 c = VisibleRect::center();
    car->setPosition(c.x + 38, c.y + 34);
    addChild(car, 3, kTagCar);
    playEffect("Sound/IDC_SHACHE.wav");
    scheduleOnce([](float) { playEffect("Sound/IDC_LABA.wav"); }, 1.2f, "honkHorn");
    // Nine frames of 0.2 seconds take 1.8 seconds, so the board appears 1.8 seconds after the car
    // and both go at about 4.8. The horn at 1.2 seconds sounds while the car still moves.
    car->runAction(eng::Sequence::create(
        {eng::Animate::create(eng::Animation::createWithRects(sheet, rects, 0.2f)),
         eng::CallFunc::create([this] { getThisBoardInformation(); }), eng::DelayTime::create(3),
         eng::CallFunc::create([this] {
             removeChildByTag(kTagBoard);
             removeChildByTag(kTagCar);
         })}));
}

void MirovelScene::getThisBoardInformation() {
    // The board gets kTagBoard, by which the car's last step and stopAllActionsOfReward find and
    // remove it.
    showRoundBoard(VisibleRect::center() + eng::Vec2(35, 30), 5, kTagBoard, {0.6f, -8, 0.2f, 16});
}

void MirovelScene::stopAllActionsOfReward() {
    // The board is removed here as well, because stopping the car also cancels the step that would
    // have taken it away.
    for (int tag : {kTagBoard, kTagCar, kTagFlag}) {
        if (eng::Node* n = getChildByTag(tag)) {
            n->setVisible(false);
            n->stopAllActions();
            n->removeFromParent();
        }
    }
    // The lamps are hidden but kept, since lightWinner uses the same two sprites in the next
    // round.
    for (int tag : {kTagRedLamp, kTagBlueLamp}) {
        if (eng::Node* lamp = getChildByTag(tag)) {
            lamp->stopAllActions();
            lamp->setVisible(false);
        }
    }
    // Ends the running light too, so that no further step lights a lamp or starts a new show.
    stopLight();
}

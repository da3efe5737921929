/*
 * Turns the game room's messages into a running clock on the scene. init registers the handlers; a
 * handler then sets the phase, asks the host for the matching picture, stores the seconds and
 * starts a one-second tick that draws the digits. Game-scene messages describe a round already
 * under way and finish with onEnterGame, while round messages mark a change of phase and restart
 * the tick. The phase is mirrored in SingleClass, and the tick counts down the same public field
 * that scenes read.
 */
#include "Mirovel/Countdown.h"

#include <algorithm>

#include "Game/ZarnikGameRoom.h"
#include "ShellText.h"
#include "SingleClass.h"
#include "VisibleRect.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Sprite.h"

namespace {

// Status values as the room reports them, not the kPhase numbers: the handlers translate 100 to
// phase 1, 101 to phase 2 and 0 to phase 3.
constexpr int kStatusFree = 0;
constexpr int kStatusBetting = 100;
constexpr int kStatusResult = 101;

void playMusic(const char* path) {
    eng::Audio::instance().playBackgroundMusic(path, true);
}
void playEffect(const char* path) {
    eng::Audio::instance().playEffect(path);
}

}  // namespace

// Any game number but 3 gets the mirovel pictures. Neither branch sets digitSpacing, so both keep
// the default of 10 points.
CountdownLook CountdownLook::ofGame(int game) {
    CountdownLook look;
    if (game == 3) {
        look.freePicture = "FenralloPage/idleTime.png";
        look.betPicture = "FenralloPage/betTime.png";
        look.resultPicture = "FenralloPage/startTime.png";
        look.digitStrip = "FenralloPage/timeNum.png";
        look.tensCorner = [] {
            const eng::Vec2 c = VisibleRect::center();
            return eng::Vec2(c.x - 8, c.y - 10);
        };
    } else {
        look.freePicture = "mirovel/idleTime.png";
        look.betPicture = "mirovel/betTime.png";
        look.resultPicture = "mirovel/startTime.png";
        look.digitStrip = "mirovel/timeNumber.png";
        look.tensCorner = [] {
            return eng::Vec2(VisibleRect::center().x + 72, VisibleRect::bottom().y + 8);
        };
    }
    return look;
}

Countdown* Countdown::create(CountdownHost* host, CountdownLook look) {
    return eng::createObject<Countdown>(host, std::move(look));
}

bool Countdown::init(CountdownHost* host, CountdownLook look) {
    // A null host is refused here because the handlers use host_ without a check.
    if (!eng::Layer::init() || host == nullptr) {
        return false;
    }
    host_ = host;
    look_ = std::move(look);
    shell::applyStoredVolumes();
    seconds = 0;
    leaveState = 0;
    // Comes last, so that a message arriving from now on finds host_ and look_ filled in.
    registerAll();
    return true;
}

void Countdown::onExit() {
    withdrawAll();
    eng::Layer::onExit();
}

// The handlers capture this, so each one is wrapped by guard_, which withdrawAll revokes when the
// layer leaves the screen.
void Countdown::registerAll() {
    ZarnikGameRoom* room = ZarnikGameRoom::getInstance();
    room->registGameSceneStatusFreeCallback(
        guard_.wrap([this](CMD_S_StatusFree s) { onGameSceneFreeCallback(s); }));
    room->registGameSceneStatusPlayCallback(
        guard_.wrap([this](CMD_S_StatusPlay s) { onGameScenePlayOrEndCallback(s); }));
    room->registSubGameFreeCallback(
        guard_.wrap([this](CMD_S_GameFree m) { onSubGameFreeCallback(m); }));
    room->registSubGameStartCallback(
        guard_.wrap([this](CMD_S_GameStart m) { onSubGameStartCallback(m); }));
    room->registSubGameEndCallback(
        guard_.wrap([this](CMD_S_GameEnd m) { onSubGameEndCallback(m); }));
    room->registGameEnterForegroundCallback(guard_.wrap([this] { onEnterForegroundCallback(); }));
    room->registGameEnterBackgroundCallback(guard_.wrap([this] { onEnterBackgroundCallback(); }));
}

// Revokes the wrapped handlers first, then empties the slots that registerAll filled. A
// registration added there needs its counterpart here.
void Countdown::withdrawAll() {
    guard_.revoke();
    ZarnikGameRoom* room = ZarnikGameRoom::getInstance();
    room->registGameSceneStatusFreeCallback({});
    room->registGameSceneStatusPlayCallback({});
    room->registSubGameFreeCallback({});
    room->registSubGameStartCallback({});
    room->registSubGameEndCallback({});
    room->registGameEnterForegroundCallback({});
    room->registGameEnterBackgroundCallback({});
}

bool Countdown::bankerSet() {
    // A player or the system holds the bank.
    return ZarnikGameRoom::getInstance()->GetBankerChair() != INVALID_CHAIR;
}

void Countdown::setPhase(int phase) {
    state = phase;
    SingleClass::singleClass()->roundPhase = phase;
}

void Countdown::showPhase(const std::string& picture) {
    host_->setRemoveImageGif();
    host_->setCountDownSprite(picture);
}

// Round messages pass true, so the first tick comes a full second after the message; game-scene
// messages pass false.
void Countdown::startTick(bool restart) {
    if (restart) {
        unschedule(kTick);
    }
    schedule([this](float dt) { updateSpriteUpdate(dt); }, 1.0f, kTick);
}

void Countdown::onGameSceneFreeCallback(const CMD_S_StatusFree& s) {
    // Without a banker the whole message is dropped: phase and seconds stay as they were and
    // onEnterGame is not called.
    if (!bankerSet()) {
        return;
    }
    setPhase(kPhaseFree);
    showPhase(look_.freePicture);
    seconds = s.timeLeave;
    startTick(false);
    playMusic("Sound/BACK_GROUND_FREE.ogg");
    host_->onEnterGame();
}

void Countdown::onGameScenePlayOrEndCallback(const CMD_S_StatusPlay& s) {
    // The bank is not asked here. A status other than 101 or 100 changes nothing and skips
    // onEnterGame.
    if (s.gameStatus == kStatusResult) {
        setPhase(kPhaseResult);
        showPhase(look_.resultPicture);
        seconds = s.timeLeave;
        startTick(false);
        playMusic("Sound/BACK_GROUND_END.ogg");
    } else if (s.gameStatus == kStatusBetting) {
        setPhase(kPhaseBetting);
        showPhase(look_.betPicture);
        seconds = s.timeLeave;
        startTick(false);
        playMusic("Sound/BACK_GROUND_BET.ogg");
    } else {
        return;
    }
    host_->onEnterGame();
}

void Countdown::onSubGameFreeCallback(const CMD_S_GameFree& m) {
    setPhase(kPhaseFree);
    // Phase and music follow the message even without a banker; picture, seconds and tick are then
    // left alone.
    if (bankerSet()) {
        showPhase(look_.freePicture);
        host_->stopAllActionsOfReward();
        seconds = m.timeLeave;
        startTick(true);
    }
    playMusic("Sound/BACK_GROUND_FREE.ogg");
}

void Countdown::onSubGameStartCallback(const CMD_S_GameStart& m) {
    setPhase(kPhaseBetting);
    if (bankerSet()) {
        showPhase(look_.betPicture);
        host_->stopAllActionsOfReward();
        seconds = m.timeLeave;
        startTick(true);
    }
    playEffect("Sound/PLEASEJETTONWAV.wav");
    playMusic("Sound/BACK_GROUND_BET.ogg");
}

void Countdown::onSubGameEndCallback(const CMD_S_GameEnd& m) {
    setPhase(kPhaseResult);
    // The winning index is stored only while someone holds the bank. Unlike the free and start
    // handlers, this one leaves the reward show alone.
    if (bankerSet()) {
        showPhase(look_.resultPicture);
        seconds = m.timeLeave;
        startTick(true);
        SingleClass::singleClass()->gameWinNum = m.winIndex;
        eng::debugLog("SingleClass::singleClass()->gameWinNum = %d", int{m.winIndex});
    }
    playEffect("Sound/LEAVEHANDLEWAV.wav");
    playMusic("Sound/BACK_GROUND_END.ogg");
}

void Countdown::onEnterBackgroundCallback() {
    host_->onLeaveGame();
}

// Translates the status kept from entering the background into leaveState, with 0 for an unknown
// one. The current phase in state is not touched.
void Countdown::onEnterForegroundCallback() {
    switch (ZarnikGameRoom::getInstance()->getLastGameStatusWhenEnterBackground()) {
        case kStatusBetting:
            leaveState = kPhaseBetting;
            break;
        case kStatusResult:
            leaveState = kPhaseResult;
            break;
        case kStatusFree:
            leaveState = kPhaseFree;
            break;
        default:
            leaveState = 0;
            break;
    }
    host_->stopAllActionsOfReward();
}

void Countdown::updateSpriteUpdate(float) {
    // With 3 seconds left at the start, the ticks show 02, 01 and 00; the fourth sets -1, cancels
    // the tick and leaves 00 on the screen.
    seconds -= 1;
    if (seconds < 0) {
        eng::debugLog("unschedule updateOpenCardTime");
        unschedule(kTick);
        return;
    }
    eng::debugLog("schedule updateOpenCardTime");
    setSpriteNumber(seconds);
}

void Countdown::setSpriteNumber(int n) {
    // The old digits go first, since the new ones take the same tags and would otherwise pile up
    // on them.
    removeChildByTag(kTagTens);
    removeChildByTag(kTagOnes);
    // The strip holds one digit per column: a count above 99 shows 99.
    n = std::clamp(n, 0, 99);
    eng::Texture* strip = eng::TextureCache::instance().addImage(look_.digitStrip);
    if (strip == nullptr) {
        return;
    }
    const eng::Size size = strip->getContentSize();
    const float w = size.width / 10;
    const eng::Vec2 corner = look_.tensCorner ? look_.tensCorner() : eng::Vec2();
    // 37 gives the digits 3 and 7; on a strip 100 wide their columns start at 30 and 70. A count
    // below 10 keeps its leading zero, so 7 shows as 07.
    const int digits[2] = {n / 10, n % 10};
    const int tags[2] = {kTagTens, kTagOnes};
    for (int i = 0; i < 2; ++i) {
        auto* digit = eng::Sprite::createWithTexture(
            strip, eng::Rect(static_cast<float>(digits[i]) * w, 0, w, size.height));
        digit->setAnchorPoint({0, 0});
        digit->setPosition(corner.x + look_.digitSpacing * static_cast<float>(i), corner.y);
        addChild(digit, 2, tags[i]);
    }
}

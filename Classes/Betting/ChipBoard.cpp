/*
 * Draws the chips and stakes of the betting areas and sends the player's own bets. A touch on an
 * area only sends a request; the chip appears when the room's echo returns, either at once or
 * through queue_, which frame() empties during betting. initCoin() rebuilds the same picture from
 * the room's totals. lying_ holds plain pointers to the chips in each area, so whatever removes an
 * area's children must also call forgetChips().
 */
#include "Betting/ChipBoard.h"

#include <array>
#include <cstdio>
#include <vector>

#include "Betting/MoneyText.h"
#include "Game/ZarnikGameRoom.h"
#include "engine/Audio.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"

namespace betting {
namespace {

// The values that phase() is compared with. In any other phase the chips are out of play and
// initCoin() draws no totals.
constexpr int kPhaseBetting = 1;
constexpr int kPhaseResult = 2;
constexpr int kPhaseFree = 3;

// Clears the top bit, giving 0 to 2147483647: 0x80000005 becomes 5.
uint32_t draw31() {
    return eng::Random::next() & 0x7fffffffu;
}

}  // namespace

// queue_ is built from the member table_, since the parameter has been moved from by then. Members
// are initialised in the order of their declaration, so table_ has to be declared before queue_.
ChipBoard::ChipBoard(eng::Node* scene, ChipTable table, ChipLook look)
    : scene_(scene), table_(std::move(table)), look_(std::move(look)), queue_(table_) {}

// Forgets the marker and the chips without removing their nodes, so it suits a screen that is
// about to be built anew. On a living screen the old marker would stay beside the next one.
void ChipBoard::reset() {
    selectionMarker_ = nullptr;
    selectedChip_ = 0;
    queue_.clear();
    queue_.resetFrames();
    chipDepth_ = 0;
    ownBetAwaitingScore_ = false;
    ownRoundWin = 0;
    forgetChips();
}

// Has to follow every removal of an area's children: scatter() calls removeFromParent() on the
// oldest entry and would otherwise reach a node that is gone.
void ChipBoard::forgetChips() {
    for (auto& chips : lying_) {
        chips.clear();
    }
}

eng::Node* ChipBoard::area(int number) const {
    // Other children carry small tags too: only 1 to 8 name an area.
    if (number < 1 || number > AREA_COUNT) {
        return nullptr;
    }
    return scene_->getChildByTag(number);
}

// The format comes from ChipLook and must hold one conversion that fits pictureNumber(). A path
// longer than 127 characters is cut.
std::string ChipBoard::picture(const std::string& format, size_t index) const {
    char path[128];
    std::snprintf(path, sizeof path, format.c_str(), table_.pictureNumber(index));
    return path;
}

eng::Sprite* ChipBoard::chipPicture(size_t index) const {
    auto* chip = eng::Sprite::create(picture(look_.normal, index));
    chip->setScale(look_.chipScale);
    return chip;
}

void ChipBoard::attachTouches() {
    auto* listener = eng::TouchListener::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](eng::Touch* t, eng::Event* e) { return touchArea(t, e); };
    for (int a = 1; a <= AREA_COUNT; ++a) {
        if (eng::Node* n = area(a)) {
            // A listener belongs to one node, so area 1 takes the original and the others take
            // clones with the same settings and callback.
            n->eventDispatcher().addListener(a == 1 ? listener : listener->clone(), n);
        }
    }
}

// The button and the grey picture of chip i carry their base tag plus i, which is how
// enableChips() finds them again. The grey pictures stand at z 4, over the buttons at 2 and the
// selection marker at 3.
void ChipBoard::setCoinMenu() {
    auto* menu = eng::Menu::create();
    for (size_t i = 0; i < table_.size(); ++i) {
        const eng::Vec2 at = look_.barPosition(i);
        auto* button =
            eng::MenuItemImage::create(picture(look_.normal, i), picture(look_.selected, i),
                                       [this, i](eng::MenuItem*) { menuCoinCallback(i); });
        button->setPosition(at);
        menu->addChild(button, 0, look_.buttonTag + static_cast<int>(i));
        auto* grey = eng::Sprite::create(picture(look_.grey, i));
        grey->setPosition(at);
        grey->setVisible(false);
        scene_->addChild(grey, 4, look_.greyTag + static_cast<int>(i));
    }
    menu->setPosition(0, 0);
    menu->setVisible(phase() == kPhaseBetting);
    scene_->addChild(menu, 2, look_.menuTag);
}

// One more picture per chip, shown while no bets are taken. The grey ones of setCoinMenu() mark
// single chips the player cannot afford.
void ChipBoard::setCoinBlack() {
    for (size_t i = 0; i < table_.size(); ++i) {
        auto* off = eng::Sprite::create(picture(look_.grey, i));
        off->setPosition(look_.barPosition(i));
        off->setVisible(phase() != kPhaseBetting);
        scene_->addChild(off, 4, look_.offTag + static_cast<int>(i));
    }
}

void ChipBoard::menuCoinCallback(size_t index) {
    if (selectionMarker_ != nullptr) {
        selectionMarker_->removeFromParent();
    }
    selectionMarker_ = eng::Sprite::create(picture(look_.selected, index));
    selectionMarker_->setPosition(look_.barPosition(index));
    scene_->addChild(selectionMarker_, 3);
    // Stored as index plus one, so 0 can mean that no chip is chosen: the third button, index 2,
    // stores 3, and touchArea() takes the one off again.
    selectedChip_ = static_cast<int>(index) + 1;
}

bool ChipBoard::touchArea(eng::Touch* touch, eng::Event* event) {
    eng::Node* node = event->getCurrentTarget();
    const eng::Vec2 p = node->convertTouchToNodeSpace(touch);
    const eng::Size s = node->getContentSize();
    // The edges count as inside: on an area 100 wide, x = 100 still bets.
    const bool inside = p.x >= 0 && p.y >= 0 && p.x <= s.width && p.y <= s.height;
    if (inside && selectedChip_ > 0 && phase() == kPhaseBetting) {
        // The node's tag is the area number sent to the server, so the areas must keep tags 1 to
        // 8.
        onPlaceJettonClick(static_cast<uint8_t>(node->getTag()), selectedChip_ - 1);
    }
    return false;  // never claimed
}

// Draws nothing itself: the chip and the totals change only when the room's echo reaches
// onPlaceJettonCallback().
void ChipBoard::onPlaceJettonClick(uint8_t areaNumber, int64_t index) {
    if (index < 0 || static_cast<size_t>(index) >= table_.size()) {
        return;
    }
    const int64_t amount = table_.values[static_cast<size_t>(index)];
    const bool sent = ZarnikGameRoom::getInstance()->placeJetton(areaNumber, amount);
    playChipSound(clickSound(table_, amount));
    eng::debugLog(sent ? "you can Place Jetton." : "Can't Place Jetton.");
}

void ChipBoard::playChipSound(ChipSound sound) {
    if (sound == ChipSound::Heavy) {
        eng::Audio::instance().playEffect("Sound/ADD_GOLD_EX.ogg");
    } else if (sound == ChipSound::Normal) {
        eng::Audio::instance().playEffect("Sound/ADD_GOLD.ogg");
    }
}

void ChipBoard::scatter(eng::Node* areaNode, eng::Sprite* chip, const ScatterMargins& margins) {
    const eng::Size a = areaNode->getContentSize();
    const eng::Size c = chip->getContentSize();
    // Drawn in two statements because the order in which function arguments are evaluated is not
    // fixed, and a seeded sequence would otherwise not give the same points everywhere.
    const uint32_t r1 = draw31();
    const uint32_t r2 = draw31();
    const ScatterPoint p = scatterPoint(a.width, a.height, c.width, c.height, margins, r1, r2);
    chip->setPosition(p.x, p.y);
    // The rising depth lays each new chip over the older ones.
    areaNode->addChild(chip, chipDepth_++);
    const int tag = areaNode->getTag();
    if (tag < 1 || tag > AREA_COUNT) {
        return;
    }
    auto& chips = lying_[static_cast<size_t>(tag)];
    chips.push_back(chip);
    // The oldest chips make room: with a limit of 50, the 51st chip removes the first. This bounds
    // the nodes, not the total, which is kept in the label.
    while (chips.size() > look_.maxChipsPerArea) {
        chips.front()->removeFromParent();
        chips.pop_front();
    }
}

// Adds a label without looking for an old one; replaceTotal() is the way to change a total that is
// already shown.
void ChipBoard::setTotal(eng::Node* areaNode, int64_t total, int z, int tag, float y,
                         eng::Color3B color) {
    auto* label = eng::Label::create(getPutMoneyStringByInt(total), "", 8);
    label->setColor(color);
    label->setPosition(areaNode->getContentSize().width / 2, y);
    areaNode->addChild(label, z, tag);
}

void ChipBoard::replaceTotal(eng::Node* areaNode, int64_t total, float y) {
    auto* label = dynamic_cast<eng::Label*>(areaNode->getChildByTag(look_.totalTag));
    if (label == nullptr) {
        setTotal(areaNode, total, 1010, look_.totalTag, y, look_.totalColor);
        return;
    }
    label->setString(getPutMoneyStringByInt(total));
    label->setColor(look_.totalColor);
    // The position is set again because the label may come from initCoin(), which places it at a
    // different height.
    label->setPosition(areaNode->getContentSize().width / 2, y);
}

// Reads the sum back from the label's own text, so the format of getPutMoneyStringByInt() must
// stay readable for myatoi(). With 1000 shown, an echo of 500 gives 1500; with no label the sum
// starts from 0.
void ChipBoard::addToTotal(eng::Node* areaNode, int64_t amount, float y) {
    // The shown total is the running sum of the echoes drawn so far.
    const auto* label = dynamic_cast<eng::Label*>(areaNode->getChildByTag(look_.totalTag));
    const int64_t shown = label != nullptr ? myatoi(label->getString()) : 0;
    replaceTotal(areaNode, saturatingAdd(shown, amount), y);
}

// The badge is made once and kept, while the number above it is replaced on each call.
void ChipBoard::showOwnStake(eng::Node* areaNode, int64_t stake) {
    if (areaNode->getChildByTag(look_.badgeTag) == nullptr) {
        auto* badge = eng::Sprite::create(look_.badge);
        const eng::Size s = areaNode->getContentSize();
        badge->setPosition(s.width / 2, s.height / 2);
        areaNode->addChild(badge, 1000, look_.badgeTag);
    }
    areaNode->removeChildByTag(look_.ownTag);
    auto* own = eng::Label::create(getPutMoneyStringByInt(stake), "", 10);
    const eng::Size s = areaNode->getContentSize();
    own->setPosition(s.width / 2, s.height / 2);
    areaNode->addChild(own, 1010, look_.ownTag);
}

void ChipBoard::setGold(int64_t gold) {
    // The label is asked for on each call, and a missing function or a null label leaves the gold
    // undrawn.
    if (eng::Label* label = goldLabel ? goldLabel() : nullptr) {
        label->setString(look_.shortGold ? getStringByInt(gold) : getPutMoneyStringByInt(gold));
    }
}

void ChipBoard::showOwnBets() {
    int64_t own[AREA_SLOTS] = {};
    ZarnikGameRoom::getInstance()->getPlayerJettons(own);
    const int64_t total = sumAreas(own);
    if (eng::Label* label = ownTotalLabel ? ownTotalLabel() : nullptr) {
        label->setString(getPutMoneyStringByInt(total));
    }
    const int64_t gold = ZarnikGameRoom::getInstance()->GetPlayerScore();
    // Shows the score less the stakes on the table: 5000 with 300 staked reads 4700. The smallest
    // int64 has no positive counterpart, so negating it would overflow; the largest value stands
    // in for it.
    setGold(saturatingAdd(gold, total == INT64_MIN ? INT64_MAX : -total));
}

// Handles the echoes of all chairs, as planEcho() sorts them. A queued chip reaches the table and
// the total later, in frame(); any other is drawn and added now. A negative plan.chip draws
// nothing, yet an own bet still updates the stake and the gold.
void ChipBoard::onPlaceJettonCallback(const CMD_S_PlaceJetton& echo) {
    ZarnikGameRoom* room = ZarnikGameRoom::getInstance();
    const EchoPlan plan = planEcho(table_, echo, room->GetPlayerChairId());
    eng::Node* areaNode = area(echo.jettonArea);
    if (plan.chip >= 0 && areaNode != nullptr) {
        if (plan.queued) {
            queue_.push({echo.jettonArea, echo.jettonScore, plan.chip});
        } else {
            scatter(areaNode, chipPicture(static_cast<size_t>(plan.chip)), look_.echoMargins);
            addToTotal(areaNode, echo.jettonScore, look_.totalY);
        }
    }
    if (!plan.own) {
        // Only for the bets of others: the player's own chip already sounded at the click.
        playChipSound(plan.sound);
        return;
    }
    // Passed as an argument and not as the format, so a percent sign in the text is printed as it
    // stands.
    eng::debugLog("%s", look_.ownBetLine.c_str());
    ownBetAwaitingScore_ = true;
    if (areaNode != nullptr) {
        int64_t own[AREA_SLOTS] = {};
        room->getPlayerJettons(own);
        // Shows the room's sum for the area and not this echo's amount, so several bets on one
        // area add up. A non-null areaNode means the index lies within 1 to 8.
        showOwnStake(areaNode, own[echo.jettonArea]);
    }
    showOwnBets();
}

void ChipBoard::onPlaceJettonFailCallback(const CMD_S_PlaceJettonFail& fail) {
    if (fail.chairId != ZarnikGameRoom::getInstance()->GetPlayerChairId()) {
        return;
    }
    refusedBetArea_ = fail.jettonArea;
    // An earlier mark may stand on another area, so all are cleared before the new one is set.
    for (int a = 1; a <= AREA_COUNT; ++a) {
        if (eng::Node* n = area(a)) {
            n->removeChildByTag(look_.failTag);
        }
    }
    eng::Node* areaNode = area(fail.jettonArea);
    if (areaNode == nullptr || fail.jettonArea < 1 || fail.jettonArea > AREA_COUNT) {
        return;
    }
    auto* mark = eng::Sprite::create(look_.failMark);
    const eng::Size s = areaNode->getContentSize();
    mark->setPosition(s.width / 2, s.height / 2);
    areaNode->addChild(mark, 1020, look_.failTag);
    scene_->scheduleOnce(
        [this](float) {
            // The area is read when the timer fires, not captured. If a second refusal comes while
            // the timer is armed, this removes the newer mark, the older one being gone already.
            if (eng::Node* n = area(refusedBetArea_)) {
                n->removeChildByTag(look_.failTag);
            }
        },
        0.5f, kFailTimer);
}

void ChipBoard::onPlayerScoreCallback(const CMD_GR_MobileUserScore& score) {
    ownBetAwaitingScore_ = false;
    setGold(score.score);
}

void ChipBoard::clearAreas() {
    for (int a = 1; a <= AREA_COUNT; ++a) {
        if (eng::Node* n = area(a)) {
            // Takes the totals, badges and refusal marks away along with the chips.
            n->removeAllChildren();
        }
    }
    forgetChips();
}

// Rebuilds the areas from the room's sums, for a scene that has no echoes to draw from. It clears
// first, so a repeated call does not double the chips.
void ChipBoard::initCoin() {
    ZarnikGameRoom* room = ZarnikGameRoom::getInstance();
    int64_t all[AREA_SLOTS] = {};
    int64_t own[AREA_SLOTS] = {};
    room->getAllJettons(all);
    room->getPlayerJettons(own);
    clearAreas();
    const int now = phase();
    for (int a = 1; a <= AREA_COUNT; ++a) {
        eng::Node* n = area(a);
        if (n == nullptr) {
            continue;
        }
        const std::vector<int64_t> counts = greedyPile(table_, all[a]);
        // The biggest chips first, no more than an area holds: a total the
        // server sends may ask for billions.
        size_t room = look_.maxChipsPerArea;
        // Here room is the number of free places and hides the client pointer of the same name.
        // With counts 3, 2, 1 and a limit of 4, it lays one of the biggest chip, two of the middle
        // one and one of the smallest.
        for (size_t k = counts.size(); k-- > 0 && room > 0;) {
            for (int64_t c = 0; c < counts[k] && room > 0; ++c, --room) {
                scatter(n, chipPicture(k), look_.rebuiltMargins);
            }
        }
        if (now == kPhaseResult) {
            // Has no tag of its own, so replaceTotal() would not find it. The betting total below
            // gets totalTag, because later echoes must add to it.
            setTotal(n, all[a], 1000, eng::kInvalidTag, look_.rebuiltTotalY, look_.rebuiltColor);
        } else if (now == kPhaseBetting) {
            n->removeChildByTag(look_.totalTag);
            setTotal(n, all[a], 1010, look_.totalTag, look_.rebuiltTotalY, look_.rebuiltColor);
        }
        if (own[a] != 0) {
            showOwnStake(n, own[a]);
        }
    }
}

// Out of play, the per-chip state stays as it was and the whole menu is hidden under the off
// pictures. In play, each chip's button and grey picture follow what the score and the stakes so
// far allow.
void ChipBoard::enableChips(bool inPlay) {
    auto* menu = dynamic_cast<eng::Menu*>(scene_->getChildByTag(look_.menuTag));
    if (inPlay) {
        int64_t own[AREA_SLOTS] = {};
        ZarnikGameRoom* room = ZarnikGameRoom::getInstance();
        room->getPlayerJettons(own);
        const std::vector<bool> ok = affordableChips(table_, room->GetPlayerScore(), sumAreas(own));
        for (size_t i = 0; i < ok.size(); ++i) {
            if (eng::Node* grey = scene_->getChildByTag(look_.greyTag + static_cast<int>(i))) {
                grey->setVisible(!ok[i]);
            }
            if (menu != nullptr) {
                if (auto* item = dynamic_cast<eng::MenuItem*>(
                        menu->getChildByTag(look_.buttonTag + static_cast<int>(i)))) {
                    item->setEnabled(ok[i]);
                }
            }
        }
    }
    if (menu != nullptr) {
        menu->setEnabled(inPlay);
        menu->setVisible(inPlay);
    }
    for (size_t i = 0; i < table_.size(); ++i) {
        if (eng::Node* off = scene_->getChildByTag(look_.offTag + static_cast<int>(i))) {
            off->setVisible(!inPlay);
        }
    }
}

// The step for one frame; it acts on the current phase and not on a change of phase, so what it
// does in the free and result phases is repeated each frame and must bear that.
void ChipBoard::frame() {
    const int now = phase();
    if (now == kPhaseBetting) {
        std::vector<ChipQueue<int>::Entry> landed;
        const auto landing = queue_.onBettingFrame(secondsLeft(), landed);
        // Of all that land at once only the newest that an area holds would
        // stay: the older ones are not made at all.
        std::array<size_t, AREA_SLOTS> skip{};
        for (const auto& e : landed) {
            if (e.area >= 1 && e.area <= AREA_COUNT) {
                ++skip[static_cast<size_t>(e.area)];
            }
        }
        for (size_t& n : skip) {
            // Turns the count per area into the number to pass over: 70 landing with a limit of 50
            // gives 20, so the first 20 are skipped. The comparison keeps the unsigned subtraction
            // from wrapping when fewer land.
            n = n > look_.maxChipsPerArea ? n - look_.maxChipsPerArea : 0;
        }
        for (const auto& e : landed) {
            eng::Node* n = area(e.area);  // 1 to 8, or null
            if (n == nullptr) {
                continue;
            }
            // Comes after the null check, which also keeps e.area within the array.
            if (size_t& left = skip[static_cast<size_t>(e.area)]; left > 0) {
                --left;
                continue;
            }
            scatter(n, chipPicture(static_cast<size_t>(e.picture)), look_.queuedMargins);
            if (landing == decltype(landing)::One) {
                // A single chip adds its amount to the shown total. When all land together, the
                // totals are taken from the room below, so skipped chips are counted too.
                addToTotal(n, e.amount, look_.queuedTotalY);
            }
        }
        if (landing == decltype(landing)::One) {
            playChipSound(ChipSound::Normal);
        } else if (landing == decltype(landing)::All) {
            int64_t all[AREA_SLOTS] = {};
            ZarnikGameRoom::getInstance()->getAllJettons(all);
            for (int a = 1; a <= AREA_COUNT; ++a) {
                if (eng::Node* n = area(a)) {
                    replaceTotal(n, all[a], look_.queuedTotalY);
                }
            }
        }
    }
    ZarnikGameRoom* room = ZarnikGameRoom::getInstance();
    // The banker does not bet, so the chips stay out of play for that chair even in the betting
    // phase.
    enableChips(now == kPhaseBetting && room->GetPlayerChairId() != room->GetBankerChair());
    if (now == kPhaseFree) {
        // An own bet without a score message since, in a round with no win, leaves the gold label
        // at the reduced amount; it is set once to the room's score here.
        if (ownBetAwaitingScore_ && ownRoundWin == 0) {
            ownBetAwaitingScore_ = false;
            setGold(room->GetPlayerScore());
        }
        if (eng::Label* label = ownTotalLabel ? ownTotalLabel() : nullptr) {
            label->setString("0");
        }
        clearAreas();
    } else if (now == kPhaseResult) {
        // Chips still waiting are dropped, or they would land in the next round. The depth
        // restarts at 0 for the chips to come.
        queue_.clear();
        chipDepth_ = 0;
    }
}

}  // namespace betting

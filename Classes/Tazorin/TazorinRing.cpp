/*
 * Maps a ring position to its grid cell, screen point, animal pictures and betting area, and
 * switches the lamps built from that mapping. The free functions are pure calculations that reject
 * positions off the ring. TazorinRing::build uses them to create an unlit and a lit sprite at the
 * same point for each position, and has to run before lighting has any effect. After that, light
 * and unlight only swap which sprite of the pair is visible.
 */
#include "Tazorin/TazorinRing.h"

#include <array>

#include "Game/TazorinWheel.h"
#include "VisibleRect.h"

namespace tazorin {
namespace {

// One entry of the repeating animal sequence: its two pictures and its betting area. The sequence
// of eight runs three times round the 24 positions.
struct Animal {
    const char* unlit;
    const char* lit;
    int area;
};

// By position mod 8; the areas are those winIndexToJettonArea names.
constexpr std::array<Animal, 8> kAnimals = {{
    {"Tazorin/bigTigerShow.png", "Tazorin/bigTigerShow1.png", 0},
    {"Tazorin/smallTigerShow.png", "Tazorin/smallTigerShow1.png", 4},
    {"Tazorin/bigDogShow.png", "Tazorin/bigDogShow1.png", 1},
    {"Tazorin/smallDogShow.png", "Tazorin/smallDogShow1.png", 5},
    {"Tazorin/bigHorseShow.png", "Tazorin/bigHorseShow1.png", 2},
    {"Tazorin/smallHorseShow.png", "Tazorin/smallHorseShow1.png", 6},
    {"Tazorin/bigSnakeShow.png", "Tazorin/bigSnakeShow1.png", 3},
    {"Tazorin/smallSnakeShow.png", "Tazorin/smallSnakeShow1.png", 7},
}};

}  // namespace

RingCell ringCell(int position) {
    if (!TazorinRing::onRing(position)) {
        return {-1, -1};
    }
    // Each corner belongs to the side that reaches it first: 8 is {8, 0}, 12 is {8, 4} and 20 is
    // {0, 4}. The left side then runs from 21 at {0, 3} to 23 at {0, 1}, just below position 0.
    if (position <= 8) {
        return {position, 0};  // top, left to right
    }
    if (position <= 12) {
        return {8, position - 8};  // right, downwards
    }
    if (position <= 20) {
        return {20 - position, 4};  // bottom, right to left
    }
    return {0, 24 - position};  // left, upwards
}

int areaAtPosition(int position) {
    // The range test has to come before the remainder, since -1 % 8 is -1 in C++ and would index
    // before the table. Position 13 gives 13 % 8 = 5, the small horse, area 6.
    return TazorinRing::onRing(position) ? kAnimals[position % 8].area : -1;
}

eng::Vec2 cellPoint(const RingFrame& f, RingCell cell) {
    // The 0.8 is taken off in double precision, as the layout was measured.
    const float left = f.centreX - f.backgroundW / 5 + static_cast<float>(cell.column) * f.lampW;
    const auto x = static_cast<float>(static_cast<double>(left) - 0.8);
    // y grows upwards on screen while rows count downwards, so the row offset is subtracted.
    // Neighbouring lamps are exactly one picture apart in both directions.
    const float y = f.topY - f.backgroundH / 11 - 1 - static_cast<float>(cell.row) * f.lampH;
    return {x, y};
}

const char* unlitPicture(int position) {
    return TazorinRing::onRing(position) ? kAnimals[position % 8].unlit : "";
}

const char* litPicture(int position) {
    return TazorinRing::onRing(position) ? kAnimals[position % 8].lit : "";
}

void TazorinRing::build(eng::Node* parent, float backgroundW, float backgroundH) {
    static_assert(kPositions == kRingPositions);
    lampPictures_.clear();
    litLampPictures_.clear();
    // The first lamp is created ahead of the loop because its picture size sets the grid spacing.
    // The loop then uses this same sprite as position 0.
    auto* first = eng::Sprite::create(unlitPicture(0));
    frame_ = {
        VisibleRect::center().x,       VisibleRect::top().y,          backgroundW, backgroundH,
        first->getContentSize().width, first->getContentSize().height};
    for (int k = 0; k < kPositions; ++k) {
        auto* lamp = k == 0 ? first : eng::Sprite::create(unlitPicture(k));
        lamp->setPosition(cellPoint(frame_, ringCell(k)));
        parent->addChild(lamp, kZ);
        lampPictures_.emplace_back(lamp);
    }
    // A separate loop keeps the child order at 24 unlit pictures followed by 24 lit ones, all at
    // the same z.
    for (int k = 0; k < kPositions; ++k) {
        auto* lamp = eng::Sprite::create(litPicture(k));
        lamp->setVisible(false);
        lamp->setPosition(cellPoint(frame_, ringCell(k)));
        parent->addChild(lamp, kZ);
        litLampPictures_.emplace_back(lamp);
    }
}

void TazorinRing::light(int position) {
    // A null result covers both a position off the ring and a ring not yet built. build fills both
    // lists to the same length, so the index is valid for the unlit list as well.
    if (eng::Sprite* lit = litPictureAt(position)) {
        lampPictures_[static_cast<size_t>(position)]->setVisible(false);
        lit->setVisible(true);
    }
}

void TazorinRing::unlight(int position) {
    if (eng::Sprite* lit = litPictureAt(position)) {
        // A blink left on the lit picture would show it again.
        lit->stopAllActions();
        lit->setVisible(false);
        lampPictures_[static_cast<size_t>(position)]->setVisible(true);
    }
}

// There is no separate lit flag; the lit sprite's visibility is the state.
bool TazorinRing::isLit(int position) const {
    const eng::Sprite* lit = litPictureAt(position);
    return lit != nullptr && lit->isVisible();
}

eng::Sprite* TazorinRing::litPictureAt(int position) const {
    const auto i = static_cast<size_t>(position);
    // onRing is tested first, so a negative position, which the cast turns into a huge index,
    // never reaches the list. The size test covers calls made before build, when the list is
    // empty.
    return onRing(position) && i < litLampPictures_.size() ? litLampPictures_[i].get() : nullptr;
}

eng::Sprite* TazorinRing::unlitPictureAt(int position) const {
    const auto i = static_cast<size_t>(position);
    return onRing(position) && i < lampPictures_.size() ? lampPictures_[i].get() : nullptr;
}

}  // namespace tazorin

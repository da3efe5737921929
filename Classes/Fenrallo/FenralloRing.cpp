/*
 * Places the ring's sprites and switches them between rest, lit and winner. Tables give each
 * position its points and its betting area, and the area in turn gives the figure. build() must
 * run before the other calls that touch sprites, since it fills three lists indexed by position.
 * The scene holds the sprites as children and the ring keeps plain pointers, which are good only
 * while those children live.
 */
#include "Fenrallo/FenralloRing.h"

#include <array>

#include "VisibleRect.h"
#include "engine/Actions.h"
#include "engine/Sprite.h"

namespace fenrallo {
namespace {

// Names the edge or centre from which a height is measured; x is measured from the centre in all
// cases.
enum class From { Top, Centre, Bottom };

// The star and the card of one position have separate points, and each may use its own reference
// for y.
struct Place {
    float starDx;
    From starFrom;
    float starDy;
    float cardDx;
    From cardFrom;
    float cardDy;
};

// Clockwise from the top: y is taken from the top, the centre or the bottom
// of the visible rectangle, x from its centre.
constexpr std::array<Place, FenralloRing::kPositions> kPlaces = {{
    {0, From::Top, -25, 0, From::Top, -25},
    {36, From::Top, -31, 36, From::Top, -27},
    {67, From::Top, -52, 73, From::Top, -51},
    {88, From::Top, -82, 91, From::Top, -78},
    {95, From::Centre, 2, 95, From::Centre, 9},
    {88, From::Centre, -35, 89, From::Centre, -35},
    {67, From::Centre, -65, 68, From::Centre, -62},
    {36.5f, From::Centre, -85.5f, 41, From::Centre, -88},
    {1, From::Bottom, 27, 1, From::Bottom, 28},
    {-35.5f, From::Bottom, 34, -35, From::Bottom, 36},
    {-66, From::Bottom, 55, -64, From::Bottom, 52},
    {-86.5f, From::Bottom, 85.5f, -82, From::Bottom, 87},
    {-93.5f, From::Centre, 1.5f, -97, From::Centre, 7},
    {-86.5f, From::Centre, 37.5f, -90, From::Centre, 39},
    {-66, From::Centre, 68.5f, -66, From::Centre, 74},
    {-36, From::Centre, 89, -34, From::Centre, 87},
}};

// The area each position shows: the big beasts 0..3 at the four quarters,
// the small ones 4..7 between them.
constexpr std::array<int, FenralloRing::kPositions> kAreaAt = {0, 5, 6, 7, 1, 4, 5, 6,
                                                               2, 7, 4, 5, 3, 6, 7, 4};

// Indexed by area, not by ring position, with the four big beasts first; figureAt() relies on that
// order when it tests area < 4.
constexpr std::array<const char*, 8> kFigureOfArea = {
    "FenralloPage/Gembu.png",     "FenralloPage/azureDragon.png", "FenralloPage/whiteTiger.png",
    "FenralloPage/rosefinch.png", "FenralloPage/tortoise.png",    "FenralloPage/greenDragon.png",
    "FenralloPage/tiger.png",     "FenralloPage/peacock.png"};

constexpr const char* kArrival = "FenralloPage/arrive0.png";
constexpr int kArrivalColumns = 6;
constexpr int kArrivalRows = 3;

// y grows upwards, so offsets from the top are negative and those from the bottom positive: the
// star of position 0 stands 25 below the top, that of position 8 stands 27 above the bottom.
eng::Vec2 pointOf(float dx, From from, float dy) {
    const eng::Vec2 c = VisibleRect::center();
    float y = c.y;
    if (from == From::Top) {
        y = VisibleRect::top().y;
    } else if (from == From::Bottom) {
        y = VisibleRect::bottom().y;
    }
    return {c.x + dx, y + dy};
}

// Checks the position against the ring's size, not the list's, so the list must already hold all
// 16 sprites.
eng::Sprite* at(const std::vector<eng::Sprite*>& list, int position) {
    return FenralloRing::contains(position) ? list[static_cast<size_t>(position)] : nullptr;
}

}  // namespace

int areaAtPosition(int position) {
    return FenralloRing::contains(position) ? kAreaAt[static_cast<size_t>(position)] : -1;
}

// Goes through the area: position 12 gives area 3, the rosefinch, big; position 5 gives area 4,
// the tortoise, small. Position 255 gives area -1 and so an empty Figure.
Figure figureAt(int position) {
    const int area = areaAtPosition(position);
    if (area < 0) {
        return {};
    }
    return {kFigureOfArea[static_cast<size_t>(area)], area < 4};
}

eng::Vec2 FenralloRing::starPoint(int position) {
    if (!contains(position)) {
        return VisibleRect::center();
    }
    const Place& p = kPlaces[static_cast<size_t>(position)];
    return pointOf(p.starDx, p.starFrom, p.starDy);
}

eng::Vec2 FenralloRing::cardPoint(int position) {
    if (!contains(position)) {
        return VisibleRect::center();
    }
    const Place& p = kPlaces[static_cast<size_t>(position)];
    return pointOf(p.cardDx, p.cardFrom, p.cardDy);
}

// The lists forget earlier sprites without taking them off the scene, so build() is meant for a
// scene that has no ring yet. Sprites are pushed in order of position, which makes the list index
// the position.
void FenralloRing::build(eng::Node* scene) {
    ringStars_.clear();
    ringCards_.clear();
    ringLitCards_.clear();
    for (int k = 0; k < kPositions; ++k) {
        auto* s = eng::Sprite::create("FenralloPage/azureDragonStar.png");
        s->setPosition(starPoint(k));
        s->setVisible(false);
        scene->addChild(s, kStarZ);
        ringStars_.push_back(s);
    }
    for (int k = 0; k < kPositions; ++k) {
        auto* c = eng::Sprite::create("FenralloPage/CARD1.png");
        c->setPosition(cardPoint(k));
        scene->addChild(c, kCardZ);
        ringCards_.push_back(c);
    }
    for (int k = 0; k < kPositions; ++k) {
        auto* c = eng::Sprite::create("FenralloPage/CARD2.png");
        c->setPosition(cardPoint(k));
        c->setVisible(false);
        scene->addChild(c, kCardZ);
        ringLitCards_.push_back(c);
    }
}

eng::Sprite* FenralloRing::card(int position) const {
    return at(ringCards_, position);
}
eng::Sprite* FenralloRing::litCard(int position) const {
    return at(ringLitCards_, position);
}
eng::Sprite* FenralloRing::star(int position) const {
    return at(ringStars_, position);
}

void FenralloRing::reset(int position) {
    // One test is enough for all three sprites, because the lists are filled together and share
    // the same range check.
    if (card(position) == nullptr) {
        return;
    }
    card(position)->setVisible(true);
    // The blink must end before the card is hidden, for it switches visibility itself and would
    // show the card again.
    litCard(position)->stopAllActions();
    litCard(position)->setVisible(false);
    star(position)->stopActionByTag(kArrivalTag);
    star(position)->setVisible(false);
}

void FenralloRing::light(int position) {
    if (card(position) == nullptr) {
        return;
    }
    card(position)->setVisible(false);
    litCard(position)->setVisible(true);
}

void FenralloRing::unlight(int position) {
    // A position that is not lit is left alone, so the caller may name the previous position
    // without knowing whether the light ever stood there.
    if (litCard(position) == nullptr || !litCard(position)->isVisible()) {
        return;
    }
    card(position)->setVisible(true);
    litCard(position)->setVisible(false);
    star(position)->setVisible(false);
}

void FenralloRing::startArrival(int position) {
    eng::Sprite* s = star(position);
    eng::Texture* sheet = eng::TextureCache::instance().addImage(kArrival);
    if (s == nullptr || sheet == nullptr) {
        return;
    }
    const eng::Size size = sheet->getContentSize();
    const float w = size.width / kArrivalColumns;
    const float h = size.height / kArrivalRows;
    std::vector<eng::Rect> frames;
    // Cuts the sheet row by row: frame 7 is column 1 of row 1, and frame 17, the last, is column 5
    // of row 2. At 0.2 s a frame the 18 frames take 3.6 s a round.
    for (int n = 0; n < kArrivalColumns * kArrivalRows; ++n) {
        frames.emplace_back(w * static_cast<float>(n % kArrivalColumns),
                            h * static_cast<float>(n / kArrivalColumns), w, h);
    }
    // Replaces an arrival already running, so that two endless animations never share one star.
    s->stopActionByTag(kArrivalTag);
    s->setVisible(true);
    auto* arrival = eng::RepeatForever::create(
        eng::Animate::create(eng::Animation::createWithRects(kArrival, frames, 0.2f)));
    arrival->setTag(kArrivalTag);
    s->runAction(arrival);
}

void FenralloRing::showWinner(int position) {
    if (!contains(position)) {
        return;
    }
    light(position);
    startArrival(position);
}

// Does not light the card itself: light() has to come first, as in the scene's last light step.
// The star starts at once, without waiting for the blink's delay.
void FenralloRing::stopOn(int position) {
    eng::Sprite* lit = litCard(position);
    if (lit == nullptr) {
        return;
    }
    lit->runAction(
        eng::Sequence::create({eng::DelayTime::create(0.4f), eng::Blink::create(5, 10)}));
    startArrival(position);
}

}  // namespace fenrallo

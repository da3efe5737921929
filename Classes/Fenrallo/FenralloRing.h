#pragma once
// The birds-and-beasts ring: 16 cards clockwise from the top around the
// centre of the screen, each with an unlit and a lit picture and an arrival
// star. The four big beasts sit at positions 0, 4, 8 and 12; every other
// position holds one of the four small ones. Any position off the ring (the
// room's "none yet" 255 included) is ignored by every call.
#include <vector>

#include "engine/Node.h"

namespace eng {
class Sprite;
}

namespace fenrallo {

// The winning figure of a ring position: its picture in the centre and
// whether it is a big beast (shown with the turning halo).
struct Figure {
    const char* picture = nullptr;  // nullptr off the ring
    bool big = false;
};
Figure figureAt(int position);
// The betting area (0..7) a ring position shows; -1 off the ring.
int areaAtPosition(int position);

class FenralloRing {
public:
    static constexpr int kPositions = 16;
    static constexpr int kArrivalTag = 800;
    static constexpr int kStarZ = 4;
    static constexpr int kCardZ = 5;

    static bool contains(int position) { return position >= 0 && position < kPositions; }
    // Where the star and the cards of a position stand on the visible rectangle.
    static eng::Vec2 starPoint(int position);
    static eng::Vec2 cardPoint(int position);

    // The 16 hidden stars, then the 16 unlit cards, then the 16 hidden lit
    // cards, so that a lit card draws above its unlit one.
    void build(eng::Node* scene);

    // Back to rest: unlit card, no lit card, no star.
    void reset(int position);
    // The light stands on the position.
    void light(int position);
    // The light has moved on from a lit position.
    void unlight(int position);
    // The winner lit with its arrival star running.
    void showWinner(int position);
    // The light's stop: after 0.4 s the lit card blinks 10 times in 5 s, and
    // the arrival star runs.
    void stopOn(int position);

    eng::Sprite* card(int position) const;
    eng::Sprite* litCard(int position) const;
    eng::Sprite* star(int position) const;

private:
    void startArrival(int position);

    std::vector<eng::Sprite*> ringCards_;
    std::vector<eng::Sprite*> ringLitCards_;
    std::vector<eng::Sprite*> ringStars_;
};

}  // namespace fenrallo

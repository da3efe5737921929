#pragma once
// The animal-wheel game's ring: 24 lamps on the border of a 9 x 5 grid,
// numbered clockwise from the top left corner, each an unlit and a lit
// picture (48 pictures at z 2 of the scene). The running light and the result
// only ask it to light or unlight a position; a position off the ring (the
// room's 255 "none yet", or an index the server should not send) is ignored.
#include <vector>

#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/Types.h"

namespace tazorin {

struct RingCell {
    int column = 0;  // 0..8, left to right
    int row = 0;     // 0..4, top to bottom
};

// The cell of position 0..23; {-1, -1} off the ring.
RingCell ringCell(int position);

// The 0-based betting area shown at a ring position (big animals 0..3, small
// 4..7); -1 off the ring.
int areaAtPosition(int position);

// Where the ring stands: the visible centre's x and top edge's y, the
// background's size and the size of the first lamp picture (all of one size).
struct RingFrame {
    float centreX = 0;
    float topY = 0;
    float backgroundW = 0;
    float backgroundH = 0;
    float lampW = 0;
    float lampH = 0;
};

// The centre of a cell's picture.
eng::Vec2 cellPoint(const RingFrame& frame, RingCell cell);

// The pictures of position k: k mod 8 names the animal.
const char* unlitPicture(int position);
const char* litPicture(int position);

class TazorinRing {
public:
    static constexpr int kPositions = 24;
    static constexpr int kZ = 2;

    // Adds the 24 unlit pictures in position order, then the 24 lit ones
    // hidden, to `parent` around a background of the given size.
    void build(eng::Node* parent, float backgroundW, float backgroundH);

    static bool onRing(int position) { return position >= 0 && position < kPositions; }
    void light(int position);
    void unlight(int position);
    bool isLit(int position) const;
    // The lit picture (the one that blinks), or nullptr off the ring.
    eng::Sprite* litPictureAt(int position) const;
    eng::Sprite* unlitPictureAt(int position) const;
    const RingFrame& frame() const { return frame_; }

private:
    std::vector<eng::RefPtr<eng::Sprite>> lampPictures_;
    std::vector<eng::RefPtr<eng::Sprite>> litLampPictures_;
    RingFrame frame_;
};

}  // namespace tazorin

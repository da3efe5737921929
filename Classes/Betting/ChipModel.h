#pragma once
// The chips of a betting scene without an engine: the game's chip table, which
// chips the player can afford, what an echoed bet does (draw now, queue,
// sound), the queue of delayed echoes with its frame pacing and the second at
// which the rest land at once, the fewest chips that show an area's total,
// and where a chip lies inside its area.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "Protocol/BettingRecords.h"

namespace betting {

// An echo with this marker is shown later, paced by the queue.
inline constexpr uint8_t kDelayedEchoMarker = 0xF0;

// Room left around a chip scattered on an area: x = w/2 + left + r1 mod
// (W - w - shrinkX), y = h/2 + bottom + r2 mod (H - h - shrinkY).
struct ScatterMargins {
    float left = 0;
    float shrinkX = 0;
    float bottom = 0;
    float shrinkY = 0;
};

struct ChipTable {
    std::vector<int64_t> values;  // the bar from left to right, ascending
    int64_t heavyValue = 0;       // the chip with a sound of its own
    int firstPictureNumber = 1;   // "%d" of chip 0's pictures
    int flushSecond = 1;          // queued chips land one by one while more seconds are left
    int framesBetweenQueued = 6;  // a queued chip lands once more than 5 frames have passed

    size_t size() const { return values.size(); }
    int pictureNumber(size_t index) const { return firstPictureNumber + static_cast<int>(index); }
};

// The index of the chip worth exactly `amount`, or -1.
int chipIndexOf(const ChipTable& table, int64_t amount);

// One flag per chip: the gold not yet staked this round covers its value.
std::vector<bool> affordableChips(const ChipTable& table, int64_t gold, int64_t staked);

// Chips per index that show `total` with the fewest, from the top chip down;
// a rest below the smallest chip, and a total of 0 or less, draw nothing.
std::vector<int64_t> greedyPile(const ChipTable& table, int64_t total);

enum class ChipSound { None, Normal, Heavy };
// The click of a bet of `amount`, sent or not.
ChipSound clickSound(const ChipTable& table, int64_t amount);

struct EchoPlan {
    int chip = -1;        // chip picture to make; -1: the amount is no chip, draw nothing
    bool queued = false;  // the picture waits in the queue
    bool own = false;     // the player's own bet: update the own labels and gold
    ChipSound sound = ChipSound::None;
};
EchoPlan planEcho(const ChipTable& table, const CMD_S_PlaceJetton& echo, uint16_t playerChair);

struct ScatterPoint {
    float x = 0;
    float y = 0;
};
// Where a chip of w x h lies on an area of W x H; r1 and r2 are non-negative
// random draws. No room left on an axis puts the chip at its margin.
ScatterPoint scatterPoint(float areaW, float areaH, float chipW, float chipH,
                          const ScatterMargins& margins, uint32_t r1, uint32_t r2);

// Echoes waiting to be drawn, oldest first, with the frame pacing of the
// betting phase. `Picture` is the view's chip picture.
template <typename Picture>
class ChipQueue {
public:
    struct Entry {
        int area = 0;
        int64_t amount = 0;
        Picture picture{};
    };
    enum class Landing {
        None,  // nothing lands this frame
        One,   // the oldest entry lands, with its sound
        All,   // every entry lands silently; the totals come from the room
    };

    explicit ChipQueue(const ChipTable& table) : table_(&table) {}

    void push(Entry e) { entries_.push_back(std::move(e)); }
    // One frame of the betting phase: moves the landing entries into `out`.
    Landing onBettingFrame(int secondsLeft, std::vector<Entry>& out) {
        ++frames_;
        if (frames_ < table_->framesBetweenQueued || entries_.empty()) {
            return Landing::None;
        }
        frames_ = 0;
        if (secondsLeft > table_->flushSecond) {
            out.push_back(std::move(entries_.front()));
            entries_.pop_front();
            return Landing::One;
        }
        for (auto& e : entries_) {
            out.push_back(std::move(e));
        }
        entries_.clear();
        return Landing::All;
    }
    void clear() { entries_.clear(); }
    void resetFrames() { frames_ = 0; }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    int frames() const { return frames_; }

private:
    const ChipTable* table_;
    std::deque<Entry> entries_;
    int frames_ = 0;
};

}  // namespace betting

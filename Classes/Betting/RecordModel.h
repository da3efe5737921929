#pragma once
// Which past rounds a record panel shows, without an engine: the winning
// area (0..7, -1 for a record that marks none) of each kept record, oldest
// first. While a round's result is still being shown (result phase) its
// record is held back, so the panel never tells the result before the light.
#include <cstddef>
#include <vector>

#include "Protocol/BettingRecords.h"

namespace betting {

struct RecordRule {
    size_t shownAbove = 0;  // the panel shows records only when more are kept
    size_t window = 0;      // at most this many, the newest; 0: all
};

std::vector<int> recordAreas(const std::vector<tagServerGameRecord>& records, bool resultPhase,
                             const RecordRule& rule);

}  // namespace betting

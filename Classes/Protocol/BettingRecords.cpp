/*
 * Wipes all nine bytes of a result record and finds its winner among the first eight.
 */
#include "Protocol/BettingRecords.h"

void tagServerGameRecord::clear() {
    for (auto& f : flags) {
        f = 0;
    }
}

int tagServerGameRecord::winArea() const {
    for (int i = 0; i < AREA_COUNT; ++i) {
        if (flags[i] != 0) {
            return i;
        }
    }
    return -1;
}

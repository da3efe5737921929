/*
 * Reduces the kept records to the winning areas to show; the shownAbove test counts a record that
 * is held back afterwards.
 */
#include "Betting/RecordModel.h"

namespace betting {

std::vector<int> recordAreas(const std::vector<tagServerGameRecord>& records, bool resultPhase,
                             const RecordRule& rule) {
    std::vector<int> areas;
    if (records.size() <= rule.shownAbove) {
        return areas;
    }
    areas.reserve(records.size());
    for (const auto& r : records) {
        areas.push_back(r.winArea());
    }
    // Must precede the window cut: of 10 records with window 8, this leaves 9 and shows the 2nd to
    // 9th; the reverse order would show only 7.
    if (resultPhase && !areas.empty()) {
        areas.pop_back();
    }
    if (rule.window > 0 && areas.size() > rule.window) {
        areas.erase(areas.begin(), areas.end() - static_cast<long>(rule.window));
    }
    return areas;
}

}  // namespace betting

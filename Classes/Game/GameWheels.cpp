/*
 * Pairs each game kind with its mapping functions in one constant table, searched row by row.
 */
#include "Game/GameWheels.h"

#include "Game/FenralloWheel.h"
#include "Game/MirovelWheel.h"
#include "Game/TazorinWheel.h"

namespace gamewheels {
namespace {

constexpr GameWheel kWheels[] = {
    {108, mirovel::kTrackPositions, mirovel::winIndexToJettonArea, mirovel::winIndexToWheelPos},
    {109, tazorin::kRingPositions, tazorin::winIndexToJettonArea, tazorin::winIndexToWheelPos},
    {110, fenrallo::kRingPositions, fenrallo::winIndexToJettonArea, fenrallo::winIndexToWheelPos},
};

}  // namespace

// The result points into static storage: it stays valid for the whole run and must not be deleted.
const GameWheel* ofKind(int kind) {
    for (const auto& w : kWheels) {
        if (w.kind == kind) {
            return &w;
        }
    }
    return nullptr;
}

}  // namespace gamewheels

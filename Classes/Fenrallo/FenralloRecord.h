#pragma once
// The birds-and-beasts record panel: slides in from the right edge and shows
// the winning areas of the last nine rounds, oldest at the bottom, one marker
// a row in four columns (a big beast and its small counterpart share one),
// joined by a trend line. Records show only once more than ten are kept, and
// in the result phase the newest is held back until the light has told it.
#include <functional>
#include <vector>

#include "Betting/RecordModel.h"
#include "engine/Node.h"

namespace eng {
class Sprite;
}

class FenralloRecord : public eng::Layer {
public:
    static constexpr int kTagPanel = 110;
    static constexpr float kSlide = 0.5f;
    static constexpr float kHiddenDx = 34;  // the panel's centre beyond the right edge
    static constexpr float kShownDx = -55;
    static constexpr float kRowHeight = 22;
    static const betting::RecordRule kRule;

    static FenralloRecord* create();
    bool init() override;

    // The panel has slid out and the layer is about to go.
    std::function<void()> onClosed;

    // Slides the panel in.
    void slideIn();
    // (Re)builds the back button, the markers and the line.
    void onShowRecordsClick();
    void showRecords();
    void Line();
    void backButtonTo();

    // The marker of a winning area and its column's x; nullptr off the areas.
    static const char* markerPicture(int area);
    static float columnX(int area);

    eng::Sprite* panel() const { return panel_; }
    const std::vector<int>& recordAreas() const { return recordAreas_; }
    const std::vector<eng::Vec2>& recordPoints() const { return recordPoints_; }

private:
    eng::Sprite* panel_ = nullptr;
    std::vector<int> recordAreas_;
    std::vector<eng::Vec2> recordPoints_;
};

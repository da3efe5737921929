#pragma once
// The result-history panel of the car-emblem and animal-wheel games: one
// column per kept round, oldest on the left, the winning area's icon in the
// upper row for a small area and in the lower row for a big one; paged six
// columns at a time by its arrows and opened at the newest end. While a
// round's result is shown its column is held back.
#include <vector>

#include "engine/Node.h"

namespace eng {
class Sprite;
}

class Recorded : public eng::Layer {
public:
    static constexpr int kTagBox = 100;
    static constexpr int kTagStrip = 101;
    static constexpr float kStripWidth = 180;
    static constexpr float kStripHeight = 70;
    static constexpr float kCellWidth = 30;

    static Recorded* create();
    bool init() override;

    // Rebuilds the strip from the client's records.
    void onShowRecordsClick();
    void leftItemCallBack();
    void rightItemCallBack();
    void menuSureCallBack();
    void menuCancelCallBack();

    // Tests.
    const std::vector<int>& winningAreas() const { return areas_; }
    float contentOffset() const { return offset_; }
    eng::Node* strip() const;
    bool leftEndShown() const;
    bool rightEndShown() const;

private:
    void setOffset(float x);

    std::vector<int> areas_;
    eng::Node* content_ = nullptr;  // the columns, moved by the offset
    eng::Sprite* leftEnd_ = nullptr;
    eng::Sprite* rightEnd_ = nullptr;
    float offset_ = 0;
};

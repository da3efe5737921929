#pragma once
// The result-history panel of the car-emblem and animal-wheel games: one
// column per kept round, oldest on the left, the winning area's icon in the
// upper row for a small area and in the lower row for a big one, on a
// horizontal table view six columns wide that the player drags or pages with
// the arrows; it opens at the newest end. While a round's result is shown its
// column is held back. The end marks over the arrows follow the columns as
// they are built: the left one shows while column 0 is built last of the
// first six, the right one when the newest column is built.
#include <vector>

#include "engine/Node.h"
#include "engine/TableView.h"

namespace eng {
class Sprite;
}

class Recorded : public eng::Layer, public eng::TableViewDataSource, public eng::TableViewDelegate {
public:
    static constexpr int kTagBox = 100;
    static constexpr int kTagStrip = 101;
    static constexpr int kTagUpperBox = 8;
    static constexpr int kTagLowerBox = 16;
    static constexpr float kStripWidth = 180;
    static constexpr float kStripHeight = 70;
    static constexpr float kCellWidth = 30;
    // Far enough to reach the newest end of any strip; the table stops there.
    static constexpr float kOpenOffset = -1800;

    static Recorded* create();
    bool init() override;

    // Builds the strip again from the client's records.
    void onShowRecordsClick();
    void leftItemCallBack();
    void rightItemCallBack();
    void menuSureCallBack();
    void menuCancelCallBack();

    eng::Size tableCellSizeForIndex(eng::TableView* table, long idx) override;
    eng::TableViewCell* tableCellAtIndex(eng::TableView* table, long idx) override;
    long numberOfCellsInTableView(eng::TableView* table) override;

    // Tests.
    const std::vector<int>& winningAreas() const { return areas_; }
    eng::TableView* strip() const;
    bool leftEndShown() const;
    bool rightEndShown() const;
    long lastCellIndex() const { return lastCell_; }

private:
    void page(float dx);

    std::vector<int> areas_;
    eng::Sprite* leftEnd_ = nullptr;
    eng::Sprite* rightEnd_ = nullptr;
    long lastCell_ = -1;
    bool resultPhase_ = false;
};

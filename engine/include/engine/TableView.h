#pragma once
// A list of cells in one column (vertical) or one row (horizontal) inside a
// clipped window that the player drags with one finger.
//
//   auto* table = eng::TableView::create(this, {400, 186});   // this: the data source
//   table->setDirection(eng::TableView::Direction::Vertical);
//   table->setVerticalFillOrder(eng::TableView::VerticalFillOrder::TopDown);
//   table->setDelegate(this);
//   parent->addChild(table, 2);
//   table->reloadData();
//
// Only the cells in sight are built: the data source is asked for the cell of
// each index that comes into sight, and cells that leave it go into a reuse
// queue (dequeueCell). A touch that ends where it began (no drag) on a cell
// tells the delegate; buttons inside a cell are drawn above the table and
// take their touches first. The data source and the delegate must outlive the
// table or be unset. Main thread only.
#include <cstddef>
#include <vector>

#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/WidgetTouch.h"

namespace eng {

class TableView;

// A cell: a node carrying its index (-1 when it holds none).
class TableViewCell : public Node {
public:
    static TableViewCell* create();
    long getIdx() const { return idx_; }
    void setIdx(long idx) { idx_ = idx; }
    void reset() { idx_ = -1; }

private:
    long idx_ = -1;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual Size tableCellSizeForIndex(TableView* table, long idx) = 0;
    virtual TableViewCell* tableCellAtIndex(TableView* table, long idx) = 0;
    virtual long numberOfCellsInTableView(TableView* table) = 0;
};

class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    virtual void scrollViewDidScroll(TableView* /*table*/) {}
    virtual void scrollViewDidZoom(TableView* /*table*/) {}
    virtual void tableCellTouched(TableView* /*table*/, TableViewCell* /*cell*/) {}
};

class TableView : public Node {
public:
    enum class Direction { Horizontal, Vertical };
    enum class VerticalFillOrder { TopDown, BottomUp };
    // A finger that moves farther than this (points) drags instead of touching.
    static constexpr float kDragThreshold = 7;

    static TableView* create(TableViewDataSource* source, Size viewSize);
    using Node::init;
    bool init(TableViewDataSource* source, Size viewSize);
    ~TableView() override;

    void setDataSource(TableViewDataSource* source) { source_ = source; }
    void setDelegate(TableViewDelegate* delegate) { delegate_ = delegate; }
    void setDirection(Direction d) { direction_ = d; }
    Direction getDirection() const { return direction_; }
    void setVerticalFillOrder(VerticalFillOrder order) { fillOrder_ = order; }

    // Asks the data source again from the start: the first cell in sight.
    void reloadData();
    // A cell that left the sight, or nullptr.
    TableViewCell* dequeueCell();
    // The cell in sight that holds `idx`, or nullptr.
    TableViewCell* cellAtIndex(long idx) const;
    // Cells in sight, in index order.
    std::vector<TableViewCell*> cellsInSight() const;

    // The content's position in the window: (0, 0) shows its lower-left
    // corner at the window's; scrolling on makes it negative. Clamped.
    Vec2 getContentOffset() const;
    void setContentOffset(Vec2 offset);
    Vec2 minContentOffset() const;
    Vec2 maxContentOffset() const { return {0, 0}; }
    Node* getContainer() const { return container_; }

    void onEnter() override;
    void onExit() override;

private:
    float cellExtent(long idx) const;
    // The lower-left corner of cell idx in the container.
    Vec2 cellOrigin(long idx) const;
    void layoutCells();
    bool touchBegan(Touch* touch);
    void touchMoved(Touch* touch);
    void touchEnded(Touch* touch);

    TableViewDataSource* source_ = nullptr;
    TableViewDelegate* delegate_ = nullptr;
    Direction direction_ = Direction::Vertical;
    VerticalFillOrder fillOrder_ = VerticalFillOrder::BottomUp;
    Node* container_ = nullptr;
    std::vector<float> starts_;  // cumulative extent before each cell, and the total
    std::vector<TableViewCell*> used_;
    std::vector<RefPtr<TableViewCell>> queue_;
    WidgetTouch touch_;
    bool dragging_ = false;
};

}  // namespace eng

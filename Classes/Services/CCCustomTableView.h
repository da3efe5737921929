#pragma once
// A list of cells in one row or one column on the scroll view. The data source
// says how many cells there are, how large each is, and gives the cell for an
// index that comes into sight; cells that leave the sight wait in a reuse
// queue (dequeueCell). At every glide frame the content snaps to a whole
// multiple of kColumnWidth along x and the delegate hears which column is
// first in the window (tableCellInVisibleFirst), and once more when the bounce
// that ends a glide has come to rest. Its cells are the engine's table cells.
// Main thread only.
#include <deque>
#include <set>
#include <vector>

#include "Services/CustomScrollView.h"
#include "engine/Ref.h"
#include "engine/TableView.h"

class CCCustomTableView;

class CCCustomTableViewDataSource {
public:
    virtual ~CCCustomTableViewDataSource() = default;
    virtual eng::Size tableCellSizeForIndex(CCCustomTableView* table, long index) {
        (void)index;
        return cellSizeForTable(table);
    }
    virtual eng::Size cellSizeForTable(CCCustomTableView* /*table*/) { return {}; }
    virtual eng::TableViewCell* tableCellAtIndex(CCCustomTableView* table, long index) = 0;
    virtual long numberOfCellsInTableView(CCCustomTableView* table) = 0;
};

class CCCustomTableViewDelegate : public CustomScrollViewDelegate {
public:
    virtual void tableCellTouched(CCCustomTableView* table, eng::TableViewCell* cell) = 0;
    virtual void tableCellHighlight(CCCustomTableView* /*table*/, eng::TableViewCell* /*cell*/) {}
    virtual void tableCellUnhighlight(CCCustomTableView* /*table*/, eng::TableViewCell* /*cell*/) {}
    virtual void tableCellWillRecycle(CCCustomTableView* /*table*/, eng::TableViewCell* /*cell*/) {}
    virtual void tableCellInVisibleFirst(CCCustomTableView* /*table*/, long /*column*/) {}
};

class CCCustomTableView : public CustomScrollView, public CustomScrollViewDelegate {
public:
    enum class VerticalFillOrder { TopDown = 0, BottomUp = 1 };
    // A cell's index when it holds none.
    static constexpr long kInvalidIndex = -1;
    // The glide snaps the content to multiples of this along x.
    static constexpr int kColumnWidth = 28;

    static CCCustomTableView* create(CCCustomTableViewDataSource* dataSource, eng::Size viewSize,
                                     eng::Node* container = nullptr);
    bool initWithViewSize(eng::Size size, eng::Node* container = nullptr) override;

    void setDataSource(CCCustomTableViewDataSource* source) { dataSource_ = source; }
    CCCustomTableViewDataSource* getDataSource() const { return dataSource_; }
    void setDelegate(CCCustomTableViewDelegate* delegate) { tableDelegate_ = delegate; }
    CCCustomTableViewDelegate* getDelegate() const { return tableDelegate_; }
    void setVerticalFillOrder(VerticalFillOrder order);
    VerticalFillOrder getVerticalFillOrder() const { return fillOrder_; }

    void reloadData();
    // The used cell that shows `index`, or nullptr.
    eng::TableViewCell* cellAtIndex(long index) const;
    // The oldest recycled cell, handed over autoreleased; nullptr when none waits.
    eng::TableViewCell* dequeueCell();
    void updateCellAtIndex(long index);
    void insertCellAtIndex(long index);
    void removeCellAtIndex(long index);

    // The table is its own scroll listener.
    void scrollViewDidScroll(CustomScrollView* view) override;
    void scrollViewDidZoom(CustomScrollView* view) override;
    void scrollViewDidReback(CustomScrollView* view) override;

    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void onTouchCancelled(eng::Touch* touch) override;

    // Tests and benchmarks.
    size_t usedCellCount() const { return usedCells_.size(); }
    size_t freeCellCount() const { return freeCells_.size(); }
    const std::vector<float>& cellPositions() const { return cellPositions_; }
    long indexFromOffset(eng::Vec2 offset) const { return _indexFromOffset(offset); }
    // The first column in the window for a container x (within the cells).
    long columnAt(float containerX) const;

protected:
    void didEndBounce() override;

private:
    long cellCount() const;
    void _updateCellPositions();
    void _updateContentSize();
    eng::Vec2 __offsetFromIndex(long index) const;
    eng::Vec2 _offsetFromIndex(long index) const;
    long __indexFromOffset(eng::Vec2 offset) const;
    long _indexFromOffset(eng::Vec2 offset) const;
    void _setIndexForCell(long index, eng::TableViewCell* cell);
    void _addCellIfNecessary(eng::TableViewCell* cell);
    void _moveCellOutOfSight(eng::TableViewCell* cell);
    void sortUsedCells();
    size_t placeOf(const eng::TableViewCell* cell) const;
    // Moves the used cells from `place` on by `by` indices.
    void renumberFrom(size_t place, long by);
    void unhighlightTouched();

    eng::TableViewCell* touchedCell_ = nullptr;  // a used cell, while the finger is on it
    VerticalFillOrder fillOrder_ = VerticalFillOrder::BottomUp;
    std::set<long> usedIndices_;
    std::vector<float> cellPositions_;  // P[i] the start of cell i, P[n] the end
    std::vector<eng::RefPtr<eng::TableViewCell>> usedCells_;
    std::deque<eng::RefPtr<eng::TableViewCell>> freeCells_;
    CCCustomTableViewDataSource* dataSource_ = nullptr;
    CCCustomTableViewDelegate* tableDelegate_ = nullptr;
    int laidOutDirection_ = -1;
    bool usedCellsUnsorted_ = false;
};

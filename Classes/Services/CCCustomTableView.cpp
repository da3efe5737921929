/*
 * Shows a long list in a scroll view while keeping cells only for the indices in sight. The data
 * source gives the count, sizes and cells; cellPositions_ turns sizes into offsets, and
 * scrollViewDidScroll turns the scroll position back into an index range. Cells leaving that range
 * go to freeCells_, from which the data source can take them again through dequeueCell. usedCells_
 * and usedIndices_ describe the same cells and must change together. Positions have to be computed
 * before the content size or any cell placement, since both read them.
 */
#include "Services/CCCustomTableView.h"

#include <algorithm>
#include <cstdlib>

#include "engine/Touch.h"

CCCustomTableView* CCCustomTableView::create(CCCustomTableViewDataSource* dataSource,
                                             eng::Size viewSize, eng::Node* container) {
    auto* table = new CCCustomTableView();
    if (!table->initWithViewSize(viewSize, container)) {
        // The table is not yet in the autorelease pool here, so it is deleted directly.
        delete table;
        return nullptr;
    }
    table->autorelease();
    table->setDataSource(dataSource);
    // The content size reads the last entry of cellPositions_, so the positions come first.
    table->_updateCellPositions();
    table->_updateContentSize();
    return table;
}

bool CCCustomTableView::initWithViewSize(eng::Size size, eng::Node* container) {
    if (!CustomScrollView::initWithViewSize(size, container)) {
        return false;
    }
    usedIndices_.clear();
    fillOrder_ = VerticalFillOrder::BottomUp;
    setDirection(Direction::Vertical);
    // The table listens to its own scroll view, which is how scrolling reaches
    // scrollViewDidScroll. Outside listeners are served through tableDelegate_ instead.
    CustomScrollView::setDelegate(this);
    return true;
}

void CCCustomTableView::setVerticalFillOrder(VerticalFillOrder order) {
    if (fillOrder_ == order) {
        return;
    }
    fillOrder_ = order;
    // With no cells in use there is nothing to move, and the new order applies when cells are next
    // placed.
    if (!usedCells_.empty()) {
        reloadData();
    }
}

long CCCustomTableView::cellCount() const {
    return dataSource_ ? dataSource_->numberOfCellsInTableView(const_cast<CCCustomTableView*>(this))
                       : 0;
}

// ---- layout

void CCCustomTableView::_updateCellPositions() {
    const long n = cellCount();
    // Holds one entry more than there are cells: each start, then the end of the last cell. Sizes
    // 40, 60 and 50 give 0, 40, 100, 150. A count of zero or less leaves the single entry 0.
    cellPositions_.assign(static_cast<size_t>(std::max(n, 0L)) + 1, 0.0f);
    if (n <= 0) {
        return;
    }
    float position = 0;
    for (long i = 0; i < n; ++i) {
        cellPositions_[static_cast<size_t>(i)] = position;
        const eng::Size s = dataSource_->tableCellSizeForIndex(this, i);
        position += getDirection() == Direction::Horizontal ? s.width : s.height;
    }
    cellPositions_[static_cast<size_t>(n)] = position;
}

void CCCustomTableView::_updateContentSize() {
    const long n = cellCount();
    eng::Size size;
    if (n > 0) {
        const float end = cellPositions_[static_cast<size_t>(n)];
        size = getDirection() == Direction::Horizontal ? eng::Size(end, getViewSize().height)
                                                       : eng::Size(getViewSize().width, end);
    }
    setContentSize(size);
    const int direction = static_cast<int>(getDirection());
    // The scroll offset is reset only when the direction differs from the last layout or
    // reloadData has set laidOutDirection_ to -1. An insertion therefore keeps the offset it had.
    if (laidOutDirection_ != direction) {
        if (getDirection() == Direction::Horizontal) {
            setContentOffset({0, 0}, false);
        } else {
            setContentOffset({0, minContainerOffset().y}, false);
        }
        laidOutDirection_ = direction;
    }
}

eng::Vec2 CCCustomTableView::__offsetFromIndex(long index) const {
    const float p = cellPositions_[static_cast<size_t>(index)];
    return getDirection() == Direction::Horizontal ? eng::Vec2(p, 0) : eng::Vec2(0, p);
}

// Top-down order mirrors the position within the container. With content 150 high and sizes 40, 60
// and 50, index 1 lies at 150 - 40 - 60 = 50; bottom-up it lies at 40.
eng::Vec2 CCCustomTableView::_offsetFromIndex(long index) const {
    eng::Vec2 offset = __offsetFromIndex(index);
    if (fillOrder_ == VerticalFillOrder::TopDown) {
        const eng::Size s =
            dataSource_->tableCellSizeForIndex(const_cast<CCCustomTableView*>(this), index);
        offset.y = getContainer()->getContentSize().height - offset.y - s.height;
    }
    return offset;
}

// Binary search over the cell spans. With positions 0, 40, 100, 150 an offset of 120 tries index
// 1, moves up and returns 2. Before the first cell the result is 0, past the last it is -1. Both
// ends of a span count as inside, so an offset on a border yields whichever neighbour is tried
// first.
long CCCustomTableView::__indexFromOffset(eng::Vec2 offset) const {
    const long n = static_cast<long>(cellPositions_.size()) - 1;
    long low = 0;
    long high = n - 1;
    const float search = getDirection() == Direction::Horizontal ? offset.x : offset.y;
    while (high >= low) {
        const long mid = low + (high - low) / 2;
        const float start = cellPositions_[static_cast<size_t>(mid)];
        const float end = cellPositions_[static_cast<size_t>(mid + 1)];
        if (search >= start && search <= end) {
            return mid;
        }
        if (search < start) {
            high = mid - 1;
        } else {
            low = mid + 1;
        }
    }
    return low <= 0 ? 0 : -1;
}

long CCCustomTableView::_indexFromOffset(eng::Vec2 offset) const {
    const long maxIdx = cellCount() - 1;
    if (fillOrder_ == VerticalFillOrder::TopDown) {
        offset.y = getContainer()->getContentSize().height - offset.y;
    }
    long index = __indexFromOffset(offset);
    if (index == -1) {
        return -1;
    }
    index = std::max(0L, index);
    // The count is asked afresh while the positions date from the last layout, so an index the
    // data source no longer has becomes -1. This also covers an empty table, where the search
    // returns 0 and maxIdx is -1.
    return index > maxIdx ? -1 : index;
}

// ---- cells

void CCCustomTableView::_setIndexForCell(long index, eng::TableViewCell* cell) {
    // The computed offset is that of the cell's origin corner, so the anchor must be there too.
    cell->setAnchorPoint({0, 0});
    cell->setPosition(_offsetFromIndex(index));
    cell->setIdx(index);
}

// The cell must already carry its index, because that index is recorded here; _setIndexForCell
// comes first. A cell whose parent is already the container is not added twice.
void CCCustomTableView::_addCellIfNecessary(eng::TableViewCell* cell) {
    if (cell->getParent() != getContainer()) {
        getContainer()->addChild(cell);
    }
    usedCells_.emplace_back(cell);
    usedIndices_.insert(cell->getIdx());
    usedCellsUnsorted_ = true;
}

// Takes a cell out of use and puts it in the free pool. The delegate hears of it first, while the
// cell still has its index and parent.
void CCCustomTableView::_moveCellOutOfSight(eng::TableViewCell* cell) {
    if (tableDelegate_) {
        tableDelegate_->tableCellWillRecycle(this, cell);
    }
    // The caller may hold only a raw pointer taken from usedCells_, so this reference keeps the
    // cell alive while the list entry and the parent let go of it.
    eng::RefPtr<eng::TableViewCell> keep(cell);
    freeCells_.push_back(keep);
    if (touchedCell_ == cell) {
        touchedCell_ = nullptr;
    }
    auto it = std::find_if(usedCells_.begin(), usedCells_.end(),
                           [cell](const auto& c) { return c.get() == cell; });
    if (it != usedCells_.end()) {
        usedCells_.erase(it);
    }
    usedCellsUnsorted_ = true;
    // Erased before reset(), so it does not depend on what index the cell has afterwards.
    usedIndices_.erase(cell->getIdx());
    cell->reset();
    if (cell->getParent() == getContainer()) {
        getContainer()->removeChild(cell, true);
    }
}

// Sorts only when the flag says so. Code that takes the front or back of usedCells_, or a tail of
// it, needs this call first.
void CCCustomTableView::sortUsedCells() {
    if (!usedCellsUnsorted_) {
        return;
    }
    usedCellsUnsorted_ = false;
    std::stable_sort(usedCells_.begin(), usedCells_.end(),
                     [](const auto& a, const auto& b) { return a->getIdx() < b->getIdx(); });
}

eng::TableViewCell* CCCustomTableView::cellAtIndex(long index) const {
    // The index set answers for cells out of sight without a walk through the list.
    if (!usedIndices_.count(index)) {
        return nullptr;
    }
    for (const auto& cell : usedCells_) {
        if (cell->getIdx() == index) {
            return cell.get();
        }
    }
    return nullptr;
}

eng::TableViewCell* CCCustomTableView::dequeueCell() {
    if (freeCells_.empty()) {
        return nullptr;
    }
    eng::TableViewCell* cell = freeCells_.front().get();
    // Popping drops the pool's reference. The retain and autorelease pair keeps the cell valid
    // until the data source has handed it back.
    cell->retain();
    cell->autorelease();
    freeCells_.pop_front();
    return cell;
}

void CCCustomTableView::updateCellAtIndex(long index) {
    const long n = cellCount();
    if (index == kInvalidIndex || n == 0 || index > n - 1 || index < 0) {
        return;
    }
    if (eng::TableViewCell* used = cellAtIndex(index)) {
        // The old cell enters the free pool before the data source is asked, so it can be reused
        // for the same index.
        _moveCellOutOfSight(used);
    }
    eng::TableViewCell* cell = dataSource_->tableCellAtIndex(this, index);
    if (!cell) {
        return;
    }
    _setIndexForCell(index, cell);
    _addCellIfNecessary(cell);
}

void CCCustomTableView::insertCellAtIndex(long index) {
    const long n = cellCount();
    if (index == kInvalidIndex || n == 0 || index > n - 1 || index < 0) {
        return;
    }
    // The data source counts the new cell already: lay out first, so each
    // later cell lands where the new layout puts it.
    _updateCellPositions();
    if (eng::TableViewCell* at = cellAtIndex(index)) {
        // After sorting, the cells from this place to the end are those with this index or a
        // higher one. With 2, 3 and 4 in use, inserting at 3 turns 3 and 4 into 4 and 5 and frees
        // 3 for the new cell.
        sortUsedCells();
        renumberFrom(placeOf(at), +1);
    }
    if (eng::TableViewCell* cell = dataSource_->tableCellAtIndex(this, index)) {
        _setIndexForCell(index, cell);
        _addCellIfNecessary(cell);
    }
    _updateContentSize();
}

// Gives the size of the list for a cell not in use, and renumberFrom then does nothing.
size_t CCCustomTableView::placeOf(const eng::TableViewCell* cell) const {
    return static_cast<size_t>(std::find_if(usedCells_.begin(), usedCells_.end(),
                                            [cell](const auto& c) { return c.get() == cell; }) -
                               usedCells_.begin());
}

void CCCustomTableView::renumberFrom(size_t place, long by) {
    // The old indices are erased in a pass of their own. In a single pass with by = 1, cells 3 and
    // 4 would go wrong: the first records 4, then the second erases that 4 as its own old index,
    // and the set ends as 5 alone.
    for (size_t i = place; i < usedCells_.size(); ++i) {
        usedIndices_.erase(usedCells_[i]->getIdx());
    }
    for (size_t i = place; i < usedCells_.size(); ++i) {
        eng::TableViewCell* cell = usedCells_[i].get();
        _setIndexForCell(cell->getIdx() + by, cell);
        usedIndices_.insert(cell->getIdx());
    }
}

void CCCustomTableView::removeCellAtIndex(long index) {
    // The data source no longer counts the removed cell, so the last index is n.
    const long n = cellCount();
    if (index == kInvalidIndex || index < 0 || index > n) {
        return;
    }
    eng::TableViewCell* cell = cellAtIndex(index);
    if (!cell) {
        return;
    }
    sortUsedCells();
    const size_t place = placeOf(cell);
    // Taking the cell out closes the gap in the list, so place now refers to the cell that
    // followed it. With 2, 3 and 4 in use, removing 3 leaves place at the old 4, which becomes 3.
    _moveCellOutOfSight(cell);
    _updateCellPositions();
    // So no two used cells share an index.
    renumberFrom(place, -1);
}

void CCCustomTableView::reloadData() {
    // No direction has the value -1, so _updateContentSize below resets the scroll offset.
    laidOutDirection_ = -1;
    // The steps of _moveCellOutOfSight are repeated here without its erase, which would invalidate
    // this loop; the list is cleared afterwards.
    for (const auto& cell : usedCells_) {
        if (tableDelegate_) {
            tableDelegate_->tableCellWillRecycle(this, cell.get());
        }
        freeCells_.push_back(cell);
        cell->reset();
        if (cell->getParent() == getContainer()) {
            getContainer()->removeChild(cell.get(), true);
        }
    }
    touchedCell_ = nullptr;
    usedIndices_.clear();
    usedCells_.clear();
    _updateCellPositions();
    _updateContentSize();
    if (cellCount() > 0) {
        // Fills the table, since no cell is in use at this point.
        scrollViewDidScroll(this);
    }
}

// ---- listener of its own scroll view

void CCCustomTableView::scrollViewDidScroll(CustomScrollView*) {
    const long n = cellCount();
    if (n <= 0) {
        return;
    }
    // The recycling loops below work from the front and back of the list and stop at the first
    // cell in range, so they need it in index order.
    sortUsedCells();
    if (tableDelegate_) {
        tableDelegate_->scrollViewDidScroll(this);
    }
    eng::Node* container = getContainer();
    // The negated container position is the view's corner in content coordinates. With the
    // container at y -110, a view 200 high, scale 1 and bottom-up cells 50 high, the view spans
    // 110 to 310, which is index 2 to 6.
    eng::Vec2 offset = container->getPosition() * -1.0f;
    const long maxIdx = std::max(n - 1, 0L);
    const eng::Size view = getViewSize();
    const bool topDown = fillOrder_ == VerticalFillOrder::TopDown;
    // Top-down indices grow towards the bottom, so the search for the first one starts at the
    // view's upper edge and the end is searched at the lower one.
    if (topDown) {
        offset.y += view.height / container->getScaleY();
    }
    long startIdx = _indexFromOffset(offset);
    // -1 means past the last cell, so the range is held at the last index.
    if (startIdx == -1) {
        startIdx = n - 1;
    }
    if (topDown) {
        offset.y -= view.height / container->getScaleY();
    } else {
        offset.y += view.height / container->getScaleY();
    }
    offset.x += view.width / container->getScaleX();
    long endIdx = _indexFromOffset(offset);
    if (endIdx == -1) {
        endIdx = n - 1;
    }
    while (!usedCells_.empty() && usedCells_.front()->getIdx() < startIdx) {
        _moveCellOutOfSight(usedCells_.front().get());
    }
    while (!usedCells_.empty() && usedCells_.back()->getIdx() <= maxIdx &&
           usedCells_.back()->getIdx() > endIdx) {
        _moveCellOutOfSight(usedCells_.back().get());
    }
    for (long i = startIdx; i <= endIdx; ++i) {
        // Cells still in range stay as they are. An index for which the data source gave no cell
        // is asked for again at the next scroll.
        if (!usedIndices_.count(i)) {
            updateCellAtIndex(i);
        }
    }
}

void CCCustomTableView::scrollViewDidZoom(CustomScrollView*) {}

long CCCustomTableView::columnAt(float containerX) const {
    // Past the first cell (content pulled right) the first cell still leads;
    // past the last, the last.
    const long n = cellCount();
    if (containerX >= 0 || n <= 0) {
        return 0;
    }
    // Scrolling forward makes the container's x negative. For a column width of 100, an x of -250
    // gives column 2.
    const long column = std::labs(static_cast<long>(containerX) / kColumnWidth);
    return std::min(column, n - 1);
}

void CCCustomTableView::scrollViewDidReback(CustomScrollView*) {
    eng::Node* container = getContainer();
    const float x = container->getPositionX();
    // The cast cuts towards zero, so the content settles on the column boundary nearer the start:
    // for a column width of 100, -250 becomes -200 and column 2 is reported.
    const auto t = static_cast<long>(x / kColumnWidth);
    const auto snapped = static_cast<float>(static_cast<long>(kColumnWidth * t));
    container->setPosition(snapped, container->getPositionY());
    if (tableDelegate_) {
        tableDelegate_->tableCellInVisibleFirst(this, columnAt(snapped));
    }
}

void CCCustomTableView::didEndBounce() {
    // The bounce moved the content after the glide's last report.
    if (tableDelegate_ && cellCount() > 0) {
        tableDelegate_->tableCellInVisibleFirst(this, columnAt(getContainer()->getPositionX()));
    }
}

// ---- touches

void CCCustomTableView::unhighlightTouched() {
    if (touchedCell_ && tableDelegate_) {
        tableDelegate_->tableCellUnhighlight(this, touchedCell_);
    }
    touchedCell_ = nullptr;
}

bool CCCustomTableView::onTouchBegan(eng::Touch* touch) {
    if (!isVisible()) {
        return false;
    }
    const bool taken = CustomScrollView::onTouchBegan(touch);
    // Only a lone finger can pick a cell. A further touch takes the highlight away, so the gesture
    // no longer counts as a tap.
    if (trackedTouches() == 1) {
        const eng::Vec2 point = getContainer()->convertTouchToNodeSpace(touch);
        const long index = _indexFromOffset(point);
        touchedCell_ = index == -1 ? nullptr : cellAtIndex(index);
        if (touchedCell_ && tableDelegate_) {
            tableDelegate_->tableCellHighlight(this, touchedCell_);
        }
    } else if (touchedCell_) {
        unhighlightTouched();
    }
    return taken;
}

void CCCustomTableView::onTouchMoved(eng::Touch* touch) {
    CustomScrollView::onTouchMoved(touch);
    // Once the touch counts as a drag the cell is forgotten, and lifting the finger reports no
    // tap.
    if (touchedCell_ && isTouchMoved()) {
        unhighlightTouched();
    }
}

void CCCustomTableView::onTouchEnded(eng::Touch* touch) {
    if (!isVisible()) {
        return;
    }
    if (touchedCell_) {
        eng::TableViewCell* cell = touchedCell_;
        // Cleared before the delegate is called, so a handler that reloads the table finds no
        // touched cell left over.
        touchedCell_ = nullptr;
        eng::Rect box = getBoundingBox();
        if (getParent()) {
            // The bounding box is in the parent's coordinates and the touch location in world
            // ones, so the origin is converted before the test.
            box.origin = getParent()->convertToWorldSpace(box.origin);
        }
        if (box.contains(touch->getLocation()) && tableDelegate_) {
            // The handler may recycle or drop this cell; the reference keeps it valid through both
            // calls.
            eng::RefPtr<eng::TableViewCell> keep(cell);
            tableDelegate_->tableCellUnhighlight(this, cell);
            tableDelegate_->tableCellTouched(this, cell);
        }
    }
    CustomScrollView::onTouchEnded(touch);
}

void CCCustomTableView::onTouchCancelled(eng::Touch* touch) {
    CustomScrollView::onTouchCancelled(touch);
    if (touchedCell_) {
        // A cancelled touch ends the highlight without reporting the cell as touched.
        unhighlightTouched();
    }
}

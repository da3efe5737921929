/*
 * Shows a long row or column of cells while keeping only those in sight as children. reloadData
 * asks the data source for the sizes and records where each cell starts; every scroll then goes
 * through setContentOffset and layoutCells, which retires cells that left the view and requests
 * those that entered. Retired cells wait in a queue that the data source can draw on through
 * dequeueCell. Touches either drag the content or, if they stay short, report a tapped cell to the
 * delegate.
 */
#include "engine/TableView.h"

#include <algorithm>
#include <cmath>

#include "engine/Touch.h"

namespace eng {

TableViewCell* TableViewCell::create() {
    return createObject<TableViewCell>();
}

TableView* TableView::create(TableViewDataSource* source, Size viewSize) {
    return createObject<TableView>(source, viewSize);
}

bool TableView::init(TableViewDataSource* source, Size viewSize) {
    source_ = source;
    setContentSize(viewSize);
    setClippingToBounds(true);
    container_ = Node::create();
    addChild(container_);
    touch_.setup([this](Touch* t) { return touchBegan(t); }, [this](Touch* t) { touchMoved(t); },
                 [this](Touch* t) { touchEnded(t); }, [this](Touch*) { dragging_ = false; });
    return true;
}

TableView::~TableView() = default;

void TableView::onEnter() {
    Node::onEnter();
    touch_.attach(this);
}

void TableView::onExit() {
    touch_.detach(this);
    Node::onExit();
}

float TableView::cellExtent(long idx) const {
    const Size s =
        source_ ? source_->tableCellSizeForIndex(const_cast<TableView*>(this), idx) : Size{};
    // Negative sizes count as 0, which keeps starts_ from ever decreasing.
    return std::max(0.0f, direction_ == Direction::Vertical ? s.height : s.width);
}

Vec2 TableView::cellOrigin(long idx) const {
    const float start = starts_[static_cast<size_t>(idx)];
    if (direction_ == Direction::Horizontal) {
        const float h = source_->tableCellSizeForIndex(const_cast<TableView*>(this), idx).height;
        const float y =
            fillOrder_ == VerticalFillOrder::TopDown ? container_->getContentSize().height - h : 0;
        return {start, y};
    }
    // Node y grows upward while a top-down list counts from the top, so the cell's end is taken
    // from the height. For cells of 40, 60 and 50 in content 150 high, cell 1 ends at 100 and sits
    // at y = 50.
    if (fillOrder_ == VerticalFillOrder::TopDown) {
        const float end = starts_[static_cast<size_t>(idx) + 1];
        return {0, container_->getContentSize().height - end};
    }
    return {0, start};
}

// Has to run after the number or sizes of cells change, since layout works from starts_ and does
// not measure again. It scrolls back to the first cell without telling the delegate.
void TableView::reloadData() {
    for (TableViewCell* cell : used_) {
        cell->reset();
        // The queue takes its reference before removeChild drops the parent's, because used_ holds
        // plain pointers that keep nothing alive.
        queue_.emplace_back(cell);
        container_->removeChild(cell);
    }
    used_.clear();
    const long count = source_ ? std::max(0L, source_->numberOfCellsInTableView(this)) : 0;
    // One entry more than there are cells: extents 40, 60, 50 give 0, 40, 100, 150. Cell i spans
    // entries i to i + 1, and the last entry is the total, which is valid even with no cells.
    starts_.assign(static_cast<size_t>(count) + 1, 0);
    for (long i = 0; i < count; ++i) {
        starts_[static_cast<size_t>(i) + 1] = starts_[static_cast<size_t>(i)] + cellExtent(i);
    }
    const Size view = getContentSize();
    const float total = starts_.back();
    // The content is at least as large as the view, so a short top-down list still begins at the
    // top edge.
    container_->setContentSize(direction_ == Direction::Vertical
                                   ? Size{view.width, std::max(total, view.height)}
                                   : Size{std::max(total, view.width), view.height});
    // The first cell in sight: the top of a top-down column, else the origin.
    const bool fromTop =
        direction_ == Direction::Vertical && fillOrder_ == VerticalFillOrder::TopDown;
    container_->setPosition(0, fromTop ? minContentOffset().y : 0);
    layoutCells();
}

// Gives the oldest retired cell, or null when none waits and the data source must make one.
TableViewCell* TableView::dequeueCell() {
    if (queue_.empty()) {
        return nullptr;
    }
    RefPtr<TableViewCell> cell = queue_.front();
    queue_.erase(queue_.begin());
    // Handed to the caller like a new cell: alive until the frame ends.
    cell->retain();
    cell->autorelease();
    return cell.get();
}

TableViewCell* TableView::cellAtIndex(long idx) const {
    for (TableViewCell* cell : used_) {
        if (cell->getIdx() == idx) {
            return cell;
        }
    }
    return nullptr;
}

std::vector<TableViewCell*> TableView::cellsInSight() const {
    std::vector<TableViewCell*> cells = used_;
    std::sort(cells.begin(), cells.end(), [](const TableViewCell* a, const TableViewCell* b) {
        return a->getIdx() < b->getIdx();
    });
    return cells;
}

Vec2 TableView::getContentOffset() const {
    return container_->getPosition();
}

Vec2 TableView::minContentOffset() const {
    const Size view = getContentSize();
    const Size content = container_->getContentSize();
    // Never above 0, so 0 is a valid upper limit for the clamp in setContentOffset. Content 150
    // high in a view of 100 gives -50; content that fits gives 0 and cannot scroll.
    return {std::min(0.0f, view.width - content.width),
            std::min(0.0f, view.height - content.height)};
}

void TableView::setContentOffset(Vec2 offset) {
    const Vec2 lo = minContentOffset();
    const Vec2 clamped{std::clamp(offset.x, lo.x, 0.0f), std::clamp(offset.y, lo.y, 0.0f)};
    if (direction_ == Direction::Vertical) {
        container_->setPosition(0, clamped.y);
    } else {
        container_->setPosition(clamped.x, 0);
    }
    layoutCells();
    if (delegate_) {
        delegate_->scrollViewDidScroll(this);
    }
}

void TableView::layoutCells() {
    const long count = static_cast<long>(starts_.size()) - 1;
    const Size view = getContentSize();
    const Size content = container_->getContentSize();
    const Vec2 at = container_->getPosition();
    // The span of the content in sight, along the scrolling axis.
    float lo = 0;
    float hi = 0;
    if (direction_ == Direction::Horizontal) {
        lo = -at.x;
        hi = lo + view.width;
    } else if (fillOrder_ == VerticalFillOrder::TopDown) {
        // Distances from the content's top edge.
        lo = content.height + at.y - view.height;
        hi = lo + view.height;
    } else {
        lo = -at.y;
        hi = lo + view.height;
    }
    auto inSight = [&](long i) {
        // Strict on both sides, so a cell that merely touches the edge of the view is not created.
        return starts_[static_cast<size_t>(i) + 1] > lo && starts_[static_cast<size_t>(i)] < hi;
    };
    // Cells out of sight are retired first, so the requests below can reuse them in the same pass.
    for (auto it = used_.begin(); it != used_.end();) {
        TableViewCell* cell = *it;
        if (cell->getIdx() < count && inSight(cell->getIdx())) {
            ++it;
            continue;
        }
        cell->reset();
        queue_.emplace_back(cell);
        container_->removeChild(cell);
        it = used_.erase(it);
    }
    if (!source_) {
        return;
    }
    for (long i = 0; i < count; ++i) {
        // A cell already on show stays as it is; the data source is asked only for newly visible
        // ones.
        if (!inSight(i) || cellAtIndex(i)) {
            continue;
        }
        TableViewCell* cell = source_->tableCellAtIndex(this, i);
        if (!cell) {
            continue;
        }
        // A cell that the data source took from the queue is in use again.
        queue_.erase(std::remove(queue_.begin(), queue_.end(), cell), queue_.end());
        cell->setIdx(i);
        cell->setAnchorPoint({0, 0});
        cell->setPosition(cellOrigin(i));
        if (cell->getParent() == nullptr) {
            container_->addChild(cell);
        }
        used_.push_back(cell);
    }
}

bool TableView::touchBegan(Touch* touch) {
    if (!isShownInTree(this)) {
        return false;
    }
    const Vec2 p = convertTouchToNodeSpace(touch);
    const Size s = getContentSize();
    if (!Rect(0, 0, s.width, s.height).contains(p)) {
        return false;
    }
    dragging_ = false;
    return true;
}

void TableView::touchMoved(Touch* touch) {
    const Vec2 moved = touch->getLocation() - touch->getStartLocation();
    // Small movements still count as a tap. Once past the threshold the touch remains a drag, even
    // if the finger returns to where it began.
    if (!dragging_ && std::hypot(moved.x, moved.y) <= kDragThreshold) {
        return;
    }
    dragging_ = true;
    const Vec2 delta = touch->getDelta();
    const Vec2 at = getContentOffset();
    setContentOffset(direction_ == Direction::Vertical ? Vec2{0, at.y + delta.y}
                                                       : Vec2{at.x + delta.x, 0});
}

void TableView::touchEnded(Touch* touch) {
    if (dragging_) {
        dragging_ = false;
        return;
    }
    if (!delegate_) {
        return;
    }
    // Cell positions are relative to the container, so converting there already accounts for the
    // scroll offset.
    const Vec2 p = container_->convertTouchToNodeSpace(touch);
    // Goes through a sorted copy, so the lowest index wins where cells overlap.
    for (TableViewCell* cell : cellsInSight()) {
        const long i = cell->getIdx();
        const Size size = source_->tableCellSizeForIndex(this, i);
        const Vec2 o = cell->getPosition();
        if (Rect(o.x, o.y, size.width, size.height).contains(p)) {
            delegate_->tableCellTouched(this, cell);
            return;
        }
    }
}

}  // namespace eng

#pragma once
// A cell of the table views: a node that carries the index it shows (-1 for
// none) and forgets it on reset, when the table recycles it.
#include "engine/Node.h"

class TableViewCell : public eng::Node {
public:
    static constexpr long kInvalidIndex = -1;

    static TableViewCell* create();

    long getIdx() const { return idx_; }
    void setIdx(long idx) { idx_ = idx; }
    void reset() { idx_ = kInvalidIndex; }

private:
    long idx_ = kInvalidIndex;
};

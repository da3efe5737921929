#pragma once
// The popup of the players who applied for the bank: a column of rows, the
// newest applicant on top, each with avatar and nickname, on a table view of
// three rows that scrolls a longer queue. Rebuilt on every queue or banker
// change while open.
#include <vector>

#include "Protocol/BettingRecords.h"
#include "UserClass.h"
#include "engine/Node.h"
#include "engine/TableView.h"

class VillageList : public eng::Layer,
                    public eng::TableViewDataSource,
                    public eng::TableViewDelegate {
public:
    static constexpr int kTagBackground = 178;
    static constexpr int kTagTable = 179;
    static constexpr float kCellWidth = 120;
    static constexpr float kCellHeight = 14;
    static constexpr float kTableHeight = 42;
    static constexpr int kTagNickname = 1;  // in a cell

    static VillageList* create();
    bool init() override;
    // Copies the queue from the client and builds the table again.
    void refreshTableview();

    // The table's data: row i shows applicant n - 1 - i.
    eng::Size tableCellSizeForIndex(eng::TableView* table, long idx) override;
    eng::TableViewCell* tableCellAtIndex(eng::TableView* table, long idx) override;
    long numberOfCellsInTableView(eng::TableView* table) override;

    // Tests.
    eng::TableView* table() const;

private:
    std::vector<CMD_S_ApplyBanker> applicants_;
    UserClass user_;
};

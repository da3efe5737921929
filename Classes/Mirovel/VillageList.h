#pragma once
// The popup of the players who applied for the bank, newest on top, with
// avatar and nickname; rebuilt on every queue or banker change while open.
#include <vector>

#include "Protocol/BettingRecords.h"
#include "UserClass.h"
#include "engine/Node.h"

class VillageList : public eng::Layer {
public:
    static constexpr int kTagBackground = 178;
    static constexpr int kTagTable = 179;
    static constexpr float kCellWidth = 120;
    static constexpr float kCellHeight = 14;
    static constexpr float kTableHeight = 42;

    static VillageList* create();
    bool init() override;
    // Copies the queue from the client and rebuilds the rows.
    void refreshTableview();

    // Tests: the nicknames shown, top row first.
    std::vector<std::string> shownNicknames() const { return shown_; }

private:
    std::vector<CMD_S_ApplyBanker> applicants_;
    std::vector<std::string> shown_;
    UserClass user_;
};

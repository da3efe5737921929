#pragma once
// The award shop: the ten prizes in one scrolling row, each opening its
// details over the shop; buttons to the lobby hall, the record of claims, the
// host's help page and the prize-claim form. The bottom bar lies over it, so
// the bank opens here as in the lobby hall.
#include <string>

#include "engine/Node.h"
#include "engine/TableView.h"

namespace eng {
class KeyListener;
}

class GetAward : public eng::Layer, public eng::TableViewDataSource, public eng::TableViewDelegate {
public:
    static constexpr int kTagBottom = 1;
    static constexpr int kTagBackground = 85;
    static constexpr int kTagClaimForm = 87;
    static constexpr int kTagDetails = 88;
    static constexpr int kTagNoNetwork = 89;
    static constexpr int kTagClaimFormPrompt = 14;
    static constexpr int kTagCellPicture = 81;
    static constexpr int kTagCellName = 82;
    static constexpr int kTagCellPrice = 83;
    static constexpr int kAwards = 10;

    // The keys of a prize's details: name, condition, request, description.
    struct DetailKeys {
        std::string name, condition, request, description;
    };
    static DetailKeys detailKeys(int awardIndex);

    static eng::Scene* createScene();
    static GetAward* create();
    ~GetAward() override;
    void onEnter() override;
    void onKeyReleased();

    void BackMenu();
    void RecordMenu();
    void HelpMenu();
    void PerfectInformationMenuCallback();
    void NoNetworkConnection();
    void removeNetWork(eng::Node* picture);

    // eng::TableViewDelegate / eng::TableViewDataSource
    void scrollViewDidScroll(eng::TableView*) override {}
    void scrollViewDidZoom(eng::TableView*) override {}
    void tableCellTouched(eng::TableView* table, eng::TableViewCell* cell) override;
    eng::Size tableCellSizeForIndex(eng::TableView* table, long idx) override;
    eng::TableViewCell* tableCellAtIndex(eng::TableView* table, long idx) override;
    long numberOfCellsInTableView(eng::TableView* table) override;

    // Tests.
    eng::TableView* table() const { return table_; }

private:
    eng::TableView* table_ = nullptr;
    eng::KeyListener* backKey_ = nullptr;
    bool built_ = false;
};

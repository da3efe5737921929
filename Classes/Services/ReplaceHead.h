#pragma once
// The avatar chooser: a preview, two tick boxes for the man and woman sets,
// and a carousel per set on the table view. Scrolling a carousel or touching
// an avatar chooses it; the sure button sends the choice to the lobby server,
// and an accepted change is stored, shown on the personal-information screen
// and closes the chooser.
#include <cstdint>

#include "CallbackGuard.h"
#include "Protocol/DiscReason.h"
#include "Protocol/LobbyRecords.h"
#include "Services/CCCustomTableView.h"
#include "engine/Node.h"

namespace eng {
class MenuItemToggle;
class Sprite;
}  // namespace eng

class ReplaceHead : public eng::Layer,
                    public CCCustomTableViewDataSource,
                    public CCCustomTableViewDelegate {
public:
    static constexpr int kTagManTick = 201;
    static constexpr int kTagWomanTick = 202;
    static constexpr int kTagTickMenu = 203;
    static constexpr int kTagManTable = 204;
    static constexpr int kTagWomanTable = 205;
    static constexpr int kTagManFrame = 206;
    static constexpr int kTagWomanFrame = 207;
    static constexpr int kTagSpinner = 209;
    static constexpr int kTagPrompt = 210;  // a child of the chooser itself
    static constexpr int kTagCellAvatar = 1;
    static constexpr long kCells = 10000;
    static constexpr int kSetSize = 120;
    static constexpr float kCellWidth = 28;

    static ReplaceHead* create();
    ReplaceHead();
    bool init() override;

    void bankCloseBtn();
    void sureBtn();
    void onModifyFaceClick(int userId, int face);
    void manMenutolg();
    void womanMenutolg();
    void onUserServiceCallback(CMD_GP_UserServiceRsp answer);
    void onDisconnectedCallback(ENUM_DISC_REASON reason);
    void connectFail(const char* text);
    void removeDialog(eng::Node* box);

    void scrollViewDidScroll(CustomScrollView*) override {}
    void scrollViewDidZoom(CustomScrollView*) override {}
    void scrollViewDidReback(CustomScrollView*) override {}
    void tableCellInVisibleFirst(CCCustomTableView* table, long column) override;
    void tableCellTouched(CCCustomTableView* table, eng::TableViewCell* cell) override;
    eng::Size tableCellSizeForIndex(CCCustomTableView* table, long index) override;
    eng::TableViewCell* tableCellAtIndex(CCCustomTableView* table, long index) override;
    long numberOfCellsInTableView(CCCustomTableView* table) override;

    // The face id of carousel cell `index`.
    static uint16_t faceOfCell(bool manSet, long index);

    // Tests and benchmarks.
    uint16_t chosenFace() const { return chosenFace_; }
    uint16_t manFace() const { return manFace_; }
    uint16_t womanFace() const { return womanFace_; }
    eng::Sprite* previewAvatar() const { return previewAvatar_; }
    eng::Sprite* panel() const { return panel_; }
    CCCustomTableView* carousel(bool manSet) const;
    int cellsBuilt() const { return cellsBuilt_; }

private:
    void replaceHeadMenu();
    void replaceHeadInit();
    void tableViewCreate();
    void choose(bool manSet, long index);
    void showPreview(uint16_t face);
    void endRequest();

    eng::Sprite* panel_ = nullptr;
    float panelWidth_ = 0, panelHeight_ = 0;
    uint16_t chosenFace_ = 0;
    uint16_t manFace_ = 0;
    uint16_t womanFace_ = 120;
    eng::Sprite* previewAvatar_ = nullptr;
    eng::MenuItemToggle* manTick_ = nullptr;
    eng::MenuItemToggle* womanTick_ = nullptr;
    bool pending_ = false;
    int cellsBuilt_ = 0;
    CallbackGuard guard_;
};

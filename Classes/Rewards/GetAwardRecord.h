#pragma once
// The record of the player's prize exchanges, from the web service: one GET
// when the screen enters, the JSON reply read with every member's type
// checked. Reached only from the award shop, and back to it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/TableView.h"

namespace eng {
struct HttpResponse;
class KeyListener;
}  // namespace eng

class GetAwardRecord : public eng::Layer,
                       public eng::TableViewDataSource,
                       public eng::TableViewDelegate {
public:
    static constexpr int kTagPanel = 1;
    static constexpr int kTagLoadingBox = 2;
    static constexpr int kTagLoadingText = 3;
    static constexpr int kTagMessage = 4;
    static constexpr const char* kPath =
        "/WS/PhoneRank.ashx?action=getrecordexchang&userid=%d&pwd=%s";

    // What a reply holds.
    struct Reply {
        enum class Outcome {
            NoRecords,  // a body of two bytes
            List,       // an array: the valid records (maybe none)
            Failed,     // no answer, an error status, no JSON or no array
        };
        Outcome outcome = Outcome::Failed;
        std::vector<std::string> names;
        std::vector<int32_t> statuses;
        std::vector<std::string> dates;
        int skipped = 0;  // elements of the array that are no record
    };
    static Reply readReply(const eng::HttpResponse& response);
    // The status text key of a "PrizeStatus".
    static const char* statusKey(int32_t status);
    // The request's path and query, or empty when the kept digest is not 32
    // lower-case hexadecimal digits (it is then not sent anywhere).
    static std::string requestPath(uint32_t userId, const std::string& digest);

    static eng::Scene* createScene();
    static GetAwardRecord* create();
    ~GetAwardRecord() override;
    void onEnter() override;
    void onKeyReleased();

    void HttpFun();
    void onHttpRequestCompleted(const eng::HttpResponse& response);
    void creatTableview();
    void BackMenu();

    // eng::TableViewDelegate / eng::TableViewDataSource
    void scrollViewDidScroll(eng::TableView*) override {}
    void scrollViewDidZoom(eng::TableView*) override {}
    void tableCellTouched(eng::TableView*, eng::TableViewCell*) override {}
    eng::Size tableCellSizeForIndex(eng::TableView* table, long idx) override;
    eng::TableViewCell* tableCellAtIndex(eng::TableView* table, long idx) override;
    long numberOfCellsInTableView(eng::TableView* table) override;

    // Tests.
    int count() const { return recordCount; }
    eng::TableView* table() const { return table_; }
    bool loading() const { return getChildByTag(kTagLoadingBox) != nullptr; }

private:
    void endLoading();
    void showMessage(const std::string& key);

    int32_t recordCount = 0;
    std::vector<std::string> prizeNames;
    std::vector<int32_t> prizeStatuses;
    std::vector<std::string> insertDates;
    eng::TableView* table_ = nullptr;
    eng::KeyListener* backKey_ = nullptr;
    bool built_ = false;
};

#pragma once
// The gold ranking: the fifty players with the most gold as the web service
// lists them (place, nickname, gold). It asks once, when it is built, and
// holds itself alive until the answer has been handled, so closing it early
// is safe. A reply that does not parse, or a dead server, shows "HttpFail";
// elements that do not fit a row are skipped with a log line.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/HttpClient.h"
#include "engine/Node.h"
#include "engine/TableView.h"

class rankingList : public eng::Layer,
                    public eng::TableViewDataSource,
                    public eng::TableViewDelegate {
public:
    static constexpr int kTagPanel = 1;
    static constexpr int kTagLoading = 122;
    static constexpr int kTagLoadingText = 123;
    static constexpr size_t kMaxRows = 50;
    // A reply for fifty rows is a few kilobytes; anything far larger is refused.
    static constexpr size_t kMaxReplyBytes = 256 * 1024;
    static constexpr const char* kPath =
        "/WS/PhoneRank.ashx?action=getscorerank&pageindex=1&pagesize=50";
    // How long the web service may take (tests shorten it).
    static std::chrono::milliseconds requestTimeout;

    static rankingList* create();
    bool init() override;

    void HttpFun();
    void onHttpRequestCompleted(const eng::HttpResponse& response);
    void creatTableview();
    void backItemFun();

    // The rows of a reply body, in reply order, at most kMaxRows; false when
    // it does not parse (or is too large) and nothing should be shown but the
    // failure. `isArray` tells whether "test" held an array.
    struct Rows {
        std::vector<std::string> names;
        std::vector<int64_t> golds;
        bool parsed = false;
        bool isArray = false;
    };
    static Rows parseReply(const std::string& body);

    void scrollViewDidScroll(eng::TableView*) override {}
    void scrollViewDidZoom(eng::TableView*) override {}
    void tableCellTouched(eng::TableView*, eng::TableViewCell*) override {}
    eng::Size tableCellSizeForIndex(eng::TableView* table, long index) override;
    eng::TableViewCell* tableCellAtIndex(eng::TableView* table, long index) override;
    long numberOfCellsInTableView(eng::TableView* table) override;

    // Tests and benchmarks.
    eng::TableView* table() const { return table_; }
    const std::vector<std::string>& names() const { return names_; }
    const std::vector<int64_t>& golds() const { return golds_; }
    bool answered() const { return answered_; }
    bool failed() const { return failed_; }
    void showRows(Rows rows);

private:
    std::vector<std::string> names_;
    std::vector<int64_t> golds_;
    eng::TableView* table_ = nullptr;
    bool answered_ = false;
    bool failed_ = false;
};

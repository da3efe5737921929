/*
 * Shows the list of exchanges after one web request. On first entry the screen draws its frame and
 * a loading sign, checks the stored sign-in digest and sends the request. The reply is sorted into
 * no records, failure or a list, and ends as a message or as a table whose rows are read from
 * three parallel vectors. Those vectors and the count must be filled before the table is created,
 * because it is loaded at once.
 */
#include "Rewards/GetAwardRecord.h"

#include <rapidjson/document.h>

#include <cstdio>

#include "LobbyEngine.h"
#include "LobbyLayout.h"
#include "Rewards/GetAward.h"
#include "Rewards/RewardKit.h"
#include "ShellText.h"
#include "VisibleRect.h"
#include "WebAddress.h"
#include "buffAnimation.h"
#include "engine/Director.h"
#include "engine/HttpClient.h"
#include "engine/JsonInput.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/SettingsStore.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"

namespace {

using lobby::addPicture;
using lobby::button;

constexpr const char* kTag = "awards";

// Chooses each row's background as rows are built, across visits.
int lineCounter = 1;

// Upper-case letters are refused too. Text that passes can go into the query string without
// escaping, and its fixed length is what requestPath relies on for its buffer.
bool isDigest(const std::string& text) {
    if (text.size() != 32) {
        return false;
    }
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

}  // namespace

// A Reply starts out as Failed, so an early return reports failure unless the outcome was set
// first.
GetAwardRecord::Reply GetAwardRecord::readReply(const eng::HttpResponse& response) {
    Reply reply;
    if (!response.succeeded) {
        eng::logPrint(eng::LogLevel::Warn, kTag, "award records: no answer (status %ld): %s",
                      response.statusCode, response.error.c_str());
        return reply;
    }
    // Judged by length alone, before parsing: an empty array written as [] has two bytes. With a
    // space inside it has three, goes on to the parser and becomes a List with no rows.
    if (response.body.size() == 2) {
        reply.outcome = Reply::Outcome::NoRecords;
        return reply;
    }
    // The body is read as it stands: it is the one value the records live in.
    rapidjson::Document doc;
    std::string why;
    if (!eng::parseJson(doc, response.body, &why)) {
        eng::logPrint(eng::LogLevel::Warn, kTag, "award records: the reply is refused: %s",
                      why.c_str());
        return reply;
    }
    if (!doc.IsArray()) {
        eng::logPrint(eng::LogLevel::Warn, kTag, "award records: the reply is no list");
        return reply;
    }
    // From here the outcome stays List even if every element is refused; a bad element costs only
    // its own row.
    reply.outcome = Reply::Outcome::List;
    int index = 0;
    for (const auto& element : doc.GetArray()) {
        ++index;
        if (element.IsObject()) {
            const auto name = element.FindMember("PrizeName");
            const auto date = element.FindMember("InsertDate");
            const auto status = element.FindMember("PrizeStatus");
            // A missing member yields MemberEnd, which must not be dereferenced, so each
            // comparison stands before its type test. IsInt takes only whole numbers within 32
            // bits: a status of 1.0 or "1" is refused.
            const auto end = element.MemberEnd();
            if (name != end && name->value.IsString() && date != end && date->value.IsString() &&
                status != end && status->value.IsInt()) {
                // The three pushes happen together, after every check, so one index means the same
                // record in each vector.
                reply.names.emplace_back(name->value.GetString(), name->value.GetStringLength());
                reply.dates.emplace_back(date->value.GetString(), date->value.GetStringLength());
                reply.statuses.push_back(status->value.GetInt());
                continue;
            }
        }
        ++reply.skipped;
        eng::logPrint(eng::LogLevel::Warn, kTag,
                      "award records: element %d skipped: not a record of a text PrizeName, a "
                      "text InsertDate and a whole PrizeStatus",
                      index);
    }
    return reply;
}

// The key's number is one above the code: 0 gives status_1, 1 gives status_2. Any other value,
// negative ones included, gets status_3.
const char* GetAwardRecord::statusKey(int32_t status) {
    switch (status) {
        case 0:
            return "status_1";
        case 1:
            return "status_2";
        default:
            return "status_3";
    }
}

// An empty result makes HttpFun send nothing. The buffer suffices: 50 fixed characters, at most 11
// for the number, 5 for &pwd= and 32 for the digest make 98, plus the closing null.
std::string GetAwardRecord::requestPath(uint32_t userId, const std::string& digest) {
    if (!isDigest(digest)) {
        return {};
    }
    char path[160];
    std::snprintf(path, sizeof path, kPath, static_cast<int>(userId), digest.c_str());
    return path;
}

eng::Scene* GetAwardRecord::createScene() {
    return shell::sceneWith<GetAwardRecord>();
}

GetAwardRecord* GetAwardRecord::create() {
    return eng::createObject<GetAwardRecord>();
}

GetAwardRecord::~GetAwardRecord() = default;

void GetAwardRecord::onEnter() {
    eng::Layer::onEnter();
    // A second entry keeps the rows or message already shown and sends no new request.
    if (built_) {
        return;
    }
    built_ = true;
    recordCount = 0;
    const eng::Vec2 center = VisibleRect::center();
    const eng::Vec2 top = VisibleRect::top();
    const eng::Vec2 left = VisibleRect::left();

    auto* bg = addPicture(this, "common/blackBg.png", center, 0);
    const float w = bg->getContentSize().width;
    const float h = bg->getContentSize().height;
    addPicture(bg, "common/titleBg.png", {w / 2, 11 * h / 12}, 0);
    auto* menu =
        eng::Menu::create({button("common/titleBackNormal.png", "common/titleBackSelected.png",
                                  {w / 15, 11 * h / 12 + 2}, [this] { BackMenu(); })});
    menu->setPosition(0, 0);
    bg->addChild(menu, 1);

    addPicture(this, "getAwardRecord/getAwardRecord.png", {center.x, top.y - 17}, 2);
    auto* panel = eng::Sprite::create("modePage/msgBg.png");
    panel->setPosition(center.x, panel->getContentSize().height / 2);
    addChild(panel, 1, kTagPanel);
    // On the panel, under the rows, its top edge on the panel's.
    auto* line = eng::Sprite::create("rank/line1.png");
    const eng::Size ps = panel->getContentSize();
    line->setPosition(ps.width / 2, ps.height - line->getContentSize().height / 2);
    panel->addChild(line, 1);

    const float headY = left.y + 68;
    addPicture(this, "getAwardRecord/newestGetAward.png", {left.x + 80, headY}, 2);
    addPicture(this, "getAwardRecord/awardName.png", {left.x + 160, headY}, 2);
    addPicture(this, "getAwardRecord/checkStatus.png", {left.x + 240, headY}, 2);
    addPicture(this, "getAwardRecord/getAwardDate.png", {left.x + 320, headY}, 2);

    // The spinner is a child of the box and goes with it; the text is a child of the layer under
    // its own tag, so endLoading removes both.
    auto* box = addPicture(this, "common/buffBg.png", center, 2);
    box->setTag(kTagLoadingBox);
    auto* spinner = buffAnimation::create();
    spinner->setPosition(box->getContentSize().width / 2, box->getContentSize().height / 2);
    box->addChild(spinner);
    auto* loadText = eng::Label::create(shell::stringsText("load"), "", 7, {}, eng::HAlign::Center);
    loadText->setAnchorPoint({0.5f, 0.5f});
    loadText->setPosition(center.x, center.y - box->getContentSize().height / 2 - 10);
    addChild(loadText, 2, kTagLoadingText);

    // Must follow the loading box and text: with an unusable digest HttpFun fails at once, and
    // endLoading removes them before this call returns.
    HttpFun();

    backKey_ = eng::KeyListener::create();
    backKey_->onKeyReleased = [this](eng::KeyCode key, eng::Event*) {
        if (key == eng::KeyCode::Back) {
            onKeyReleased();
        }
    };
    eventDispatcher().addListener(backKey_, this);
}

// The stored flag picks the user's digest when set and the visitor's otherwise. The answer arrives
// later, in onHttpRequestCompleted.
void GetAwardRecord::HttpFun() {
    auto& store = eng::SettingsStore::instance();
    const std::string digest = store.getBool("UserOrVisitorSinin")
                                   ? store.getString("UserPasswordASCII")
                                   : store.getString("VisitorPasswordASCII");
    const std::string path = requestPath(LobbyEngine::getInstance()->getUserId(), digest);
    if (path.empty()) {
        eng::logPrint(eng::LogLevel::Warn, kTag,
                      "award records: the kept sign-in digest is not 32 hexadecimal digits; "
                      "nothing is sent");
        endLoading();
        showMessage("HttpFail");
        return;
    }
    eng::HttpRequest request;
    request.url = WebAddress::url(path);
    request.tag = "awardRecords";
    // The request keeps the screen alive until its answer has been handled.
    request.onResponse = [self = eng::RefPtr<GetAwardRecord>(this)](const eng::HttpResponse& r) {
        self->onHttpRequestCompleted(r);
    };
    eng::HttpClient::getInstance().send(std::move(request));
}

void GetAwardRecord::endLoading() {
    removeChildByTag(kTagLoadingBox);
    removeChildByTag(kTagLoadingText);
}

void GetAwardRecord::showMessage(const std::string& key) {
    const eng::Vec2 center = VisibleRect::center();
    auto* label = eng::Label::create(shell::stringsText(key), "", 10, {}, eng::HAlign::Center);
    label->setAnchorPoint({0.5f, 0.5f});
    label->setPosition(center.x, center.y - 23);
    addChild(label, 1, kTagMessage);
}

// The callback's reference keeps this object alive but not on screen, as Back may have replaced
// the scene meanwhile. The answer is then dropped before it is parsed.
void GetAwardRecord::onHttpRequestCompleted(const eng::HttpResponse& response) {
    if (!isRunning()) {
        return;  // the player has left
    }
    Reply reply = readReply(response);
    endLoading();
    switch (reply.outcome) {
        case Reply::Outcome::NoRecords:
            showMessage("getawardRecord");
            break;
        case Reply::Outcome::Failed:
            showMessage("HttpFail");
            break;
        case Reply::Outcome::List:
            // recordCount is taken from prizeNames because reply.names has been moved from, and is
            // set before creatTableview, whose reloadData asks for it.
            prizeNames = std::move(reply.names);
            prizeStatuses = std::move(reply.statuses);
            insertDates = std::move(reply.dates);
            recordCount = static_cast<int32_t>(prizeNames.size());
            creatTableview();
            break;
    }
}

// A list without valid records still gets a table, empty and with no message. The window is 150
// high and a row 19, so just under eight rows show.
void GetAwardRecord::creatTableview() {
    table_ = eng::TableView::create(this, {340, 150});
    table_->setDirection(eng::TableView::Direction::Vertical);
    table_->setVerticalFillOrder(eng::TableView::VerticalFillOrder::TopDown);
    table_->setDelegate(this);
    table_->setPosition(30, 30);
    // The panel is found by its tag from onEnter; depth 2 puts the rows above its top line at 1.
    getChildByTag(kTagPanel)->addChild(table_, 2);
    table_->reloadData();
}

void GetAwardRecord::onKeyReleased() {
    BackMenu();
}

// Builds a new shop, since the earlier one was replaced on the way here.
void GetAwardRecord::BackMenu() {
    eng::Director::getInstance()->replaceScene(GetAward::createScene());
}

eng::Size GetAwardRecord::tableCellSizeForIndex(eng::TableView*, long) {
    return {334, 19};
}

long GetAwardRecord::numberOfCellsInTableView(eng::TableView*) {
    return recordCount;
}

// Makes a new cell on each call and reuses none. idx must be below recordCount, the length of all
// three vectors, which are indexed unchecked.
eng::TableViewCell* GetAwardRecord::tableCellAtIndex(eng::TableView*, long idx) {
    const size_t i = static_cast<size_t>(idx);
    auto* cell = eng::TableViewCell::create();
    char picture[32];
    std::snprintf(picture, sizeof picture, "rank/line%d.png", lineCounter);
    // Goes 1, 2, 1, 2 with each cell built, so the picture follows the order of building, not idx.
    lineCounter = lineCounter >= 2 ? 1 : lineCounter + 1;
    addPicture(cell, picture, {0, 0}, 1, {0, 0});

    struct Column {
        std::string text;
        const char* font;
        float x;
        eng::Vec2 anchor;
    };
    // Rows are numbered from 1, so idx 0 shows 1. The first three columns are centred on their x;
    // the date starts at 263 and runs right.
    const Column columns[] = {
        {std::to_string(idx + 1), "", 45, {0.5f, 0.5f}},
        {prizeNames[i], "Arial", 125, {0.5f, 0.5f}},
        {rewards::rewardText(statusKey(prizeStatuses[i])), "Arial", 205, {0.5f, 0.5f}},
        {insertDates[i], "Arial", 263, {0, 0.5f}},
    };
    for (const Column& c : columns) {
        auto* label = eng::Label::create(c.text, c.font, 8);
        label->setColor({255, 255, 0});
        label->setAnchorPoint(c.anchor);
        label->setPosition(c.x, 10);
        cell->addChild(label, 2);
    }
    return cell;
}

#include "Services/rankingList.h"

#include <rapidjson/document.h>

#include <cstdio>

#include "BottomFunction.h"
#include "LobbyLayout.h"
#include "ShellText.h"
#include "VisibleRect.h"
#include "WebAddress.h"
#include "buffAnimation.h"
#include "engine/JsonInput.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"

std::chrono::milliseconds rankingList::requestTimeout{std::chrono::seconds(10)};

namespace {

constexpr eng::Size kRowSize{334, 19};
// The row backgrounds alternate in the order rows are built, over every
// ranking of the process.
int rowPicture = 1;

}  // namespace

rankingList* rankingList::create() {
    return eng::createObject<rankingList>();
}

bool rankingList::init() {
    if (!eng::Layer::init()) {
        return false;
    }
    const eng::Vec2 c = VisibleRect::center();
    const eng::Vec2 top = VisibleRect::top();
    const eng::Vec2 left = VisibleRect::left();
    const eng::Vec2 lt = VisibleRect::leftTop();
    lobby::addPicture(this, "common/blackBg.png", c, 0);
    lobby::addPicture(this, "common/titleBg.png", {top.x, top.y - 19}, 1);
    lobby::addPicture(this, "rank/gameRank.png", {c.x, top.y - 17}, 2);
    auto* menu = eng::Menu::create(
        {lobby::button("common/titleBackNormal.png", "common/titleBackSelected.png",
                       {lt.x + 27, lt.y - 17}, [this] { backItemFun(); })});
    menu->setPosition(0, 0);
    addChild(menu, 2);

    auto* panel = eng::Sprite::create("modePage/msgBg.png");
    const eng::Size ps = panel->getContentSize();
    panel->setPosition(c.x, ps.height / 2);
    addChild(panel, 1, kTagPanel);
    auto* strip = eng::Sprite::create("rank/line1.png");
    // In the panel's own space: x = centre.x, the top edges meeting.
    strip->setPosition(c.x, ps.height / 2 + ps.height / 2 - strip->getContentSize().height / 2);
    panel->addChild(strip);

    lobby::addPicture(this, "rank/sort.png", {left.x + 100, left.y + 68}, 2);
    lobby::addPicture(this, "rank/nickname.png", {left.x + 200, left.y + 68}, 2);
    lobby::addPicture(this, "rank/coin.png", {left.x + 300, left.y + 68}, 2);

    auto* loading = eng::Sprite::create("common/buffBg.png");
    loading->setPosition(c);
    addChild(loading, 2, kTagLoading);
    auto* spinner = buffAnimation::create();
    spinner->setPosition(loading->getContentSize().width / 2, loading->getContentSize().height / 2);
    loading->addChild(spinner, 2);
    auto* text = eng::Label::create(shell::stringsText("load"), "", 7, {}, eng::HAlign::Center);
    text->setPosition(c.x, c.y - loading->getContentSize().height / 2 - 10);
    addChild(text, 2, kTagLoadingText);

    HttpFun();
    shell::swallowTouches(this);
    return true;
}

void rankingList::HttpFun() {
    eng::HttpRequest request;
    request.url = WebAddress::url(kPath);
    request.tag = "rankingList";
    request.timeout = requestTimeout;
    // The request keeps the ranking until its answer has been handled.
    request.onResponse = [self = eng::RefPtr<rankingList>(this)](const eng::HttpResponse& r) {
        self->onHttpRequestCompleted(r);
    };
    eng::HttpClient::getInstance().send(std::move(request));
}

rankingList::Rows rankingList::parseReply(const std::string& body) {
    Rows rows;
    if (body.size() > kMaxReplyBytes) {
        eng::logPrint(eng::LogLevel::Error, "Kovi.C",
                      "rankingList: a reply of %zu bytes is refused (at most %zu)", body.size(),
                      kMaxReplyBytes);
        return rows;
    }
    const std::string wrapped = "{ \"test\":" + body + "}";
    rapidjson::Document doc;
    std::string why;
    if (!eng::parseJson(doc, wrapped, &why) || !doc.IsObject() || !doc.HasMember("test")) {
        eng::logPrint(eng::LogLevel::Error, "Kovi.C", "rankingList: the reply does not parse (%s)",
                      why.c_str());
        return rows;
    }
    rows.parsed = true;
    const rapidjson::Value& list = doc["test"];
    if (!list.IsArray()) {
        eng::logPrint(eng::LogLevel::Error, "Kovi.C", "rankingList: the reply is not a list");
        return rows;
    }
    rows.isArray = true;
    for (rapidjson::SizeType i = 0; i < list.Size() && rows.names.size() < kMaxRows; ++i) {
        const rapidjson::Value& e = list[i];
        if (!e.IsObject() || !e.HasMember("NickName") || !e.HasMember("Score")) {
            continue;
        }
        const rapidjson::Value& nick = e["NickName"];
        const rapidjson::Value& score = e["Score"];
        if (!nick.IsString() || !score.IsInt64()) {
            eng::logPrint(eng::LogLevel::Error, "Kovi.C",
                          "rankingList: element %u skipped: NickName must be a text and Score a "
                          "whole number of gold",
                          i);
            continue;
        }
        rows.names.emplace_back(nick.GetString(), nick.GetStringLength());
        rows.golds.push_back(score.GetInt64());
    }
    return rows;
}

void rankingList::onHttpRequestCompleted(const eng::HttpResponse& response) {
    answered_ = true;
    // The status is not looked at: a failed transfer has no body and fails to parse.
    Rows rows = parseReply(response.body);
    if (!rows.parsed) {
        failed_ = true;
        removeChildByTag(kTagLoading);
        removeChildByTag(kTagLoadingText);
        const eng::Vec2 c = VisibleRect::center();
        auto* label =
            eng::Label::create(shell::stringsText("HttpFail"), "", 10, {}, eng::HAlign::Center);
        label->setPosition(c.x, c.y - 23);
        addChild(label, 1);
        return;
    }
    if (rows.isArray) {
        showRows(std::move(rows));
    }
}

void rankingList::showRows(Rows rows) {
    names_ = std::move(rows.names);
    golds_ = std::move(rows.golds);
    creatTableview();
}

void rankingList::creatTableview() {
    removeChildByTag(kTagLoading);
    removeChildByTag(kTagLoadingText);
    table_ = eng::TableView::create(this, {334, 150});
    table_->setDelegate(this);
    table_->setDirection(eng::TableView::Direction::Vertical);
    table_->setVerticalFillOrder(eng::TableView::VerticalFillOrder::TopDown);
    table_->setPosition(30, 30);
    getChildByTag(kTagPanel)->addChild(table_, 2);
    table_->reloadData();
}

void rankingList::backItemFun() {
    removeFromParent();
}

eng::Size rankingList::tableCellSizeForIndex(eng::TableView*, long) {
    return kRowSize;
}

long rankingList::numberOfCellsInTableView(eng::TableView*) {
    return static_cast<long>(std::min(names_.size(), kMaxRows));
}

eng::TableViewCell* rankingList::tableCellAtIndex(eng::TableView* table, long index) {
    eng::TableViewCell* cell = table->dequeueCell();
    if (cell) {
        cell->removeAllChildren();
    } else {
        cell = eng::TableViewCell::create();
    }
    const auto i = static_cast<size_t>(index);
    auto* bg = eng::Sprite::create(rowPicture == 1 ? "rank/line1.png" : "rank/line2.png");
    rowPicture = rowPicture == 1 ? 2 : 1;
    bg->setAnchorPoint({0, 0});
    cell->addChild(bg, 1);

    auto* nick = eng::Label::create(names_[i], "Arial", 8, {}, eng::HAlign::Center);
    nick->setPosition(165, 10);
    cell->addChild(nick, 2);
    auto* gold = eng::Label::create(BottomFunction::getPutMoneyStringByInt(golds_[i]), "Arial", 8);
    gold->setAnchorPoint({1, 0.5f});
    gold->setPosition(290, 10);
    gold->setColor({255, 255, 0});
    cell->addChild(gold, 2);

    if (index < 3) {
        char medal[48];
        std::snprintf(medal, sizeof medal, "rank/rank%ld.png", index + 1);
        auto* m = eng::Sprite::create(medal);
        m->setPosition(60, 10);
        cell->addChild(m, 2);
    } else {
        char place[24];
        std::snprintf(place, sizeof place, "%ld", index + 1);
        auto* p = eng::Label::create(place, "Arial", 10, {}, eng::HAlign::Center);
        p->setPosition(60, 10);
        cell->addChild(p, 2);
    }
    return cell;
}

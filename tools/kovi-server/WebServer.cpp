#include "WebServer.h"

#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include <httplib.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/Log.h"

namespace kovi::server {

namespace {

constexpr const char* kTag = "web";
constexpr const char* kPath = "/WS/PhoneRank.ashx";
// Within the client's request timeout.
constexpr std::chrono::seconds kDurableWait{3};

// Decimal digits only, 1 to 9 of them (no sign, no blanks): what the client
// prints with "%d" for an id or a page.
bool parseCount(const std::string* text, uint32_t& out) {
    if (text == nullptr || text->empty() || text->size() > 9 ||
        text->find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    out = static_cast<uint32_t>(std::stoul(*text));
    return true;
}

// Compares two digests without stopping at the first difference.
bool sameDigest(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    unsigned diff = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        diff |= static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]);
    }
    return diff == 0;
}

WebAnswer badRequest(const char* why) {
    return {400, std::string(why) + "\n"};
}

WebAnswer ranking(const AccountStore& accounts, uint32_t page, uint32_t size) {
    size = std::min<uint32_t>(size, WebModule::kMaxPageSize);
    const auto lines = accounts.richest(size_t{page - 1} * size, size);
    rapidjson::StringBuffer sb;
    rapidjson::Writer<rapidjson::StringBuffer> w(sb);
    w.StartArray();
    for (const auto& line : lines) {
        w.StartObject();
        w.Key("NickName");
        w.String(line.nickName.c_str(), static_cast<rapidjson::SizeType>(line.nickName.size()));
        w.Key("Score");
        w.Int64(line.gold);
        w.EndObject();
    }
    w.EndArray();
    eng::logPrint(eng::LogLevel::Info, kTag, "gold ranking page %u (%u a page): %zu lines", page,
                  size, lines.size());
    return {200, sb.GetString()};
}

WebAnswer awardRecords(const AccountStore& accounts, uint32_t userId, const std::string& pwd) {
    rapidjson::StringBuffer sb;
    rapidjson::Writer<rapidjson::StringBuffer> w(sb);
    w.StartArray();
    const auto account = accounts.findByUserId(userId);
    const bool signedIn = account && sameDigest(account->password, pwd);
    size_t count = 0;
    if (signedIn) {
        for (const auto& r : accounts.prizeRecords(userId)) {
            w.StartObject();
            w.Key("PrizeName");
            w.String(r.prizeName.c_str(), static_cast<rapidjson::SizeType>(r.prizeName.size()));
            w.Key("InsertDate");
            w.String(r.insertDate.c_str(), static_cast<rapidjson::SizeType>(r.insertDate.size()));
            w.Key("PrizeStatus");
            w.Int(r.status);
            w.EndObject();
            ++count;
        }
    }
    w.EndArray();
    eng::logPrint(eng::LogLevel::Info, kTag, "award records of user %u: %s", userId,
                  signedIn ? (std::to_string(count) + " records").c_str()
                           : "refused, unknown user or wrong digest");
    return {200, sb.GetString()};
}

}  // namespace

WebAnswer answerPhoneRank(const AccountStore& accounts,
                          const std::function<const std::string*(const char*)>& param) {
    const std::string* action = param("action");
    if (action == nullptr) {
        return badRequest("no action");
    }
    if (*action == "getscorerank") {
        uint32_t page = 0, size = 0;
        if (!parseCount(param("pageindex"), page) || page == 0 ||
            !parseCount(param("pagesize"), size) || size == 0) {
            return badRequest("pageindex and pagesize must be numbers from 1");
        }
        return ranking(accounts, page, size);
    }
    if (*action == "getrecordexchang") {
        uint32_t userId = 0;
        const std::string* pwd = param("pwd");
        if (!parseCount(param("userid"), userId) || pwd == nullptr) {
            return badRequest("userid must be a number and pwd must be given");
        }
        return awardRecords(accounts, userId, *pwd);
    }
    return badRequest("unknown action");
}

WebModule::WebModule() = default;

WebModule::~WebModule() {
    stop();
}

bool WebModule::parseOption(const std::string& option, const std::string& value,
                            std::string& error) {
    if (option != "--web") {
        return false;
    }
    if (!parseHostPort(value, host_, port_)) {
        error = "--web \"" + value + "\" is not ADDR:PORT";
    }
    return true;
}

void WebModule::printHelp(FILE* out) const {
    std::fprintf(out,
                 "Web service (gold ranking, award records on /WS/PhoneRank.ashx):\n"
                 "  --web ADDR:PORT        its address (default 127.0.0.1:8380; port 0: any)\n");
}

bool WebModule::start(ServerContext& ctx, std::string& error) {
    const int port = start(ctx.accounts, host_, port_, error);
    if (port < 0) {
        return false;
    }
    announceListening("web", host_, port);
    return true;
}

int WebModule::start(AccountStore& accounts, const std::string& host, uint16_t port,
                     std::string& error) {
    stop();
    http_ = std::make_unique<httplib::Server>();
    auto& http = *http_;
    // No SO_REUSEPORT (the library's default): a second server on the same
    // port must fail, not share its requests.
    int listenFd = -1;
    http.set_socket_options([&listenFd](int fd) {
        const int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        listenFd = fd;
    });
    http.set_keep_alive_timeout(1);
    http.set_read_timeout(5);
    http.set_payload_max_length(4096);
    http.Get(kPath, [&accounts](const httplib::Request& req, httplib::Response& res) {
        accounts.takeSeen();
        WebAnswer a = answerPhoneRank(accounts, [&req](const char* key) -> const std::string* {
            const auto it = req.params.find(key);
            return it == req.params.end() ? nullptr : &it->second;
        });
        // Gold or prizes not yet on disk could still be lost: not shown until kept.
        if (!accounts.waitSeenDurable(kDurableWait)) {
            eng::logPrint(eng::LogLevel::Warn, kTag,
                          "answer withheld: its accounts are not on disk");
            a = {503, "the accounts are being written; try again\n"};
        }
        res.status = a.status;
        res.set_content(a.body, a.status == 200 ? "application/json; charset=utf-8"
                                                : "text/plain; charset=utf-8");
    });
    const int bound =
        port == 0 ? http.bind_to_any_port(host) : (http.bind_to_port(host, port) ? port : -1);
    if (bound <= 0) {
        error = "cannot listen on " + host + ":" + std::to_string(port);
        http_.reset();
        return -1;
    }
    // The library listens with a short queue; a burst of clients gets the
    // system's longest instead of SYN retries.
    if (listenFd >= 0) {
        ::listen(listenFd, SOMAXCONN);
    }
    thread_ = std::thread([&http] { http.listen_after_bind(); });
    // stop() only reaches a server that runs.
    while (!http.is_running()) {
        std::this_thread::yield();
    }
    return bound;
}

void WebModule::stop() {
    if (http_) {
        http_->stop();
    }
    if (thread_.joinable()) {
        thread_.join();
    }
    http_.reset();
}

}  // namespace kovi::server

/*
 * Answers two GET queries over HTTP, a page of the gold ranking and a user's award records, as
 * JSON built from the shared account store. WebModule::start binds the socket, registers the route
 * and runs the library's loop on thread_. DeadlineServer wraps each accepted socket in a
 * DeadlineStream, from which the library parses requests. The route handler passes the query to
 * answerPhoneRank, which checks it and calls ranking or awardRecords, then withholds the result
 * until the data behind it is on disk. The handler keeps a reference to the store, which must
 * therefore live until stop() has returned.
 */
#include "WebServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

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
    // Nine digits give at most 999,999,999, which fits 32 bits, so stoul cannot throw here and the
    // cast loses nothing.
    out = static_cast<uint32_t>(std::stoul(*text));
    return true;
}

// Compares two digests without stopping at the first difference.
bool sameDigest(const std::string& a, const std::string& b) {
    // This also keeps b[i] below in range, since the loop runs over the length of a.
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

// Needs page to be at least 1: with 0, page - 1 would wrap to the largest 32-bit value.
// answerPhoneRank refuses 0 before calling.
WebAnswer ranking(const AccountStore& accounts, uint32_t page, uint32_t size) {
    // The cap comes before the offset is computed, so that pages stay adjacent: page 3 with size
    // 500 becomes size 100 from offset 200. The product is taken in size_t because a nine-digit
    // page times 100 does not fit 32 bits.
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
    // The account is tested first, so an unknown id never reaches the comparison, which
    // dereferences it.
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
    // An unknown user or a wrong digest ends up here with an empty array and status 200, the same
    // answer as for a user without records. Only the log line tells the cases apart.
    w.EndArray();
    eng::logPrint(eng::LogLevel::Info, kTag, "award records of user %u: %s", userId,
                  signedIn ? (std::to_string(count) + " records").c_str()
                           : "refused, unknown user or wrong digest");
    return {200, sb.GetString()};
}

using SteadyClock = std::chrono::steady_clock;

// One accepted socket as the library reads and writes it, where every read
// of a request also stops at the request's deadline.
class DeadlineStream final : public httplib::Stream {
public:
    DeadlineStream(int fd, std::chrono::milliseconds readTimeout,
                   std::chrono::milliseconds writeTimeout)
        : fd_(fd), readTimeout_(readTimeout), writeTimeout_(writeTimeout) {}

    // Must run before the first read of each request: deadline_ starts at the clock's epoch, so an
    // earlier wait would fail at once. Bytes left in buffer_ are kept, as they may already belong
    // to the next request.
    void beginRequest(SteadyClock::time_point deadline) {
        deadline_ = deadline;
        expired_ = false;
    }
    bool expired() const { return expired_; }
    // Waits up to `most` (and the deadline) for a byte of the next request.
    bool waitForRequest(std::chrono::milliseconds most) { return have_ < size_ || waitRead(most); }

    bool is_readable() const override { return have_ < size_ || waitRead(readTimeout_); }
    bool is_writable() const override { return wait(POLLOUT, writeTimeout_); }
    ssize_t read(char* ptr, size_t size) override {
        // The socket is touched only when the buffer is used up. If 300 bytes arrive and the
        // caller asks for 1, it gets 1 and the other 299 are served by later calls without a
        // system call. A call may return fewer bytes than asked for.
        if (have_ == size_) {
            if (!waitRead(readTimeout_)) {
                return -1;
            }
            const ssize_t n = ::recv(fd_, buffer_, sizeof buffer_, 0);
            // Zero (the peer has finished sending) and -1 go to the caller as they are; have_ and
            // size_ stay equal, so the buffer still counts as empty.
            if (n <= 0) {
                return n;
            }
            have_ = 0;
            size_ = static_cast<size_t>(n);
        }
        const size_t n = std::min(size, size_ - have_);
        std::memcpy(ptr, buffer_ + have_, n);
        have_ += n;
        return static_cast<ssize_t>(n);
    }
    // Bounded by the write timeout alone, not by the request's deadline. May send less than size
    // and returns the count. MSG_NOSIGNAL turns a write to a closed peer into an error instead of
    // a SIGPIPE, which matters when the module runs without main's signal setup.
    ssize_t write(const char* ptr, size_t size) override {
        if (!is_writable()) {
            return -1;
        }
        return ::send(fd_, ptr, size, MSG_NOSIGNAL);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        address(::getpeername, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        address(::getsockname, ip, port);
    }
    int socket() const override { return fd_; }

private:
    bool waitRead(std::chrono::milliseconds most) const {
        // Rounded up so that a remainder such as 0.4 ms still waits 1 ms. Rounded down it would be
        // 0, and the read would fail just before the deadline without being marked as expired.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline_ - SteadyClock::now());
        if (left <= std::chrono::milliseconds::zero() || !wait(POLLIN, std::min(most, left))) {
            // A failed wait may also mean that the shorter `most` ran out, so the clock decides.
            // With a 5000 ms read timeout and 1200 ms left, the wait ends after 1200 ms and counts
            // as expired. Once set, the mark stays until beginRequest.
            expired_ = expired_ || SteadyClock::now() >= deadline_;
            return false;
        }
        return true;
    }
    bool wait(short events, std::chrono::milliseconds most) const {
        pollfd p{fd_, events, 0};
        int n;
        do {
            n = ::poll(&p, 1, static_cast<int>(most.count()));
        } while (n < 0 && errno == EINTR);
        // A hangup or socket error also makes poll return 1, so it counts as ready and the recv or
        // send that follows reports it.
        return n > 0;
    }
    // `get` is getpeername or getsockname, which share a signature. On failure, or for a family
    // other than IPv4 and IPv6, the result is an empty ip and port 0.
    void address(int (*get)(int, sockaddr*, socklen_t*), std::string& ip, int& port) const {
        sockaddr_storage a{};
        socklen_t len = sizeof a;
        char text[INET6_ADDRSTRLEN] = {};
        port = 0;
        if (get(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
            ip.clear();
        } else if (a.ss_family == AF_INET) {
            const auto& v4 = reinterpret_cast<const sockaddr_in&>(a);
            ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
            port = ntohs(v4.sin_port);
        } else if (a.ss_family == AF_INET6) {
            const auto& v6 = reinterpret_cast<const sockaddr_in6&>(a);
            ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
            port = ntohs(v6.sin6_port);
        }
        ip = text;
    }

    int fd_;
    std::chrono::milliseconds readTimeout_;
    std::chrono::milliseconds writeTimeout_;
    SteadyClock::time_point deadline_{};
    // Mutable because the library's is_readable() is const, yet a wait made through it must be
    // able to record the expiry.
    mutable bool expired_ = false;
    char buffer_[4096];
    size_t have_ = 0;  // bytes of buffer_ already read
    size_t size_ = 0;
};

// The library's server, with its own handling of an accepted socket: the
// same keep-alive loop, on a stream with a deadline per request.
class DeadlineServer final : public httplib::Server {
public:
    explicit DeadlineServer(std::chrono::milliseconds deadline) : deadline_(deadline) {}

private:
    // Owns sock from here on: every way out of the loop leads to the shutdown and close below. The
    // loop also ends once svr_sock_ is invalid, so a stopping server takes no further request from
    // a kept connection.
    bool process_and_close_socket(int sock) override {
        using std::chrono::milliseconds;
        using std::chrono::seconds;
        DeadlineStream stream(
            sock,
            std::chrono::duration_cast<milliseconds>(seconds(read_timeout_sec_)) +
                std::chrono::duration_cast<milliseconds>(
                    std::chrono::microseconds(read_timeout_usec_)),
            std::chrono::duration_cast<milliseconds>(seconds(write_timeout_sec_)) +
                std::chrono::duration_cast<milliseconds>(
                    std::chrono::microseconds(write_timeout_usec_)));
        bool ok = false;
        for (size_t left = keep_alive_max_count_; left > 0 && svr_sock_ != INVALID_SOCKET; --left) {
            // The deadline starts before the wait for the next request, so idle time counts
            // against it: after 800 ms of silence, a 5000 ms deadline leaves 4200 ms for the
            // request itself.
            stream.beginRequest(SteadyClock::now() + deadline_);
            // Between two requests of one connection the next must start soon.
            if (left < keep_alive_max_count_ &&
                !stream.waitForRequest(seconds(keep_alive_timeout_sec_))) {
                // A peer that simply sends nothing more is a normal end: ok keeps the result of
                // the previous request and nothing is logged.
                break;
            }
            bool closed = false;
            // The second argument marks the last request allowed on this connection, so that the
            // library can tell the client it will be closed.
            ok = process_request(stream, left == 1, closed, nullptr);
            // Checked whatever process_request returned, since the library may have handled the
            // cut-off request as an ordinary bad one. The connection is closed because the rest of
            // that request could still arrive and be taken for a new one.
            if (stream.expired()) {
                std::string ip;
                int port = 0;
                stream.get_remote_ip_and_port(ip, port);
                eng::logPrint(eng::LogLevel::Warn, kTag,
                              "request from %s:%d not whole within %lld ms: closed", ip.c_str(),
                              port, static_cast<long long>(deadline_.count()));
                ok = false;
            }
            if (!ok || closed) {
                break;
            }
        }
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return ok;
    }

    std::chrono::milliseconds deadline_;
};

}  // namespace

WebAnswer answerPhoneRank(const AccountStore& accounts,
                          const std::function<const std::string*(const char*)>& param) {
    const std::string* action = param("action");
    if (action == nullptr) {
        return badRequest("no action");
    }
    if (*action == "getscorerank") {
        uint32_t page = 0, size = 0;
        // Zero is refused here because ranking subtracts 1 from the page. A page size above the
        // maximum is no error; ranking cuts it down.
        if (!parseCount(param("pageindex"), page) || page == 0 ||
            !parseCount(param("pagesize"), size) || size == 0) {
            return badRequest("pageindex and pagesize must be numbers from 1");
        }
        return ranking(accounts, page, size);
    }
    if (*action == "getrecordexchang") {
        uint32_t userId = 0;
        const std::string* pwd = param("pwd");
        // pwd only has to be present; an empty or wrong one is left to the digest comparison in
        // awardRecords.
        if (!parseCount(param("userid"), userId) || pwd == nullptr) {
            return badRequest("userid must be a number and pwd must be given");
        }
        return awardRecords(accounts, userId, *pwd);
    }
    return badRequest("unknown action");
}

// Defined here and not in the header, where httplib::Server is only declared: the unique_ptr
// member needs the complete type to destroy it.
WebModule::WebModule() = default;

WebModule::~WebModule() {
    stop();
}

// True means the option is known, even when its value is bad; the caller has to look at `error` as
// well.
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
    // Announces the port actually bound, which differs from port_ when that is 0.
    announceListening("web", host_, port);
    return true;
}

int WebModule::start(AccountStore& accounts, const std::string& host, uint16_t port,
                     std::string& error) {
    // Ends an earlier run first: assigning to thread_ while it is still joinable would terminate
    // the process.
    stop();
    http_ = std::make_unique<DeadlineServer>(requestDeadline_);
    auto& http = *http_;
    // No SO_REUSEPORT (the library's default): a second server on the same
    // port must fail, not share its requests.
    int listenFd = -1;
    // Called by the library while it binds, before this function returns, so capturing the local
    // by reference holds. It also hands out the descriptor needed for the second listen() below.
    http.set_socket_options([&listenFd](int fd) {
        const int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        listenFd = fd;
    });
    http.set_keep_alive_timeout(1);
    http.set_read_timeout(5);
    http.set_payload_max_length(4096);
    http.Get(kPath, [&accounts](const httplib::Request& req, httplib::Response& res) {
        // Clears what this worker thread noted during an earlier request, so that the wait below
        // concerns only what this answer reads.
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
    // Both ways of binding are brought to one form, the port or a value that is not positive.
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
    // The thread uses the server through a reference, so http_ must not be reset before the join
    // in stop().
    thread_ = std::thread([&http] { http.listen_after_bind(); });
    // stop() only reaches a server that runs.
    while (!http.is_running()) {
        std::this_thread::yield();
    }
    return bound;
}

// The order matters: the library's stop() makes listen_after_bind() return, the join waits for
// that, and only then is the server destroyed. Calling it again, or without a start, does nothing,
// which start() and the destructor rely on.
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

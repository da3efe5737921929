/*
 * Runs TCP services on one epoll loop: it accepts, validates and times out connections, hands
 * their packets to the listener's service and writes the answers. Handlers only append to a
 * connection's output; turn() flushes it at its end, so one write can carry many packets. Each
 * service call runs inside a section, and output that depends on journal changes not yet on disk
 * is gated until they are. drop() only marks a connection dead; reap() frees it as the last step
 * of the turn, so pointers stay good until then. A second thread closes the descriptors.
 */
#include "ServerCore.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "KoviCipher.h"
#include "engine/Log.h"

namespace kovi::server {

namespace {

constexpr const char* kTag = "kovi-server";

// The validation packet's body as the client's own builder writes it.
bool isValidationBody(std::span<const uint8_t> body) {
    // Built once, on the first call: the packet is decrypted again and its header cut off, since
    // the bodies compared with it are plain and have no header.
    static const std::vector<uint8_t> expected = [] {
        char packet[kKoviValidateSize] = {};
        const KoviCipher* cipher = KoviCipher::getInstance();
        cipher->tcpValidate(packet);
        cipher->decryptBuffer(packet, 0, static_cast<int>(kKoviValidateSize));
        return std::vector<uint8_t>(packet + kKoviHeaderSize, packet + kKoviValidateSize);
    }();
    return std::equal(body.begin(), body.end(), expected.begin(), expected.end());
}

}  // namespace

Connection::Connection(Server& server, int fd, uint64_t id, const sockaddr_in& peer,
                       size_t listener)
    : server_(server), fd_(fd), id_(id), peer_(peer), listener_(listener) {}

std::string Connection::peer() const {
    char ip[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &peer_.sin_addr, ip, sizeof ip);
    return std::string(ip) + ":" + std::to_string(ntohs(peer_.sin_port));
}

// Only queues: the bytes leave in flush(), at the earliest when the turn ends. Packets for a dead
// or closing connection are discarded, and so is one that koviPackPacket() returns empty.
void Connection::send(uint16_t mainCmd, uint16_t subCmd, std::span<const uint8_t> body) {
    if (dead_ || closing_) {
        return;
    }
    const auto packet = koviPackPacket(mainCmd, subCmd, body.data(), body.size());
    if (packet.empty()) {
        eng::logPrint(eng::LogLevel::Error, kTag, "conn %llu: packet %u/%u of %zu bytes too long",
                      static_cast<unsigned long long>(id_), mainCmd, subCmd, body.size());
        return;
    }
    // Must come before the append: queued() notes the present size of out_ as the place where this
    // section's output begins, and a gate is set at that offset.
    server_.queued(*this);
    out_.insert(out_.end(), packet.begin(), packet.end());
}

void Connection::closeAfterSend() {
    if (dead_) {
        return;
    }
    // Marks the connection dirty even when nothing is queued, so that flush() runs and can drop it
    // once the output is empty and no gate is left.
    server_.queued(*this);
    closing_ = true;
}

// Takes effect at once and discards unsent output, unlike closeAfterSend(). The object itself
// lives on until reap().
void Connection::close(const char* why) {
    server_.drop(*this, why);
}

namespace {

// epoll keys: connections by id (from 1); these two above every id.
constexpr uint64_t kWakeKey = ~uint64_t{0};
// A listener's key is this bit plus its index in listeners_, so entries there must keep their
// places.
constexpr uint64_t kListenerKey = uint64_t{1} << 63;

}  // namespace

Server::Server() {
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    epollFd_ = ::epoll_create1(EPOLL_CLOEXEC);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = kWakeKey;
    ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, wakeFd_, &ev);
    // Closes the sockets the loop hands over in reap(), so a close() that takes long does not hold
    // up the other connections.
    closer_ = std::thread([this] {
        ::pthread_setname_np(::pthread_self(), "kovi-closer");
        closerLoop();
    });
}

// The loop must end first, because it fills toClose_ without a lock. The closer then gets the last
// descriptors and is joined. Services get no onClose() for connections still open here.
Server::~Server() {
    stop();
    if (thread_.joinable()) {
        thread_.join();
    }
    {
        std::lock_guard lock(closeMutex_);
        closerStop_ = true;
        closeQueue_.insert(closeQueue_.end(), toClose_.begin(), toClose_.end());
    }
    closeCv_.notify_one();
    closer_.join();
    for (auto& [id, c] : connections_) {
        // A dead connection's descriptor already went through toClose_; closing the number again
        // could hit a descriptor opened since.
        if (!c->dead_) {
            ::close(c->fd_);
        }
    }
    for (auto& l : listeners_) {
        ::close(l.fd);
    }
    if (wakeFd_ >= 0) {
        ::close(wakeFd_);
    }
    if (epollFd_ >= 0) {
        ::close(epollFd_);
    }
}

// Returns the port really bound, or -1 with `error` filled in if the caller gave one. For port 0,
// getsockname() writes the system's choice into addr.
int Server::listen(const std::string& host, uint16_t port, Service* service, std::string* error) {
    auto fail = [&](const char* what) {
        if (error) {
            *error = std::string(what) + " " + host + ":" + std::to_string(port) + ": " +
                     std::strerror(errno);
        }
        return -1;
    };
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    if (::inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1) {
        // inet_pton() leaves errno alone for malformed text, and fail() prints errno.
        errno = EINVAL;
        return fail("not an IPv4 address:");
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return fail("socket");
    }
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Accepted sockets inherit it: no call per connection.
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    socklen_t len = sizeof addr;
    // The longest queue the system allows: a burst of sign-ins waits in it
    // instead of being dropped and retried a second later.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd, SOMAXCONN) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        // close() may overwrite errno before fail() reads it.
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return fail("cannot listen on");
    }
    epoll_event ev{};
    ev.events = EPOLLIN;
    // The index this listener gets in listeners_ just below; the push must follow with no other in
    // between.
    ev.data.u64 = kListenerKey | listeners_.size();
    ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &ev);
    listeners_.push_back({fd, service, service->name()});
    // Runs parallel to listeners_: the same index finds a listener's connections.
    members_.emplace_back();
    return ntohs(addr.sin_port);
}

void Server::start() {
    // Set before the thread exists, so a stop() right after start() is not undone by the new
    // thread.
    running_ = true;
    started_ = true;
    thread_ = std::thread([this] {
        ::pthread_setname_np(::pthread_self(), "kovi-loop");
        loop();
    });
}

void Server::stop() {
    running_ = false;
    wake();
    // A loop of start() has ended when stop() returns on another thread, so
    // what the loop reads (a test's clock, its services) may go right after.
    // run()'s loop (kovi-server's, stopped from a signal) is never joined here.
    if (started_) {
        // Two threads may call stop() at once: the second waits here and then finds the thread no
        // longer joinable. The loop's own thread skips the join, which would wait for itself.
        std::lock_guard lock(joinMutex_);
        if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) {
            thread_.join();
        }
    }
}

// Makes epoll_wait() return early. A failed write can be ignored when the counter is full, since
// the eventfd is readable then anyway.
void Server::wake() {
    if (wakeFd_ >= 0) {
        const uint64_t one = 1;
        (void)!::write(wakeFd_, &one, sizeof one);
    }
}

// The connections of every listener that has this service, without those not yet validated or
// already dropped. The pointers hold until the reap() at the end of the turn.
std::vector<Connection*> Server::connectionsOf(const Service* service) const {
    std::vector<Connection*> out;
    for (size_t i = 0; i < listeners_.size(); ++i) {
        if (listeners_[i].service != service) {
            continue;
        }
        for (const auto& [id, c] : members_[i]) {
            if (!c->dead_ && c->validated_) {
                out.push_back(c);
            }
        }
    }
    return out;
}

void Server::run() {
    running_ = true;
    loop();
}

// Ends once stop() has cleared running_, even when it did so before the
// loop's first turn.
void Server::loop() {
    while (running_) {
        turn(50);
    }
}

// One round of the loop. Events come first, then timeouts, ticks and released output, so that
// whatever these queue is still written by flushTurn() in the same turn. reap() has to stay last,
// because the lists before it hold plain pointers.
void Server::turn(int timeoutMs) {
    epoll_event events[256];
    const int n = ::epoll_wait(epollFd_, events, 256, timeoutMs);
    // Read once after the wait: everything in this turn is stamped and timed with the same value,
    // which keeps the timeout queues in order.
    now_ = eng::clock().now();
    bool woken = false;
    for (int i = 0; i < n; ++i) {
        const uint64_t key = events[i].data.u64;
        // kWakeKey has the listener bit set too, so it must be tested before kListenerKey.
        if (key == kWakeKey) {
            uint64_t v;
            (void)!::read(wakeFd_, &v, sizeof v);
            woken = true;
        } else if (key & kListenerKey) {
            acceptFrom(static_cast<size_t>(key & ~kListenerKey));
        } else if (const auto it = connections_.find(key); it != connections_.end()) {
            Connection& c = *it->second;
            const uint32_t ev = events[i].events;
            // An earlier event of this batch may have dropped the connection, which stays in the
            // map until reap(). flush() may drop it as well, hence the second test below.
            if (!c.dead_ && (ev & EPOLLOUT)) {
                flush(c);
            }
            if (!c.dead_ && (ev & (EPOLLIN | EPOLLHUP | EPOLLERR))) {
                readFrom(c);
            }
        }
    }
    expire(waiting_, limits_.validateTimeout, "no validation packet");
    expire(idle_, limits_.idleTimeout, "silent");
    wakeListeners();
    logRefusals();
    // Services get the steady clock here, while the server's own timeouts run on eng::clock().
    const auto now = std::chrono::steady_clock::now();
    for (const auto& l : listeners_) {
        beginSection();
        l.service->onTick(now);
        endSection();
    }
    // Whoever moves the journal forward must call wake(): without it, held output waits until
    // something else flushes that connection.
    if (woken && !held_.empty()) {
        // Changes reached the disk: what waited for them may go.
        std::vector<Connection*> held = std::move(held_);
        held_.clear();
        for (Connection* c : held) {
            // Cleared before flush(), which puts the connection back into held_ if a gate is still
            // shut.
            c->held_ = false;
            flush(*c);
        }
    }
    if (turnEnd_) {
        turnEnd_();
    }
    flushTurn();
    reap();
}

// Takes connections until the backlog is empty, which accept4() reports as EAGAIN on the
// non-blocking listener.
void Server::acceptFrom(size_t listener) {
    Listener& l = listeners_[listener];
    for (;;) {
        sockaddr_in addr{};
        socklen_t len = sizeof addr;
        const int fd =
            ::accept4(l.fd, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO) {
                continue;  // that peer is gone; the next may be there
            }
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                restListener(listener, errno);
            }
            return;
        }
        // The first success after a shortage ends the series, so the next shortage is logged
        // again.
        if (l.rests > 0) {
            eng::logPrint(eng::LogLevel::Warn, kTag, "%s: accepting again after %zu rests",
                          l.label.c_str(), l.rests);
            l.rests = 0;
        }
        // 0 means no bound. With a bound of 4, an address with 4 open connections has its fifth
        // accepted and queued for closing at once, with no Connection made for it.
        if (limits_.perAddress > 0) {
            const auto it = perAddress_.find(addr.sin_addr.s_addr);
            if (it != perAddress_.end() && it->second >= limits_.perAddress) {
                ++refused_;
                lastRefused_ = addr.sin_addr;
                toClose_.push_back(fd);
                continue;
            }
        }
        addConnection(fd, addr, listener);
    }
}

// Takes over a connected socket and treats it as a loopback peer; the server closes it later.
// Touches the loop's own tables without a lock, so call it on the loop's thread or while no loop
// runs.
void Server::adopt(int fd, size_t listener) {
    // addConnection() stamps heard_ with now_, which would be stale or unset if no turn has just
    // run.
    now_ = eng::clock().now();
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addConnection(fd, addr, listener);
}

void Server::addConnection(int fd, const sockaddr_in& addr, size_t listener) {
    const uint64_t id = nextId_++;
    auto* c = new Connection(*this, fd, id, addr, listener);
    // connections_ owns the object; members_ and the queues only point to it.
    connections_.emplace(id, std::unique_ptr<Connection>(c));
    members_[listener].emplace(id, c);
    ++perAddress_[addr.sin_addr.s_addr];
    c->heard_ = now_;
    // New entries go to the tail with the latest time, so the head is the one heard from longest
    // ago. expire() relies on this order.
    waiting_.push(c);
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLRDHUP;
    ev.data.u64 = id;
    ::epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &ev);
    ++connectionCount_;
}

// Out of descriptors (or kernel memory): the pending connections stay in the
// backlog, and the level-triggered listener would wake the loop at once.
void Server::restListener(size_t listener, int error) {
    Listener& l = listeners_[listener];
    if (!l.resting) {
        epoll_event ev{};
        ev.events = 0;
        ev.data.u64 = kListenerKey | listener;
        ::epoll_ctl(epollFd_, EPOLL_CTL_MOD, l.fd, &ev);
        l.resting = true;
    }
    // Each further failure pushes the end of the rest forward, but only the first of a series is
    // logged.
    l.restUntil = now_ + limits_.acceptPause;
    if (l.rests++ == 0) {
        eng::logPrint(eng::LogLevel::Error, kTag,
                      "%s: cannot accept (%s): resting %lld ms at a time", l.label.c_str(),
                      std::strerror(error),
                      static_cast<long long>(
                          std::chrono::duration_cast<std::chrono::milliseconds>(limits_.acceptPause)
                              .count()));
    }
}

void Server::wakeListeners() {
    for (size_t i = 0; i < listeners_.size(); ++i) {
        Listener& l = listeners_[i];
        // Level-triggered epoll reports the waiting backlog as soon as EPOLLIN is set again, so no
        // connection attempt has to arrive to restart accepting.
        if (l.resting && now_ >= l.restUntil) {
            epoll_event ev{};
            ev.events = EPOLLIN;
            ev.data.u64 = kListenerKey | i;
            ::epoll_ctl(epollFd_, EPOLL_CTL_MOD, l.fd, &ev);
            l.resting = false;
        }
    }
}

// A timeout of zero or less turns the check off. The queue is ordered by heard_, so the walk stops
// at the first recent one: with 5 s at time 13, those heard at 5 and 8 are dropped and the one
// heard at 12 ends the loop.
void Server::expire(Queue& queue, eng::Clock::Duration timeout, const char* why) {
    if (timeout <= eng::Clock::Duration::zero()) {
        return;
    }
    while (queue.head != nullptr && now_ - queue.head->heard_ >= timeout) {
        char text[80];
        std::snprintf(text, sizeof text, "%s for %lld s", why,
                      static_cast<long long>(
                          std::chrono::duration_cast<std::chrono::seconds>(timeout).count()));
        drop(*queue.head, text);  // takes it out of the queue
    }
}

// One line a second at most: a flood of refusals must not flood the log.
void Server::logRefusals() {
    // Refusals within the second keep adding to refused_, and a later turn reports the sum. The
    // very first is logged without delay.
    if (refused_ == 0 || (refusalLogged_ && now_ - *refusalLogged_ < std::chrono::seconds(1))) {
        return;
    }
    char ip[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &lastRefused_, ip, sizeof ip);
    eng::logPrint(eng::LogLevel::Warn, kTag,
                  "connections refused over the bound of %zu per address: %zu (the last from %s)",
                  limits_.perAddress, refused_, ip);
    refused_ = 0;
    refusalLogged_ = now_;
}

// The links sit in the Connection itself, so it can be in one queue at a time.
void Server::Queue::push(Connection* c) {
    c->prev_ = tail;
    c->next_ = nullptr;
    (tail != nullptr ? tail->next_ : head) = c;
    tail = c;
}

// The connection must be in this very queue: with no neighbour on a side, head or tail is
// overwritten.
void Server::Queue::remove(Connection* c) {
    (c->prev_ != nullptr ? c->prev_->next_ : head) = c->next_;
    (c->next_ != nullptr ? c->next_->prev_ : tail) = c->prev_;
    c->prev_ = c->next_ = nullptr;
}

void Server::readFrom(Connection& c) {
    uint8_t buf[16384];
    // A few reads a turn: one busy peer does not hold the others up.
    for (int reads = 0; reads < 4; ++reads) {
        const ssize_t n = ::recv(c.fd_, buf, sizeof buf, 0);
        if (n == 0) {
            // The peer ended the stream in the normal way, so nothing is logged.
            drop(c, nullptr);
            return;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                drop(c, std::strerror(errno));
            }
            return;
        }
        std::vector<PacketStream::Packet> packets;
        const bool ok = c.stream_.feed(buf, static_cast<size_t>(n), packets);
        // Whole packets decoded ahead of a broken part are still handled; the stream error is
        // acted on after them.
        for (const auto& p : packets) {
            // A handler may have closed the connection; the packets behind that one are ignored.
            if (c.dead_ || c.closing_) {
                return;
            }
            beginSection();
            handlePacket(c, p);
            endSection();
        }
        if (!ok && !c.dead_) {
            const std::string why = "broken stream: " + c.stream_.error();
            drop(c, why.c_str());
            return;
        }
        // A read that did not fill the buffer has most likely emptied the socket. Anything left is
        // reported again by the next epoll_wait().
        if (c.dead_ || static_cast<size_t>(n) < sizeof buf) {
            return;
        }
    }
}

// The first packet must be 0/2 with the expected body. After that, main command 0 is handled here
// and the rest goes to the service, whose false answer drops the connection.
void Server::handlePacket(Connection& c, const PacketStream::Packet& p) {
    Service* service = listeners_[c.listener_].service;
    if (!c.validated_) {
        if (p.mainCmd != 0 || p.subCmd != 2 || !isValidationBody(p.body)) {
            drop(c, "first packet is not the validation packet");
            return;
        }
        // drop() picks the queue to unlink from by validated_, so flag and queue must change
        // together, before onOpen() gets a chance to close the connection.
        c.validated_ = true;
        waiting_.remove(&c);
        c.heard_ = now_;
        idle_.push(&c);
        service->onOpen(c);
        return;
    }
    c.heard_ = now_;
    // Moving to the tail keeps idle_ ordered by heard_. Heartbeats count as well, so they keep a
    // quiet peer from timing out.
    if (idle_.tail != &c) {
        idle_.remove(&c);
        idle_.push(&c);
    }
    if (p.mainCmd == 0) {
        if (p.subCmd == 0) {
            c.send(0, 0);  // heartbeat answered
        }
        return;
    }
    if (!service->onPacket(c, p.mainCmd, p.subCmd, p.body)) {
        char why[96];
        std::snprintf(why, sizeof why, "bad request %u/%u of %zu bytes", p.mainCmd, p.subCmd,
                      p.body.size());
        drop(c, why);
    }
}

void Server::queued(Connection& c) {
    if (!c.dirty_) {
        c.dirty_ = true;
        dirty_.push_back(&c);
    }
    // Only the first call in a section notes the offset; later packets of the same section lie
    // behind it and fall under the same gate.
    if (sectionDepth_ > 0 && c.section_ != section_) {
        c.section_ = section_;
        c.sectionStart_ = c.out_.size();
        touched_.push_back(&c);
    }
}

void Server::beginSection() {
    // Sections nest when a handler drops a connection and onClose() runs inside it. Only the
    // outermost pair does the work, so all output is judged together.
    if (sectionDepth_++ == 0) {
        ++section_;
        sectionChange_ = journal_ ? journal_->lastChange() : 0;
        if (journal_) {
            journal_->takeSeen();  // what was read outside a section answers nothing
        }
    }
}

void Server::endSection() {
    if (--sectionDepth_ > 0) {
        return;
    }
    const uint64_t last = journal_ ? journal_->lastChange() : 0;
    // What the section sent may tell of its own changes or of earlier ones it
    // read that are not on disk yet (a visitor signing in again while the
    // first sign-in's account is still being written).
    const uint64_t needed =
        journal_ ? std::max(last > sectionChange_ ? last : 0, journal_->takeSeen()) : 0;
    // Say the journal stood at 7 and the handler made changes 8 and 9: needed is 9, and while
    // lastDurable() is 8 each connection written to gets a gate. Without a journal needed is 0 and
    // nothing is gated.
    if (needed > 0 && needed > journal_->lastDurable()) {
        for (Connection* c : touched_) {
            // A connection touched by closeAfterSend() alone has no new bytes and needs no gate.
            if (!c->dead_ && c->sectionStart_ < c->out_.size()) {
                c->gates_.push_back({c->sectionStart_, needed});
            }
        }
    }
    touched_.clear();
}

// The end of a turn: what it queued goes out, one write per connection.
void Server::flushTurn() {
    while (!dirty_.empty()) {
        // Moved out first, because onClose() may queue packets to others while this list is
        // walked; the outer loop goes on until no one is left.
        std::vector<Connection*> dirty = std::move(dirty_);
        dirty_.clear();
        for (Connection* c : dirty) {
            c->dirty_ = false;
            flush(*c);  // may drop c and queue onClose's packets to others
        }
    }
}

// Writes up to the first shut gate or until the socket is full. With 300 bytes queued and a gate
// at offset 100 for change 9, only the first 100 go while 8 is the last durable change. Later
// output waits behind the gate too, so the order is kept.
void Server::flush(Connection& c) {
    if (c.dead_) {
        return;
    }
    size_t limit = c.out_.size();
    if (!c.gates_.empty()) {
        const uint64_t durable = journal_ ? journal_->lastDurable() : 0;
        size_t passed = 0;
        while (passed < c.gates_.size() && c.gates_[passed].seq <= durable) {
            ++passed;
        }
        c.gates_.erase(c.gates_.begin(), c.gates_.begin() + static_cast<std::ptrdiff_t>(passed));
        if (!c.gates_.empty()) {
            limit = c.gates_.front().offset;
            if (!c.held_) {
                c.held_ = true;
                held_.push_back(&c);
            }
        }
    }
    while (c.outHead_ < limit) {
        const ssize_t n =
            ::send(c.fd_, c.out_.data() + c.outHead_, limit - c.outHead_, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                drop(c, std::strerror(errno));
                return;
            }
            break;
        }
        c.outHead_ += static_cast<size_t>(n);
    }
    const bool blocked = c.outHead_ < limit;  // the socket is full
    // Only a full socket can lead to this drop, not a wait for the disk; the size compared does
    // include gated bytes, though.
    if (blocked && limits_.outputCap > 0 && c.out_.size() - c.outHead_ > limits_.outputCap) {
        char why[80];
        std::snprintf(why, sizeof why, "not reading, %zu bytes waiting",
                      c.out_.size() - c.outHead_);
        drop(c, why);
        return;
    }
    // Partly sent output is moved only after 65536 sent bytes, so a slow peer does not cost a copy
    // for every small write.
    if (c.outHead_ > 0 && (c.outHead_ == c.out_.size() || c.outHead_ >= 65536)) {
        // Sent bytes go; gate offsets move with the rest.
        c.out_.erase(c.out_.begin(), c.out_.begin() + static_cast<std::ptrdiff_t>(c.outHead_));
        for (auto& g : c.gates_) {
            // Cannot go below zero: sending stopped at the first gate, so each remaining offset is
            // at least outHead_. With 65536 sent, a gate at 70000 moves to 4464.
            g.offset -= c.outHead_;
        }
        c.sectionStart_ = c.sectionStart_ > c.outHead_ ? c.sectionStart_ - c.outHead_ : 0;
        c.outHead_ = 0;
    }
    watchWrites(c, blocked);
    if (c.closing_ && c.outHead_ == c.out_.size() && c.gates_.empty()) {
        drop(c, nullptr);
    }
}

// EPOLLOUT is asked for only while the socket is full; a writable socket would otherwise wake the
// level-triggered loop without pause.
void Server::watchWrites(Connection& c, bool on) {
    if (c.writable_ == on) {
        return;
    }
    c.writable_ = on;
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLRDHUP | (on ? EPOLLOUT : 0u);
    ev.data.u64 = c.id_;
    ::epoll_ctl(epollFd_, EPOLL_CTL_MOD, c.fd_, &ev);
}

void Server::drop(Connection& c, const char* why) {
    if (c.dead_) {
        return;
    }
    if (why != nullptr) {
        eng::logPrint(eng::LogLevel::Warn, kTag, "%s conn %llu (%s) closed: %s",
                      listeners_[c.listener_].label.c_str(), static_cast<unsigned long long>(c.id_),
                      c.peer().c_str(), why);
    }
    // Set before onClose() runs, so a close() or send() on this connection from there does
    // nothing.
    c.dead_ = true;
    (c.validated_ ? idle_ : waiting_).remove(&c);
    // Entries at zero are erased, so the map holds only addresses with open connections.
    if (const auto it = perAddress_.find(c.peer_.sin_addr.s_addr);
        it != perAddress_.end() && --it->second == 0) {
        perAddress_.erase(it);
    }
    ::epoll_ctl(epollFd_, EPOLL_CTL_DEL, c.fd_, nullptr);
    toClose_.push_back(c.fd_);
    dead_.push_back(&c);
    // Mirrors onOpen(): a service hears only of the end of connections it was told about.
    if (c.validated_) {
        beginSection();
        listeners_[c.listener_].service->onClose(c);
        endSection();
    }
}

void Server::reap() {
    // Refused connections leave a descriptor in toClose_ without a dead Connection, so both lists
    // are checked.
    if (dead_.empty() && toClose_.empty()) {
        return;
    }
    {
        std::lock_guard lock(closeMutex_);
        closeQueue_.insert(closeQueue_.end(), toClose_.begin(), toClose_.end());
    }
    toClose_.clear();
    closeCv_.notify_one();
    for (Connection* c : dead_) {
        // held_ outlives the turn, so dead pointers must leave it before the objects are freed
        // below.
        std::erase(held_, c);
    }
    for (Connection* c : dead_) {
        // Before the next line, which frees the object this one reads.
        members_[c->listener_].erase(c->id_);
        connections_.erase(c->id_);  // frees c
        --connectionCount_;
    }
    dead_.clear();
}

// Until the server goes, and then what is left.
void Server::closerLoop() {
    std::vector<int> fds;
    std::unique_lock lock(closeMutex_);
    for (;;) {
        closeCv_.wait(lock, [this] { return closerStop_ || !closeQueue_.empty(); });
        fds.swap(closeQueue_);
        // The destructor sets closerStop_ and adds the last descriptors under one lock, so the
        // batch just taken includes them.
        const bool last = closerStop_;
        // Closing without the lock keeps reap() from waiting on a slow close().
        lock.unlock();
        for (const int fd : fds) {
            ::close(fd);
        }
        fds.clear();
        if (last) {
            return;
        }
        lock.lock();
    }
}

// Raises the soft descriptor limit to the hard one, then makes the kernel grow the descriptor
// table now, not in the middle of a burst of connections.
void reserveDescriptors() {
    rlimit lim{};
    if (::getrlimit(RLIMIT_NOFILE, &lim) != 0) {
        return;
    }
    lim.rlim_cur = lim.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &lim);
    ::getrlimit(RLIMIT_NOFILE, &lim);
    // The highest number allowed, at most 65535: a limit of 1024 gives 1023. Duplicating onto it
    // forces the table to that size, and it stays so after the close.
    const int top = static_cast<int>(std::min<rlim_t>(lim.rlim_cur, 65536)) - 1;
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    const int high = ::fcntl(fd, F_DUPFD_CLOEXEC, top);
    if (high >= 0) {
        ::close(high);
    }
    ::close(fd);
}

bool parseHostPort(const std::string& text, std::string& host, uint16_t& port) {
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) {
        return false;
    }
    const std::string p = text.substr(colon + 1);
    // Five digits at most keep stoul() from overflowing; values such as 70000 are caught by the
    // range test below.
    if (p.size() > 5 || p.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    const unsigned long v = std::stoul(p);
    if (v > 65535) {
        return false;
    }
    host = text.substr(0, colon);
    port = static_cast<uint16_t>(v);
    return true;
}

}  // namespace kovi::server

#pragma once
// The local servers' shared layer: listening sockets and connections that
// speak the project's framing (KoviCipher packing, PacketStream reassembly).
// Every connection must open with the validation packet; heartbeats are
// answered here. A service (lobby, game rooms) sees only its packets.
//
// One thread runs the loop (epoll): every Service callback runs on it, so
// services need no locks of their own for connection state. stop(), wake()
// and the accessors marked "any thread" are the only calls from outside.
// Sockets are closed on a second thread: a close runs the TCP goodbye (on
// loopback the peer's side too) and would cost the loop a third of a sign-in.
// What the services send in one loop turn goes out together at its end, one
// write per connection. With a ChangeJournal, what a packet's handler or a
// tick sends after making a change, or after reading one, waits until that
// change is on disk (and what follows it on that connection waits behind it).
//
// Against clients that misbehave (Server::Limits): a connection must send its
// validation packet soon and then a packet at least every so often (the
// client's heartbeat comes every 30 s); one address holds a bounded number of
// connections; a connection whose output piles up unread is dropped; and
// when descriptors run out the listeners rest a moment instead of spinning.
// These deadlines follow eng::clock(), so tests can move them.
#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "PacketStream.h"
#include "Protocol/RecordCodec.h"
#include "engine/Clock.h"

namespace kovi::server {

class Server;

// Changes that answers must not overtake (the accounts on disk): what the
// loop writes in a turn while a change is not yet durable is held back until
// it is. Any thread.
class ChangeJournal {
public:
    virtual ~ChangeJournal() = default;
    // Numbers of the last change made and of the last one on disk.
    virtual uint64_t lastChange() const = 0;
    virtual uint64_t lastDurable() const = 0;
    // The newest change not yet on disk that the calling thread has read or
    // made since it last asked (0: none); its note is cleared.
    virtual uint64_t takeSeen() const { return 0; }
};

class Connection {
public:
    uint64_t id() const { return id_; }
    // "ADDR:PORT" of the other end.
    std::string peer() const;
    // Frames and queues one packet.
    void send(uint16_t mainCmd, uint16_t subCmd, std::span<const uint8_t> body = {});
    // Closes once everything queued has gone out.
    void closeAfterSend();
    // Closes at once; `why` goes to the log.
    void close(const char* why);
    bool closing() const { return closing_; }

    // What a service keeps about the connection (a user id, a seat).
    uint64_t tag = 0;

private:
    friend class Server;
    Connection(Server& server, int fd, uint64_t id, const sockaddr_in& peer, size_t listener);

    // Bytes from `offset` on wait for change `seq` to be durable.
    struct Gate {
        size_t offset;
        uint64_t seq;
    };

    Server& server_;
    int fd_;
    uint64_t id_;
    sockaddr_in peer_;  // formatted only when a log line needs it
    size_t listener_;
    PacketStream stream_;
    std::vector<uint8_t> out_;
    size_t outHead_ = 0;       // bytes of out_ already sent
    uint64_t section_ = 0;     // the last section that queued bytes here
    size_t sectionStart_ = 0;  // where that section's bytes begin
    std::vector<Gate> gates_;
    bool validated_ = false;
    bool closing_ = false;
    bool dead_ = false;
    bool dirty_ = false;     // has bytes or a close of this turn
    bool writable_ = false;  // EPOLLOUT asked for
    bool held_ = false;      // in the server's held list
    // The last packet heard (the accept until the first), and the place in
    // the server's list of waiting or idle connections.
    eng::Clock::Duration heard_{};
    Connection* prev_ = nullptr;
    Connection* next_ = nullptr;
};

class Service {
public:
    virtual ~Service() = default;
    virtual const char* name() const = 0;
    // After the validation packet.
    virtual void onOpen(Connection&) {}
    // One packet (never main command 0). False: bad input, the connection is closed.
    virtual bool onPacket(Connection& c, uint16_t mainCmd, uint16_t subCmd,
                          std::span<const uint8_t> body) = 0;
    virtual void onClose(Connection&) {}
    // Every loop turn, at most 50 ms apart.
    virtual void onTick(std::chrono::steady_clock::time_point) {}
};

class Server {
public:
    struct Limits {
        // Without the validation packet for this long after the accept, and
        // then without any packet for this long, a connection is closed
        // (zero: never).
        eng::Clock::Duration validateTimeout = std::chrono::seconds(10);
        eng::Clock::Duration idleTimeout = std::chrono::seconds(90);
        // Open connections of one IPv4 address across all listeners (0: no
        // bound); loopback tests and benchmarks raise it.
        size_t perAddress = 64;
        // Bytes waiting for a peer that does not read them; past it the
        // connection is dropped. A busy room sends a reading client far less
        // between two of its reads.
        size_t outputCap = size_t{1} << 20;
        // How long the listeners rest when the process is out of descriptors.
        eng::Clock::Duration acceptPause = std::chrono::milliseconds(100);
    };

    Server();
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds host:port (0: any free port) for `service`, which must outlive the
    // server. Returns the bound port, or -1 with `error` set.
    int listen(const std::string& host, uint16_t port, Service* service, std::string* error);

    // Before start.
    void setLimits(const Limits& limits) { limits_ = limits; }
    const Limits& limits() const { return limits_; }

    // Runs the loop on this thread until stop().
    void run();
    // One loop turn, waiting up to `timeoutMs` for events (the fuzz target
    // drives the loop this way). Loop thread.
    void turn(int timeoutMs);
    // Loop thread: serves `fd`, one end of a connected stream socket (a
    // socketpair), as if `listener` (in listen() order) had accepted it from
    // 127.0.0.1.
    void adopt(int fd, size_t listener);
    // Runs the loop on a thread of its own.
    void start();
    // Any thread; from another thread than start()'s loop, returns once that
    // loop has ended.
    void stop();
    // Any thread: one more loop turn soon (changes became durable).
    void wake();
    // Before start: answers wait for the journal's changes to be durable.
    void holdAnswersFor(const ChangeJournal* journal) { journal_ = journal; }
    // Before start: runs on the loop thread after each turn's handlers and
    // ticks, before what they queued is written (kovi-server writes its
    // buffered log lines there).
    void setTurnEnd(std::function<void()> fn) { turnEnd_ = std::move(fn); }

    // Loop thread: the open connections of a service (for broadcasts).
    std::vector<Connection*> connectionsOf(const Service* service) const;

    // Any thread.
    size_t connectionCount() const { return connectionCount_.load(); }

private:
    friend class Connection;
    struct Listener {
        int fd;
        Service* service;
        std::string label;
        eng::Clock::Duration restUntil{};  // out of descriptors: not armed until then
        bool resting = false;
        size_t rests = 0;  // in a row, since the last accept
    };
    // Connections in the order they were last heard, oldest first.
    struct Queue {
        Connection* head = nullptr;
        Connection* tail = nullptr;
        void push(Connection* c);
        void remove(Connection* c);
    };

    void loop();
    void acceptFrom(size_t listener);
    void addConnection(int fd, const sockaddr_in& addr, size_t listener);
    void restListener(size_t listener, int error);
    void wakeListeners();
    void expire(Queue& queue, eng::Clock::Duration timeout, const char* why);
    void logRefusals();
    void readFrom(Connection& c);
    void queued(Connection& c);
    // A handler or a tick: what it queues waits for the changes it made.
    void beginSection();
    void endSection();
    void flushTurn();
    void flush(Connection& c);
    void watchWrites(Connection& c, bool on);
    void handlePacket(Connection& c, const PacketStream::Packet& p);
    void drop(Connection& c, const char* why);
    void reap();
    void closerLoop();

    std::vector<Listener> listeners_;
    // By id; each listener's own in accept order (broadcasts keep it).
    std::unordered_map<uint64_t, std::unique_ptr<Connection>> connections_;
    std::vector<std::map<uint64_t, Connection*>> members_;
    std::vector<Connection*> dirty_;    // touched in this turn
    std::vector<Connection*> touched_;  // touched in this section
    uint64_t section_ = 0;
    int sectionDepth_ = 0;
    uint64_t sectionChange_ = 0;     // the journal's last change when it began
    std::vector<Connection*> held_;  // waiting for the journal
    std::vector<Connection*> dead_;  // to free at the end of the turn
    Limits limits_;
    eng::Clock::Duration now_{};  // this turn's time
    Queue waiting_;               // not validated yet
    Queue idle_;                  // validated
    std::unordered_map<uint32_t, size_t> perAddress_;
    size_t refused_ = 0;  // over the per-address bound, not logged yet
    in_addr lastRefused_{};
    std::optional<eng::Clock::Duration> refusalLogged_;
    const ChangeJournal* journal_ = nullptr;
    std::function<void()> turnEnd_;
    uint64_t nextId_ = 1;
    int epollFd_ = -1;
    int wakeFd_ = -1;
    std::atomic<bool> running_{false};
    std::atomic<size_t> connectionCount_{0};
    std::thread thread_;
    std::atomic<bool> started_{false};  // start() ran: stop() joins its thread
    std::mutex joinMutex_;
    // Sockets of dropped connections, out of the epoll set, for the closer.
    std::vector<int> toClose_;
    std::mutex closeMutex_;
    std::condition_variable closeCv_;
    std::vector<int> closeQueue_;
    bool closerStop_ = false;
    std::thread closer_;
};

// Encodes and sends one fixed record.
template <typename R>
void sendRecord(Connection& c, int mainCmd, int subCmd, const R& record) {
    c.send(static_cast<uint16_t>(mainCmd), static_cast<uint16_t>(subCmd), rec::encode(record));
}

// A record that ends in its text `message` goes out up to the text's zero unit.
template <typename R>
void sendWithText(Connection& c, int mainCmd, int subCmd, const R& record) {
    c.send(static_cast<uint16_t>(mainCmd), static_cast<uint16_t>(subCmd),
           rec::encodeWithText(record, R::TEXT_OFFSET, record.message));
}

// Raises the open-file limit to its maximum and grows the process's
// descriptor table to it (up to 65,536) at once. Growing it later, with
// threads running, waits for an RCU grace period (tens of ms here) in the
// middle of a burst of connections. Call at startup.
void reserveDescriptors();

// "HOST:PORT" into its parts; false when it is not of that form.
bool parseHostPort(const std::string& text, std::string& host, uint16_t& port);

}  // namespace kovi::server

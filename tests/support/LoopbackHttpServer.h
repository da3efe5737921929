/*
 * Answers HTTP requests from a single background thread that polls a wake pipe, the listening
 * socket and every open connection. Bytes gather per connection until the header is complete; then
 * the target is recorded and the handler, running on that same thread, picks the answer. An
 * answered connection is closed at once, while a held one stays until the client leaves or the
 * server is destroyed. Tests read the recorded targets under a mutex and the count of closed
 * connections through an atomic.
 */
#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for tests: one thread, one answer per
// connection, chosen by a handler. A handler that returns nothing leaves the
// connection open and silent, like a server that hangs.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

struct HttpAnswer {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
};

class LoopbackHttpServer {
public:
    // Gets the request target ("/path?query"); nullopt: never answer.
    using Handler = std::function<std::optional<HttpAnswer>(const std::string& target)>;

    // The handler is called from the server thread, so what it captures must outlive this object,
    // and data it shares with the test needs its own locking.
    explicit LoopbackHttpServer(Handler handler) : handler_(std::move(handler)) {
        listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        // The port was left at 0, so bind picks a free one and getsockname reads it back.
        // Listening starts before the constructor returns, so a client can connect straight away.
        if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
            ::listen(listenFd_, 16) != 0 ||
            ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
            ::pipe2(wake_, O_CLOEXEC) != 0) {
            throw std::runtime_error("cannot start the loopback HTTP server");
        }
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { run(); });
    }

    // The byte in the pipe ends the poll, which has no time-out. The join comes before the closes
    // because run() still uses these descriptors; a handler that blocks would hold it up.
    ~LoopbackHttpServer() {
        const char stop = 's';
        (void)!::write(wake_[1], &stop, 1);
        thread_.join();
        ::close(listenFd_);
        ::close(wake_[0]);
        ::close(wake_[1]);
    }

    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& target) const {
        return "http://127.0.0.1:" + std::to_string(port_) + target;
    }
    // Targets of the requests that arrived, in order.
    std::vector<std::string> targets() const {
        std::lock_guard lock(mutex_);
        return targets_;
    }
    // Connections the client has closed while the server still held them.
    int closedByClient() const { return closedByClient_.load(); }

    // A port on which nothing listens, for refused connections.
    static int unusedPort() {
        // The socket is bound to learn a free port but never listens.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), len);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        ::close(fd);
        return ntohs(addr.sin_port);
    }

private:
    struct Connection {
        std::string received;
        bool held = false;
    };

    // Loops because send may take only part of the data. MSG_NOSIGNAL turns a client that has
    // already gone into an error return instead of a SIGPIPE that would end the test process.
    static void sendAll(int fd, const std::string& data) {
        size_t done = 0;
        while (done < data.size()) {
            const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
            if (n <= 0) {
                return;
            }
            done += static_cast<size_t>(n);
        }
    }

    // True when the connection is finished with.
    bool serve(int fd, Connection& c) {
        const size_t end = c.received.find("\r\n\r\n");
        // A held connection is skipped even if more bytes arrive, so its request is neither
        // recorded nor handed to the handler twice.
        if (c.held || end == std::string::npos) {
            return false;
        }
        // The target lies between the first two spaces: in "GET /a?b=1 HTTP/1.1" they are at 3 and
        // 10, giving 6 characters from position 4.
        const size_t sp1 = c.received.find(' ');
        const size_t sp2 = c.received.find(' ', sp1 + 1);
        const std::string target = c.received.substr(sp1 + 1, sp2 - sp1 - 1);
        {
            std::lock_guard lock(mutex_);
            targets_.push_back(target);
        }
        // Called after the lock is released, so a handler may itself call targets() without a
        // deadlock.
        const auto answer = handler_(target);
        if (!answer) {
            c.held = true;
            return false;
        }
        sendAll(fd, "HTTP/1.1 " + std::to_string(answer->status) +
                        " Answer\r\nContent-Type: " + answer->contentType +
                        "\r\nContent-Length: " + std::to_string(answer->body.size()) +
                        "\r\nConnection: close\r\n\r\n" + answer->body);
        return true;
    }

    void run() {
        std::map<int, Connection> conns;
        for (;;) {
            // Rebuilt each round, as connections come and go: slot 0 is the wake pipe, slot 1 the
            // listener, and connections start at 2.
            std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listenFd_, POLLIN, 0}};
            for (const auto& entry : conns) {
                fds.push_back({entry.first, POLLIN, 0});
            }
            if (::poll(fds.data(), fds.size(), -1) < 0) {
                continue;
            }
            if (fds[0].revents) {
                break;
            }
            if (fds[1].revents & POLLIN) {
                const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0) {
                    // Not in this round's poll list, so it is first read in the next round.
                    conns[fd] = Connection{};
                }
            }
            for (size_t i = 2; i < fds.size(); ++i) {
                if (!fds[i].revents) {
                    continue;
                }
                const int fd = fds[i].fd;
                Connection& c = conns[fd];
                char buf[4096];
                const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                bool done = n <= 0;
                // Only a client that leaves while held is counted, not one that goes before its
                // request is complete.
                if (n <= 0 && c.held) {
                    ++closedByClient_;
                }
                if (n > 0) {
                    c.received.append(buf, static_cast<size_t>(n));
                    done = serve(fd, c);
                }
                if (done) {
                    ::close(fd);
                    conns.erase(fd);
                }
            }
        }
        // Connections still open at shutdown are closed here without being counted as closed by
        // the client.
        for (const auto& entry : conns) {
            ::close(entry.first);
        }
    }

    Handler handler_;
    int listenFd_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> targets_;
    std::atomic<int> closedByClient_{0};
};

}  // namespace testsupport

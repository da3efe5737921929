#include "ServerCore.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "KoviCipher.h"
#include "engine/Log.h"

namespace kovi::server {

namespace {

constexpr const char* kTag = "kovi-server";

// The validation packet's body as the client's own builder writes it.
bool isValidationBody(std::span<const uint8_t> body) {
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

Connection::Connection(Server& server, int fd, uint64_t id, std::string peer, size_t listener)
    : server_(server), fd_(fd), id_(id), peer_(std::move(peer)), listener_(listener) {}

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
    out_.insert(out_.end(), packet.begin(), packet.end());
    server_.flush(*this);
}

void Connection::closeAfterSend() {
    closing_ = true;
    server_.flush(*this);
}

void Connection::close(const char* why) {
    server_.drop(*this, why);
}

Server::Server() {
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

Server::~Server() {
    stop();
    if (thread_.joinable()) {
        thread_.join();
    }
    for (auto& c : connections_) {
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
}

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
        errno = EINVAL;
        return fail("not an IPv4 address:");
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return fail("socket");
    }
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd, 64) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return fail("cannot listen on");
    }
    listeners_.push_back({fd, service, service->name()});
    return ntohs(addr.sin_port);
}

void Server::start() {
    running_ = true;
    thread_ = std::thread([this] { loop(); });
}

void Server::stop() {
    running_ = false;
    if (wakeFd_ >= 0) {
        const uint64_t one = 1;
        (void)!::write(wakeFd_, &one, sizeof one);
    }
}

std::vector<Connection*> Server::connectionsOf(const Service* service) const {
    std::vector<Connection*> out;
    for (const auto& c : connections_) {
        if (!c->dead_ && c->validated_ && listeners_[c->listener_].service == service) {
            out.push_back(c.get());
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
    std::vector<pollfd> fds;
    while (running_) {
        fds.clear();
        fds.push_back({wakeFd_, POLLIN, 0});
        for (const auto& l : listeners_) {
            fds.push_back({l.fd, POLLIN, 0});
        }
        for (const auto& c : connections_) {
            fds.push_back(
                {c->fd_, static_cast<short>(POLLIN | (c->out_.empty() ? 0 : POLLOUT)), 0});
        }
        ::poll(fds.data(), fds.size(), 50);
        if (fds[0].revents & POLLIN) {
            uint64_t v;
            (void)!::read(wakeFd_, &v, sizeof v);
        }
        for (size_t i = 0; i < listeners_.size(); ++i) {
            if (fds[1 + i].revents & POLLIN) {
                acceptFrom(i);
            }
        }
        // Connections accepted in this turn have no pollfd yet.
        const size_t base = 1 + listeners_.size();
        for (size_t i = 0; i + base < fds.size() && i < connections_.size(); ++i) {
            Connection& c = *connections_[i];
            const short ev = fds[base + i].revents;
            if (c.dead_) {
                continue;
            }
            if (ev & POLLOUT) {
                flush(c);
            }
            if (!c.dead_ && (ev & (POLLIN | POLLHUP | POLLERR))) {
                readFrom(c);
            }
        }
        const auto now = std::chrono::steady_clock::now();
        for (const auto& l : listeners_) {
            l.service->onTick(now);
        }
        reap();
    }
}

void Server::acceptFrom(size_t listener) {
    for (;;) {
        sockaddr_in addr{};
        socklen_t len = sizeof addr;
        const int fd = ::accept4(listeners_[listener].fd, reinterpret_cast<sockaddr*>(&addr), &len,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            return;
        }
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        char ip[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &addr.sin_addr, ip, sizeof ip);
        const std::string peer = std::string(ip) + ":" + std::to_string(ntohs(addr.sin_port));
        connections_.push_back(
            std::unique_ptr<Connection>(new Connection(*this, fd, nextId_++, peer, listener)));
        ++connectionCount_;
    }
}

void Server::readFrom(Connection& c) {
    uint8_t buf[16384];
    for (;;) {
        const ssize_t n = ::recv(c.fd_, buf, sizeof buf, 0);
        if (n == 0) {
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
        for (const auto& p : packets) {
            if (c.dead_ || c.closing_) {
                return;
            }
            handlePacket(c, p);
        }
        if (!ok && !c.dead_) {
            const std::string why = "broken stream: " + c.stream_.error();
            drop(c, why.c_str());
            return;
        }
        if (c.dead_) {
            return;
        }
    }
}

void Server::handlePacket(Connection& c, const PacketStream::Packet& p) {
    Service* service = listeners_[c.listener_].service;
    if (!c.validated_) {
        if (p.mainCmd != 0 || p.subCmd != 2 || !isValidationBody(p.body)) {
            drop(c, "first packet is not the validation packet");
            return;
        }
        c.validated_ = true;
        service->onOpen(c);
        return;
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

void Server::flush(Connection& c) {
    while (!c.dead_ && !c.out_.empty()) {
        const ssize_t n = ::send(c.fd_, c.out_.data(), c.out_.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                drop(c, std::strerror(errno));
            }
            return;
        }
        c.out_.erase(c.out_.begin(), c.out_.begin() + n);
    }
    if (!c.dead_ && c.closing_ && c.out_.empty()) {
        drop(c, nullptr);
    }
}

void Server::drop(Connection& c, const char* why) {
    if (c.dead_) {
        return;
    }
    if (why != nullptr) {
        eng::logPrint(eng::LogLevel::Warn, kTag, "%s conn %llu (%s) closed: %s",
                      listeners_[c.listener_].label.c_str(), static_cast<unsigned long long>(c.id_),
                      c.peer_.c_str(), why);
    }
    c.dead_ = true;
    ::close(c.fd_);
    if (c.validated_) {
        listeners_[c.listener_].service->onClose(c);
    }
}

void Server::reap() {
    for (size_t i = 0; i < connections_.size();) {
        if (connections_[i]->dead_) {
            connections_.erase(connections_.begin() + static_cast<std::ptrdiff_t>(i));
            --connectionCount_;
        } else {
            ++i;
        }
    }
}

bool parseHostPort(const std::string& text, std::string& host, uint16_t& port) {
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) {
        return false;
    }
    const std::string p = text.substr(colon + 1);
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

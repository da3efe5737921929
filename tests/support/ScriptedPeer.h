#pragma once
// A scripted server on loopback for tests: listens on 127.0.0.1 at a free
// port, accepts one client at a time, and sends or expects packets framed and
// enciphered with the client's own code. Every wait has a time-out, so a
// broken client fails the test instead of hanging it.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "KoviCipher.h"

namespace kovitest {

using namespace std::chrono_literals;

struct PeerPacket {
    uint16_t mainCmd = 0;
    uint16_t subCmd = 0;
    std::vector<uint8_t> body;
    std::vector<uint8_t> wire;  // the bytes as they travelled
};

class ScriptedPeer {
public:
    // receiveBuffer > 0 shrinks the accepted socket's receive buffer, so a
    // client that writes a lot meets a full socket.
    explicit ScriptedPeer(int backlog = 16, int receiveBuffer = 0) {
        listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (receiveBuffer > 0) {
            ::setsockopt(listenFd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        }
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listenFd_, backlog);
        socklen_t len = sizeof addr;
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    ~ScriptedPeer() {
        close();
        if (listenFd_ >= 0) {
            ::close(listenFd_);
        }
    }
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

    const char* host() const { return "127.0.0.1"; }
    unsigned short port() const { return port_; }
    int clientFd() const { return clientFd_; }

    // Accepts the next client (dropping the current one).
    bool accept(std::chrono::milliseconds timeout = 5s) {
        close();
        pollfd p{listenFd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) {
            return false;
        }
        clientFd_ = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (clientFd_ < 0) {
            return false;
        }
        int one = 1;
        ::setsockopt(clientFd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return true;
    }

    bool sendRaw(const void* data, size_t length) {
        const auto* p = static_cast<const uint8_t*>(data);
        while (length > 0) {
            const ssize_t n = ::send(clientFd_, p, length, MSG_NOSIGNAL);
            if (n <= 0) {
                return false;
            }
            p += n;
            length -= static_cast<size_t>(n);
        }
        return true;
    }
    bool sendRaw(const std::vector<uint8_t>& bytes) { return sendRaw(bytes.data(), bytes.size()); }

    static std::vector<uint8_t> pack(uint16_t mainCmd, uint16_t subCmd,
                                     const std::vector<uint8_t>& body = {}) {
        return koviPackPacket(mainCmd, subCmd, body.data(), body.size());
    }
    bool sendPacket(uint16_t mainCmd, uint16_t subCmd, const std::vector<uint8_t>& body = {}) {
        return sendRaw(pack(mainCmd, subCmd, body));
    }

    // Exactly `count` bytes, or nothing on time-out or close.
    std::optional<std::vector<uint8_t>> recvBytes(size_t count,
                                                  std::chrono::milliseconds timeout = 5s) {
        std::vector<uint8_t> out(count);
        size_t have = 0;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (have < count) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{clientFd_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
                return std::nullopt;
            }
            const ssize_t n = ::recv(clientFd_, out.data() + have, count - have, 0);
            if (n <= 0) {
                return std::nullopt;
            }
            have += static_cast<size_t>(n);
        }
        return out;
    }

    // The next whole packet, deciphered.
    std::optional<PeerPacket> recvPacket(std::chrono::milliseconds timeout = 5s) {
        auto head = recvBytes(kKoviHeaderSize, timeout);
        if (!head) {
            return std::nullopt;
        }
        const size_t size = (*head)[2] | (size_t{(*head)[3]} << 8);
        PeerPacket packet;
        packet.wire = *head;
        if (size > kKoviHeaderSize) {
            auto rest = recvBytes(size - kKoviHeaderSize, timeout);
            if (!rest) {
                return std::nullopt;
            }
            packet.wire.insert(packet.wire.end(), rest->begin(), rest->end());
        }
        std::vector<uint8_t> plain = packet.wire;
        KoviPacketView view;
        if (!koviUnpackPacket(plain.data(), plain.size(), view)) {
            return std::nullopt;
        }
        packet.mainCmd = view.mainCmd;
        packet.subCmd = view.subCmd;
        packet.body.assign(view.body, view.body + view.bodyLength);
        return packet;
    }

    // Reads the validation packet that opens every connection; false when the
    // first packet is anything else.
    bool expectValidation(std::chrono::milliseconds timeout = 5s) {
        auto p = recvPacket(timeout);
        if (!p || p->mainCmd != 0 || p->subCmd != 2 || p->body.size() != 128) {
            return false;
        }
        const std::string text = KoviCipher::validationText();
        for (size_t i = 0; i < 64; ++i) {
            const uint8_t want = i < text.size() * 2 && i % 2 == 0 ? text[i / 2] : 0;
            if (p->body[i] != want) {
                return false;
            }
        }
        return true;
    }

    // True when nothing is waiting to be read right now.
    bool nothingPending() const {
        pollfd p{clientFd_, POLLIN, 0};
        return ::poll(&p, 1, 0) == 0;
    }
    // True when the client closes its end within the time-out (unread data is skipped).
    bool waitClientClosed(std::chrono::milliseconds timeout = 5s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        uint8_t scratch[4096];
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{clientFd_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
                return false;
            }
            const ssize_t n = ::recv(clientFd_, scratch, sizeof scratch, 0);
            if (n <= 0) {
                return true;
            }
        }
    }

    // Orderly close of the current client.
    void close() {
        if (clientFd_ >= 0) {
            ::close(clientFd_);
            clientFd_ = -1;
        }
    }
    // Abortive close: the client sees a reset.
    void reset() {
        if (clientFd_ >= 0) {
            linger l{1, 0};
            ::setsockopt(clientFd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
            close();
        }
    }

private:
    int listenFd_ = -1;
    int clientFd_ = -1;
    unsigned short port_ = 0;
};

}  // namespace kovitest

#pragma once
// A raw client socket speaking the lobby and game framing by hand, for tests
// of the server's own rules and for load.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <iterator>
#include <vector>

#include <optional>
#include <string>

#include "KoviCipher.h"
#include "LobbyEngine.h"
#include "PacketStream.h"
#include "Protocol/LobbyCmd.h"
#include "Protocol/LobbyRecords.h"
#include "Protocol/RecordCodec.h"

namespace testsupport {

// A raw client socket speaking the framing by hand.
class RawClient {
public:
    explicit RawClient(unsigned short port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~RawClient() { ::close(fd_); }
    bool connected() const { return connected_; }
    int fd() const { return fd_; }
    void raw(const std::vector<uint8_t>& bytes) {
        (void)!::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    void validate() {
        std::vector<uint8_t> v(kKoviValidateSize, 0);
        KoviCipher::getInstance()->tcpValidate(reinterpret_cast<char*>(v.data()));
        raw(v);
    }
    void packet(uint16_t mainCmd, uint16_t subCmd, const std::vector<uint8_t>& body) {
        raw(koviPackPacket(mainCmd, subCmd, body.data(), body.size()));
    }
    // Reads until `done` says so, the server closes or `timeoutMs` passes;
    // false unless `done` did.
    bool readUntil(const std::function<bool(const PacketStream::Packet&)>& done,
                   int timeoutMs = 5000) {
        // Packets read past the one wanted stay for the next call.
        while (!pending_.empty()) {
            const PacketStream::Packet p = std::move(pending_.front());
            pending_.erase(pending_.begin());
            if (done(p)) {
                return true;
            }
        }
        pollfd p{fd_, POLLIN, 0};
        while (::poll(&p, 1, timeoutMs) == 1) {
            uint8_t buf[4096];
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) {
                closed_ = true;
                return false;
            }
            std::vector<PacketStream::Packet> got;
            stream_.feed(buf, static_cast<size_t>(n), got);
            for (size_t i = 0; i < got.size(); ++i) {
                if (done(got[i])) {
                    pending_.insert(pending_.end(), std::make_move_iterator(got.begin() + i + 1),
                                    std::make_move_iterator(got.end()));
                    return true;
                }
            }
        }
        return false;
    }
    // Packets until the server closes or nothing comes for a while; closed()
    // tells which.
    std::vector<PacketStream::Packet> read(int quietMs = 2000) {
        std::vector<PacketStream::Packet> out;
        pollfd p{fd_, POLLIN, 0};
        while (::poll(&p, 1, quietMs) == 1) {
            uint8_t buf[4096];
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) {
                closed_ = true;
                break;
            }
            stream_.feed(buf, static_cast<size_t>(n), out);
            quietMs = 200;
        }
        return out;
    }
    bool closed() const { return closed_; }

private:
    int fd_ = -1;
    bool connected_ = false;
    bool closed_ = false;
    PacketStream stream_;
    std::vector<PacketStream::Packet> pending_;
};

// Signs a visitor in on a fresh connection the way the client does; the user
// id once the lobby accepted it, nullopt when refused or lost.
inline std::optional<uint32_t> signInVisitor(
    unsigned short port, const std::string& machineId,
    const Digest16& digest = defaultVisitorPasswordDigest(), int timeoutMs = 5000) {
    RawClient c(port);
    if (!c.connected()) {
        return std::nullopt;
    }
    CMD_MB_LogonOtherPlatform req;
    fillVisitorLogonRequest(req, "raw-client", machineId.c_str(), machineId.c_str(), 0, digest);
    c.validate();
    const auto body = rec::encode(req);
    c.packet(MDM_MB_LOGON, SUB_MB_LOGON_OTHERPLATFORM, {body.begin(), body.end()});
    std::optional<uint32_t> userId;
    c.readUntil(
        [&](const PacketStream::Packet& p) {
            if (p.mainCmd == MDM_MB_LOGON && p.subCmd == SUB_MB_LOGON_SUCCESS &&
                p.body.size() == LobbyLogonSuccess::SIZE) {
                userId = rec::decode<LobbyLogonSuccess>(p.body.data(), p.body.size()).userId;
                return true;
            }
            return p.mainCmd == MDM_MB_LOGON;  // a refusal
        },
        timeoutMs);
    return userId;
}

}  // namespace testsupport

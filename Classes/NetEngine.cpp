/*
 * Runs the client's packet traffic on top of CCNetDelegate's connection. Outgoing commands are
 * packed by koviPackPacket and passed to send(). Incoming bytes collect in stream_, from which
 * each complete packet goes through UnPack to the registered receiver. Connection events reach the
 * same receiver, so one must be registered before connecting. The receiver pointer is atomic
 * because the main thread sets it and the connection thread reads it.
 */
#include "NetEngine.h"

#include <cassert>
#include <cctype>
#include <cstring>
#include <vector>

#include "KoviCipher.h"
#include "NetLog.h"
#include "Protocol/Encoding.h"

namespace {
NetEngine* gInstance = nullptr;
}

NetEngine* NetEngine::getInstance() {
    if (gInstance == nullptr) {
        gInstance = new NetEngine();
    }
    return gInstance;
}

void NetEngine::destroyInstance() {
    // The destructor joins the connection thread before the pointer is cleared. A later
    // getInstance() builds a new engine, which has no receiver until registDelegate() is called
    // again.
    delete gInstance;
    gInstance = nullptr;
}

NetEngine::NetEngine() = default;

NetEngine::~NetEngine() {
    // The thread calls our overrides; it must be gone before they are.
    stopAndJoinThread();
}

void NetEngine::registDelegate(NetEngineDelegate* delegate) {
    // The release store pairs with the acquire load in receiver(), so the connection thread sees a
    // fully built receiver object.
    m_netEngineDelegate.store(delegate, std::memory_order_release);
}

NetEngineDelegate* NetEngine::receiver() const {
    NetEngineDelegate* d = m_netEngineDelegate.load(std::memory_order_acquire);
    assert(d != nullptr && "m_netEngineDelegate != nullptr");
    return d;
}

std::string NetEngine::serverAddress(const char* host) {
    if (host == nullptr || host[0] == 0) {
        return {};
    }
    if (std::isdigit(static_cast<unsigned char>(host[0]))) {
        return std::strlen(host) <= kMaxDottedHost ? std::string(host) : std::string();
    }
    return resolveHostIPv4(host);
}

bool NetEngine::connectServer(const char* ip, unsigned short port) {
    if (!TryGetConnectionResource()) {
        return false;
    }
    setInetAddress(CCInetAddress(ip, port));
    const bool started = connect();
    // Only a failed start gives the resource back here; after a successful one it is still held on
    // return.
    if (!started) {
        RelConnectionResource();
    }
    return started;
}

bool NetEngine::disconnectServer() {
    // Events run with this mutex held, so the disconnect cannot cut into a running callback. By
    // the lock order, the caller must not already hold the lobby or game-room mutex.
    GetNetThreadMutex();
    disconnect();
    RelNetThreadMutex();
    return true;
}

void NetEngine::NetSendData(int mainCmd, int subCmd, const void* data, int length) {
    if (!isConnected()) {
        return;
    }
    // A negative length must become 0 before the cast, or it would turn into a huge size_t.
    const size_t size = data != nullptr && length > 0 ? static_cast<size_t>(length) : 0;
    const std::vector<uint8_t> packet =
        koviPackPacket(static_cast<uint16_t>(mainCmd), static_cast<uint16_t>(subCmd), data, size);
    if (packet.empty()) {
        NetLog::getInstance()->log("NetSendData: %d bytes for %d/%d do not fit a packet", length,
                                   mainCmd, subCmd);
        return;
    }
    send(reinterpret_cast<const char*>(packet.data()), static_cast<unsigned int>(packet.size()));
}

void NetEngine::TCPValidate() {
    if (!isConnected()) {
        return;
    }
    char packet[kKoviValidateSize] = {};
    // The validation packet is passed to send() as tcpValidate fills it, without going through
    // koviPackPacket.
    KoviCipher::getInstance()->tcpValidate(packet);
    send(packet, sizeof packet);
}

void NetEngine::UnPack(char* buffer, int start, int size) {
    assert(buffer != nullptr && "data != nullptr");
    KoviPacketView view;
    if (!koviUnpackPacket(reinterpret_cast<uint8_t*>(buffer) + start, static_cast<size_t>(size),
                          view)) {
        return;
    }
    // Main command 0 is connection-level traffic, never the receiver's business.
    if (view.mainCmd == 0) {
        return;
    }
    // The receiver keeps this buffer, so it needs its own copy: the receive space is reused after
    // compact(). With bodyLength 0, new[] still returns a pointer that delete[] accepts.
    char* body = new char[view.bodyLength];
    std::memcpy(body, view.body, view.bodyLength);
    onServerMessage(view.mainCmd, view.subCmd, body, static_cast<int>(view.bodyLength));
}

void NetEngine::onServerMessage(int mainCmd, int subCmd, char* body, int length) {
    receiver()->onServerMessageReceived(mainCmd, subCmd, body, length);
}

void NetEngine::onMessageReceived(const char* data, unsigned int length) {
    if (length == 0) {
        return;
    }
    if (stream_.append(data, length) == PacketStream::Status::Broken) {
        failBrokenStream();
        return;
    }
    uint8_t* packet = nullptr;
    size_t size = 0;
    PacketStream::Status status;
    // One read may complete several packets or none, so the loop runs until the stream stops
    // yielding them.
    while ((status = stream_.next(packet, size)) == PacketStream::Status::Packet) {
        UnPack(reinterpret_cast<char*>(packet), 0, static_cast<int>(size));
    }
    if (status == PacketStream::Status::Broken) {
        failBrokenStream();
        return;
    }
    // Must wait until the loop is done, because compacting moves the bytes that packet points to.
    stream_.compact();
}

void NetEngine::failBrokenStream() {
    // Packets before the fault have been dispatched; what follows cannot be
    // framed, so the link ends as a socket error.
    eng::logPrint(eng::LogLevel::Error, "Kovi.C", "broken stream from %s: %s",
                  getInetAddress().getHostAddress(), stream_.error().c_str());
    failConnection(DISC_REASON_SOCKET_ERROR);
}

void NetEngine::onConnected() {
    // Bytes left from an earlier connection belong to no packet of this one.
    stream_.reset();
    // Queued before the receiver is told, so whatever it sends from onServerConnected() follows
    // the validation packet.
    TCPValidate();
    receiver()->onServerConnected();
}

void NetEngine::onConnectTimeout() {
    receiver()->onServerDisconnected(DISC_REASON_CONNECT_TIMEOUT);
}

void NetEngine::onDisconnected(ENUM_DISC_REASON reason) {
    receiver()->onServerDisconnected(reason);
}

void NetEngine::onExceptionCaught(CCSocketStatus) {
    receiver()->onServerDisconnected(DISC_REASON_SOCKET_ERROR);
}

void NetEngine::onLostServerHeartBeat() {
    receiver()->onServerDisconnected(DISC_REASON_HEARTBEAT_LOST);
}

void NetEngine::onSendHeartBeat() {
    if (!isConnected()) {
        return;
    }
    // A heartbeat is a packet with command 0/0 and no body; UnPack drops incoming packets of main
    // command 0 in turn.
    NetSendData(0, 0, nullptr, 0);
}

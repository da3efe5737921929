#pragma once
// The client's one TCP connection: connects, sends the validation packet
// first, frames and enciphers outgoing packets, reassembles and deciphers
// incoming ones and hands each to the one registered receiver.
// Lock order: net-thread mutex (GetNetThreadMutex) before the lobby or
// game-room mutex.
#include <string>

#include "CCNetDelegate.h"
#include "PacketStream.h"
#include "Protocol/DiscReason.h"

// The receiver of the transport's events (LobbyEngine, GameRoom). All three
// run on the connection thread with the net-thread mutex held.
class NetEngineDelegate {
public:
    // The link is up; the validation packet is already queued.
    virtual void onServerConnected() = 0;
    // The link failed or was lost; never for a local stop.
    virtual void onServerDisconnected(ENUM_DISC_REASON reason) = 0;
    // One packet. body is a new[] buffer of exactly length bytes (also when
    // length is 0) that now belongs to the receiver: release it with delete[].
    virtual void onServerMessageReceived(int mainCmd, int subCmd, char* body, int length) = 0;

protected:
    ~NetEngineDelegate() = default;
};

class NetEngine : public CCNetDelegate {
public:
    // Main thread. The process-wide transport, created on first use.
    static NetEngine* getInstance();
    static void destroyInstance();

    // Tests and tools may make their own; the client uses getInstance().
    NetEngine();
    ~NetEngine() override;

    // Main thread, while no connection exists.
    void registDelegate(NetEngineDelegate* delegate);
    NetEngineDelegate* getDelegate() const { return m_netEngineDelegate.load(); }

    // Main thread. The address to connect to: a host that starts with a digit
    // is taken as it is (at most kMaxDottedHost characters), any other name is
    // resolved. Empty when it is neither.
    static constexpr size_t kMaxDottedHost = 127;
    static std::string serverAddress(const char* host);
    // Main thread; takes only the resource mutex. False at once while the
    // previous connection still holds the transport, or when the connect
    // cannot start (the transport is then free again).
    bool connectServer(const char* ip, unsigned short port);
    // Main thread. Ends the connection under the net-thread mutex; no event.
    bool disconnectServer();

    // Net-thread mutex held. Frames and queues one packet while connected;
    // dropped silently otherwise. A null data counts as length 0.
    void NetSendData(int mainCmd, int subCmd, const void* data, int length);
    // Connection thread. Queues the validation packet.
    void TCPValidate();

    // Connection thread. Deciphers and dispatches the packet of size bytes at start.
    void UnPack(char* buffer, int start, int size);
    // Connection thread. Forwards to the receiver.
    void onServerMessage(int mainCmd, int subCmd, char* body, int length);

    // Events from CCNetDelegate: connection thread, net-thread mutex held.
    void onMessageReceived(const char* data, unsigned int length) override;
    void onConnected() override;
    void onConnectTimeout() override;
    void onDisconnected(ENUM_DISC_REASON reason) override;
    void onExceptionCaught(CCSocketStatus status) override;
    void onLostServerHeartBeat() override;
    void onSendHeartBeat() override;

private:
    NetEngineDelegate* receiver() const;
    void failBrokenStream();

    PacketStream stream_;
    std::atomic<NetEngineDelegate*> m_netEngineDelegate{nullptr};
};

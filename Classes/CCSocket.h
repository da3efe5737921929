#pragma once
// A non-blocking IPv4 TCP socket. Not thread-safe: CCNetDelegate uses it
// under its net-thread mutex, or while no connection thread exists.
#include "CCInetAddress.h"

enum CCSocketStatus : int {
    CCSOCKET_CONNECTED = 1,
    CCSOCKET_CONNECTING = 2,
    CCSOCKET_ERROR = 4,
};

class CCSocket {
public:
    // What ccRead and ccWrite return when the call would block or was
    // interrupted: not an error, try again at the next step.
    static constexpr int kTryAgain = -2;

    CCSocket() = default;
    virtual ~CCSocket();
    CCSocket(const CCSocket&) = delete;
    CCSocket& operator=(const CCSocket&) = delete;

    // Opens a fresh non-blocking TCP socket with TCP_NODELAY (closing an open one).
    bool ccInit();
    // Starts the connect to the address; true when done or in progress.
    bool ccConnect();
    // Bytes read, 0 on an orderly close, -1 on an error, kTryAgain.
    int ccRead(char* buffer, int size);
    // Bytes written, -1 on an error, kTryAgain. Never raises SIGPIPE.
    int ccWrite(const char* data, int length);
    bool ccIsReadable() const;
    bool ccIsWritable() const;
    CCSocketStatus ccIsConnected() const;
    void ccClose();
    void ccDisconnect() { ccClose(); }

    void setInetAddress(const CCInetAddress& address) { m_oInetAddress = address; }
    const CCInetAddress& getInetAddress() const { return m_oInetAddress; }
    int descriptor() const { return m_uSocket; }
    // errno of the last failed ccRead/ccWrite/ccConnect, for log lines.
    int lastError() const { return m_lastError; }

private:
    bool selectOne(bool forWrite) const;

    int m_uSocket = -1;
    CCInetAddress m_oInetAddress;
    int m_lastError = 0;
};

/*
 * Wraps one non-blocking TCP descriptor, where -1 means closed. ccConnect opens the socket if
 * needed and only starts the handshake; the caller then polls ccIsConnected until it reports
 * success or an error. After that ccRead and ccWrite move what the kernel can take or give at
 * once, without waiting.
 */
#include "CCSocket.h"

#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "engine/Log.h"

namespace {
bool isTransient(int err) {
    return err == EAGAIN || err == EWOULDBLOCK || err == EINTR;
}
}  // namespace

CCSocket::~CCSocket() {
    ccClose();
}

bool CCSocket::ccInit() {
    ccClose();
    m_uSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (m_uSocket < 0) {
        m_uSocket = -1;
        eng::debugLog("create socket failed");
        return false;
    }
    const int flags = fcntl(m_uSocket, F_GETFL, 0);
    // Adds O_NONBLOCK to the flags already set. Without it connect, recv and send could block the
    // calling thread.
    if (flags < 0 || fcntl(m_uSocket, F_SETFL, flags | O_NONBLOCK) < 0) {
        eng::debugLog("set unblocking failed");
        ccClose();
        return false;
    }
    int one = 1;
    if (setsockopt(m_uSocket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) < 0) {
        eng::debugLog("set nodelay failed");
        ccClose();
        return false;
    }
    return true;
}

bool CCSocket::ccConnect() {
    if (m_oInetAddress.sin_addr.s_addr == 0 || m_oInetAddress.sin_port == 0) {
        eng::logPrint(eng::LogLevel::Error, "Kovi.C", "assertion failed: connect to %s",
                      m_oInetAddress.getHostAddress());
    }
    // A socket that is already open is reused; only a closed one is created here.
    if (m_uSocket < 0 && !ccInit()) {
        return false;
    }
    int rc;
    do {
        rc = ::connect(m_uSocket, m_oInetAddress, sizeof(sockaddr_in));
    } while (rc < 0 && errno == EINTR);
    // A non-blocking connect normally returns EINPROGRESS; its outcome is read later by
    // ccIsConnected.
    if (rc == 0 || errno == EINPROGRESS) {
        return true;
    }
    m_lastError = errno;
    return false;
}

int CCSocket::ccRead(char* buffer, int size) {
    if (m_uSocket < 0) {
        return -1;
    }
    const ssize_t n = ::recv(m_uSocket, buffer, static_cast<size_t>(size), 0);
    if (n < 0) {
        m_lastError = errno;
        // errno is saved even for a transient result, so lastError may hold EAGAIN after
        // kTryAgain.
        return isTransient(m_lastError) ? kTryAgain : -1;
    }
    return static_cast<int>(n);
}

int CCSocket::ccWrite(const char* data, int length) {
    if (m_uSocket < 0) {
        return -1;
    }
    // A peer that has gone must not end the process with SIGPIPE.
    const ssize_t n = ::send(m_uSocket, data, static_cast<size_t>(length), MSG_NOSIGNAL);
    if (n < 0) {
        m_lastError = errno;
        return isTransient(m_lastError) ? kTryAgain : -1;
    }
    // May be less than length: if the kernel takes 600 of 1000 bytes, this returns 600 and the
    // caller must send the other 400 later.
    return static_cast<int>(n);
}

bool CCSocket::selectOne(bool forWrite) const {
    if (m_uSocket < 0) {
        return false;
    }
    // poll rather than select: a descriptor above FD_SETSIZE stays safe.
    pollfd p{m_uSocket, static_cast<short>(forWrite ? POLLOUT : POLLIN), 0};
    // A zero timeout makes this a pure check; a failed poll counts as not ready.
    if (::poll(&p, 1, 0) <= 0) {
        return false;
    }
    // An error or hang-up counts as readable, so the read reports it.
    const short want = forWrite ? POLLOUT : (POLLIN | POLLHUP | POLLERR);
    return (p.revents & want) != 0;
}

bool CCSocket::ccIsReadable() const {
    return selectOne(false);
}

bool CCSocket::ccIsWritable() const {
    return selectOne(true);
}

CCSocketStatus CCSocket::ccIsConnected() const {
    if (m_uSocket < 0) {
        return CCSOCKET_ERROR;
    }
    pollfd p{m_uSocket, POLLOUT, 0};
    const int rc = ::poll(&p, 1, 0);
    // Nothing reported yet, or poll itself failed: still connecting, so the caller's own time
    // limit has to end the wait.
    if (rc <= 0 || (p.revents & (POLLOUT | POLLERR | POLLHUP)) == 0) {
        return CCSOCKET_CONNECTING;
    }
    int err = 0;
    socklen_t len = sizeof err;
    // Writability alone does not prove success, since a refused connect also wakes poll. SO_ERROR
    // tells them apart, and reading it clears the pending error.
    if (getsockopt(m_uSocket, SOL_SOCKET, SO_ERROR, &err, &len) < 0) {
        return CCSOCKET_ERROR;
    }
    // Any pending error (refused, timed out, unreachable) fails the connect now.
    return err == 0 ? CCSOCKET_CONNECTED : CCSOCKET_ERROR;
}

void CCSocket::ccClose() {
    if (m_uSocket >= 0) {
        ::close(m_uSocket);
        // Makes a second close harmless; the kernel may already have given the old number to
        // another descriptor.
        m_uSocket = -1;
    }
}

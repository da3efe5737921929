#pragma once
// An IPv4 peer address: the platform's sockaddr_in with a few helpers.
#include <netinet/in.h>
#include <sys/socket.h>

class CCInetAddress : public sockaddr_in {
public:
    CCInetAddress();
    CCInetAddress(const char* ip, unsigned short port);
    explicit CCInetAddress(const sockaddr* address);
    virtual ~CCInetAddress() = default;
    CCInetAddress(const CCInetAddress&) = default;
    CCInetAddress& operator=(const CCInetAddress&) = default;

    // Dotted text; an invalid text gives the all-ones address.
    void setIp(const char* ip);
    // Already in network order.
    void setIp(unsigned int ip);
    // Host order.
    void setPort(unsigned short port);
    // Resolves the name to its first IPv4 address; unchanged when it does not resolve.
    void setHost(const char* name);

    // Dotted text of the address (a per-thread buffer that the next call overwrites).
    const char* getIp() const;
    unsigned short getPort() const;
    // "ip:port" in a per-thread buffer of 64 characters that the next call overwrites.
    const char* getHostAddress() const;
    int getLength() const { return static_cast<int>(sizeof(sockaddr_in)); }

    operator sockaddr*() { return reinterpret_cast<sockaddr*>(static_cast<sockaddr_in*>(this)); }
    operator const sockaddr*() const {
        return reinterpret_cast<const sockaddr*>(static_cast<const sockaddr_in*>(this));
    }
};

/*
 * Keeps an IPv4 address and port in network byte order in the sockaddr_in base, ready for socket
 * calls. Constructors zero it and set AF_INET before any setter runs. Text getters format into
 * per-thread buffers.
 */
#include "CCInetAddress.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "Protocol/Encoding.h"

CCInetAddress::CCInetAddress() : sockaddr_in{} {
    sin_family = AF_INET;
}

CCInetAddress::CCInetAddress(const char* ip, unsigned short port) : CCInetAddress() {
    setIp(ip);
    setPort(port);
}

CCInetAddress::CCInetAddress(const sockaddr* address) : CCInetAddress() {
    if (address != nullptr) {
        // The virtual destructor gives the object a vtable pointer, which a copy to plain this
        // would overwrite; the cast targets the base. The source must hold a full sockaddr_in.
        std::memcpy(static_cast<sockaddr_in*>(this), address, sizeof(sockaddr_in));
    }
}

void CCInetAddress::setIp(const char* ip) {
    sin_addr.s_addr = ip ? inet_addr(ip) : INADDR_NONE;
}

void CCInetAddress::setIp(unsigned int ip) {
    sin_addr.s_addr = ip;
}

void CCInetAddress::setPort(unsigned short port) {
    sin_port = htons(port);
}

void CCInetAddress::setHost(const char* name) {
    const std::string address = resolveHostIPv4(name);
    if (!address.empty()) {
        setIp(address.c_str());
    }
}

const char* CCInetAddress::getIp() const {
    thread_local char text[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &sin_addr, text, sizeof text);
    return text;
}

unsigned short CCInetAddress::getPort() const {
    return ntohs(sin_port);
}

const char* CCInetAddress::getHostAddress() const {
    thread_local char text[64];
    // At most 15 + 1 + 5 = 21 characters plus the terminator, so nothing is cut off.
    std::snprintf(text, sizeof text, "%s:%u", getIp(), unsigned{getPort()});
    return text;
}

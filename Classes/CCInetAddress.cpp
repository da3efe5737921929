#include "CCInetAddress.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <cstdio>
#include <cstring>

CCInetAddress::CCInetAddress() : sockaddr_in{} {
    sin_family = AF_INET;
}

CCInetAddress::CCInetAddress(const char* ip, unsigned short port) : CCInetAddress() {
    setIp(ip);
    setPort(port);
}

CCInetAddress::CCInetAddress(const sockaddr* address) : CCInetAddress() {
    if (address != nullptr) {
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
    if (name == nullptr) {
        return;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0 || found == nullptr) {
        return;
    }
    sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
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
    std::snprintf(text, sizeof text, "%s:%u", getIp(), unsigned{getPort()});
    return text;
}

#include "LobbyAddress.h"

#include "LobbyEngine.h"
#include "Protocol/LobbyCmd.h"

namespace {

struct Address {
    std::string host = lobbyServerHost(nullptr, nullptr);
    unsigned short port = kLobbyServerPort;
};

Address& address() {
    static Address a;
    return a;
}

}  // namespace

const char* LobbyAddress::host() {
    return address().host.c_str();
}

unsigned short LobbyAddress::port() {
    return address().port;
}

void LobbyAddress::set(std::string host, unsigned short port) {
    address().host = std::move(host);
    address().port = port;
}

void LobbyAddress::reset() {
    address() = Address{};
}

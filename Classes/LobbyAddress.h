#pragma once
// Where the screens reach the lobby server: the host chosen at start-up
// (lobbyServerHost: option, environment, settings, build default) and port
// 8300. Tests point it at a local server on a port of their own. Main thread.
#include <string>

class LobbyAddress {
public:
    static const char* host();
    static unsigned short port();
    static void set(std::string host, unsigned short port);
    // Back to the build's default host and port 8300.
    static void reset();
};

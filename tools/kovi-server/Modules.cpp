#include "Modules.h"

#include <cstdio>

#include "GameServer.h"
#include "LobbyServer.h"
#include "WebServer.h"

namespace kovi::server {

void announceListening(const char* what, const std::string& host, int port, int kind) {
    if (kind != 0) {
        std::printf("{\"listening\":\"%s\",\"kind\":%d,\"address\":\"%s\",\"port\":%d}\n", what,
                    kind, host.c_str(), port);
    } else {
        std::printf("{\"listening\":\"%s\",\"address\":\"%s\",\"port\":%d}\n", what, host.c_str(),
                    port);
    }
    std::fflush(stdout);
}

// Start order matters: a module that binds game rooms comes before the lobby
// only if it must fix ports first; the lobby reads the directory at each
// sign-in, so any order works. Add a module here, one line.
std::vector<std::unique_ptr<Module>> makeModules() {
    std::vector<std::unique_ptr<Module>> modules;
    modules.push_back(std::make_unique<LobbyModule>());
    modules.push_back(std::make_unique<GameModule>());
    modules.push_back(std::make_unique<WebModule>());
    return modules;
}

}  // namespace kovi::server

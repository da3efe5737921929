#pragma once
// Ends a test's network clients: the connection (and its thread) is gone and
// the next test starts with a free transport, new clients and no callbacks of
// the last screen. A transport thread that is never joined is reported as a
// leak by ThreadSanitizer.
#include <chrono>

#include "Game/ZarnikGameRoom.h"
#include "LobbyEngine.h"
#include "NetEngine.h"

namespace testsupport {

inline void endNetworkClients() {
    NetEngine::getInstance()->disconnectServer();
    NetEngine::getInstance()->waitForConnectionResource(std::chrono::seconds(10));
    ZarnikGameRoom::destroyInstance();
    LobbyEngine::destroyInstance();
    NetEngine::destroyInstance();  // joins the connection thread
    LobbyEngine::getInstance()->registNetEngine(NetEngine::getInstance());
}

}  // namespace testsupport

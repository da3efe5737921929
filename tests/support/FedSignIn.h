#pragma once
// The lobby's sign-in answer handed to the lobby client as its connection
// thread would hand it over: the client then knows this user, and a game
// room's logon names it, without a lobby server.
#include <cstdint>
#include <cstring>

#include "LobbyEngine.h"
#include "Protocol/LobbyCmd.h"
#include "Protocol/LobbyRecords.h"
#include "Protocol/RecordCodec.h"

namespace testsupport {

inline void feedSignIn(uint32_t userId, int64_t gold) {
    LobbyLogonSuccess ok;
    ok.userId = userId;
    ok.gameId = 1000 + userId;
    ok.gold = gold;
    const auto b = rec::encode(ok);
    char* copy = new char[b.size()];  // the client takes it over
    std::memcpy(copy, b.data(), b.size());
    LobbyEngine::getInstance()->onServerMessageReceived(MDM_MB_LOGON, SUB_MB_LOGON_SUCCESS, copy,
                                                        static_cast<int>(b.size()));
}

}  // namespace testsupport

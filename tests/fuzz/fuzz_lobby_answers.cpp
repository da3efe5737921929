// Arbitrary answer packets (main 100, 101 and 3, any sub, any length) handed
// to the lobby client's answer handling, results read back by the callbacks.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "LobbyEngine.h"
#include "NetEngine.h"
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"

namespace {

// Known subs first, so most inputs reach a handler.
constexpr uint16_t kSubs[] = {100, 101, 200, 900, 901, 200, 301, 403, 405,
                              406, 408, 517, 513, 515, 501, 4,   0};
constexpr int kMains[] = {MDM_MB_LOGON, MDM_MB_SERVER_LIST, MDM_GP_USER_SERVICE};

struct Harness {
    // The callbacks capture this, so the harness must stay at one address for as long as the lobby
    // can call them.
    Harness() {
        eng::setLogLevel(eng::LogLevel::Error);
        lobby.registNetEngine(&net);
        lobby.registRegistOrLogonCallback([this](CMD_MB_LogonRsp r) {
            sink += r.accepted() ? r.success().nickName.toUtf8().size() : r.refusalText().size();
        });
        lobby.registRoomListCallback([this](CMD_MB_RoomList l) {
            tagGameServer room;
            for (int i = 0; i < l.count; ++i) {
                if (lobby.getRoomInfo(room, i)) {
                    sink += room.address.toUtf8().size();
                }
            }
            // The lookup by kind runs even when the list is empty, so its no-match path gets input
            // too.
            lobby.getRoomByKind(room, 109, 0);
        });
        lobby.registUserServiceCallback([this](CMD_GP_UserServiceRsp r) {
            sink += r.message().size();
            for (uint16_t t = 0; t <= 10; ++t) {
                sink += r.detail(t).size();
            }
        });
    }
    NetEngine net;
    LobbyEngine lobby;
    // Adding up the sizes gives each converted text a use.
    size_t sink = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built on the first input and never deleted, so the lobby's state carries over from one input
    // to the next.
    static Harness* h = new Harness();
    size_t at = 0;
    // Each packet starts with four bytes: the main pick, the sub pick and a little-endian length.
    // Fewer than four left over end the input.
    while (at + 4 <= size) {
        const uint8_t pick = data[at];
        const int mainCmd = kMains[pick % 3];
        // A second byte below 200 picks from the table; otherwise it is the low byte of the sub
        // and pick the high one. Bytes 3 and 200 give kMains[0] with sub 968.
        uint16_t sub = data[at + 1] < 200 ? kSubs[data[at + 1] % (sizeof kSubs / 2)]
                                          : static_cast<uint16_t>(data[at + 1] | pick << 8);
        size_t len = data[at + 2] | size_t{data[at + 3]} << 8;
        at += 4;
        if (len > size - at) {
            len = size - at;
        }
        // The block is exactly len bytes, so a memory checker can notice a read one past the end.
        // The lobby takes it over, even when empty; nothing here deletes it.
        char* body = new char[len];
        if (len) {
            std::memcpy(body, data + at, len);
        }
        at += len;
        h->lobby.onServerMessageReceived(mainCmd, sub, body, static_cast<int>(len));
    }
    uint16_t nick[32];
    h->lobby.getNickName(nick);
    // Queued results run before the return, so they are not left for the next input.
    eng::MainThreadQueue::instance().drain();
    return 0;
}

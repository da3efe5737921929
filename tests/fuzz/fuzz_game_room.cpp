// Arbitrary game-server packets (any main, sub and length, in any order)
// handed to the game-room and betting-game clients as the connection thread
// hands them over, with the results run as the main thread would.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BackGroundLock.h"
#include "Game/MirovelWheel.h"
#include "Game/ZarnikGameRoom.h"
#include "NetEngine.h"
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "engine/SettingsStore.h"

namespace {

// Picked by the first byte of a packet modulo the number of entries, so reordering or extending
// the list changes what saved inputs mean.
constexpr uint16_t kMains[] = {
    MDM_GR_LOGON, MDM_GR_CONFIG, MDM_GR_USER, MDM_GF_FRAME, MDM_GF_GAME, 0, 7};

// The callbacks hold a reference to `calls`, a local of one run, so they must not be called after
// that run returns.
void registerCallbacks(ZarnikGameRoom* room, size_t& calls) {
    // Takes arguments of any number and type, so one counter serves callbacks of different
    // signatures.
    auto count = [&calls](auto&&...) { ++calls; };
    room->registPlayerInfoCallback(count);
    room->registPlayerScoreCallback(count);
    room->registSystemMessageCallback([&calls](CMD_CM_SystemMessage m) {
        // A reader shows `length` units of the text.
        for (size_t i = 0; i < m.length; ++i) {
            // Reads each unit that `length` claims, so a length beyond the text shows up under a
            // memory checker.
            calls += m.text[i] == 0xFFFF ? 1 : 0;
        }
    });
    room->registTrumpetCallback(count);
    room->registSubGameEndCallback(count);
    room->registSubPlaceJettonCallback(count);
    room->registGameSceneStatusPlayCallback(count);
    room->registGameSceneStatusFreeCallback(count);
    room->registSubGameRecordCallback(count);
    room->registWinIndexToJettonAreaFunc(mirovel::winIndexToJettonArea);
    room->registWinIndexToWheelPosFunc(mirovel::winIndexToWheelPos);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // mkdtemp writes the final name into this array, so it must be writable and end in six X
    // characters. On failure the settings directory is left as it was.
    char dir[] = "/tmp/kovi-fuzz-room-XXXXXX";
    if (::mkdtemp(dir) != nullptr) {
        eng::SettingsStore::instance().setDirectory(dir);
    }
    eng::setLogSink([](eng::LogLevel, const std::string&, const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ZarnikGameRoom* room = ZarnikGameRoom::getInstance();
    NetEngine* engine = NetEngine::getInstance();
    room->registNetEngine(engine);
    size_t calls = 0;
    registerCallbacks(room, calls);

    // Each packet: main selector, sub (16-bit), length (16-bit), body.
    size_t at = 0;
    // A packet needs its five header bytes; a shorter tail is ignored.
    while (at + 5 <= size) {
        // The first byte does two jobs. 0x82 is 130, and 130 % 7 = 4 picks MDM_GF_GAME, while its
        // top bit puts the client in the background.
        const uint16_t mainCmd = kMains[data[at] % (sizeof kMains / sizeof kMains[0])];
        if (data[at] & 0x80) {
            BackGroundLock::getInstance()->setRunningBackground();
        } else {
            BackGroundLock::getInstance()->setRunningFront();
        }
        const uint16_t subCmd = static_cast<uint16_t>(data[at + 1] | data[at + 2] << 8);
        size_t length = static_cast<size_t>(data[at + 3] | data[at + 4] << 8);
        at += 5;
        // A length beyond the input is cut to what remains, so a claim of 65535 with 3 bytes left
        // becomes 3.
        if (length > size - at) {
            length = size - at;
        }
        // A block of exactly `length` bytes, so reading past the body leaves the allocation
        // instead of running into the next packet. For length 0 the pointer is still not null.
        char* body = new char[length];
        if (length > 0) {
            std::memcpy(body, data + at, length);
        }
        at += length;
        engine->GetNetThreadMutex();
        room->onServerMessageReceived(mainCmd, subCmd, body, static_cast<int>(length));
        engine->RelNetThreadMutex();
    }
    // Work queued by the packets runs only now, after the last of them and while the room still
    // exists.
    eng::MainThreadQueue::instance().drain();

    std::vector<tagServerGameRecord> records;
    room->getGameRecords(records);
    for (const auto& r : records) {
        calls += static_cast<size_t>(r.winArea() + 1);
    }
    int64_t all[AREA_SLOTS] = {};
    room->getAllJettons(all);
    (void)room->placeJetton(1, 1);
    // The lock outlives the run and holds the last packet's setting, which would otherwise carry
    // over into the next input.
    BackGroundLock::getInstance()->setRunningFront();
    ZarnikGameRoom::destroyInstance();
    // Making the result depend on `calls` keeps the compiler from dropping the reads above as
    // unused.
    return calls == static_cast<size_t>(-1) ? 1 : 0;
}

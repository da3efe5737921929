// Arbitrary server bytes, cut into arbitrary read sizes, through reassembly
// and unpacking: no crash, no read past a buffer, and the packets never
// depend on how the stream was cut.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "NetEngine.h"
#include "PacketStream.h"
#include "engine/Log.h"

namespace {

class Sink : public NetEngineDelegate {
public:
    void onServerConnected() override {}
    void onServerDisconnected(ENUM_DISC_REASON) override {}
    // The delegate owns body and has to delete[] it, whatever the length.
    void onServerMessageReceived(int, int, char* body, int length) override {
        if (length < 0) {
            std::abort();
        }
        // Reading the last byte through a volatile keeps the access in the build, so a memory
        // checker can catch a length larger than the block.
        volatile char touch = length > 0 ? body[length - 1] : 0;
        (void)touch;
        delete[] body;
    }
};

// When ok is false, packets still holds what was unpacked before the stream was refused.
struct Outcome {
    std::vector<PacketStream::Packet> packets;
    bool ok = true;
};

// Feeds one fresh stream in the given pieces, then the remainder in a single call. Ten bytes with
// cuts {4, 4} go in as 4, 4 and 2; with no cuts they go in whole. Nothing more is fed after a
// refusal.
Outcome run(const uint8_t* data, size_t size, const std::vector<size_t>& cuts) {
    PacketStream stream;
    Outcome out;
    size_t at = 0;
    for (size_t cut : cuts) {
        if (!out.ok || at >= size) {
            break;
        }
        const size_t n = cut < size - at ? cut : size - at;
        out.ok = stream.feed(data + at, n, out.packets);
        at += n;
    }
    if (out.ok && at < size) {
        out.ok = stream.feed(data + at, size - at, out.packets);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        eng::setLogLevel(eng::LogLevel::Error);
        eng::setLogSink([](eng::LogLevel, const std::string&, const std::string&) {});
        return true;
    }();
    (void)quiet;
    if (size < 2) {
        return 0;
    }
    // The first bytes choose the read sizes (1 to 16384, as the socket gives).
    const size_t cutCount = data[0] % 16;
    std::vector<size_t> cuts;
    size_t pos = 1;
    // Each size takes two bytes, low one first: FF 3F is 16383, which gives a read of 16384. The
    // check on pos + 1 keeps both bytes inside the input and pos no greater than size, so the
    // length below cannot wrap.
    for (size_t i = 0; i < cutCount && pos + 1 < size; ++i, pos += 2) {
        cuts.push_back(1 + ((data[pos] | (size_t{data[pos + 1]} << 8)) % 16384));
    }
    const uint8_t* stream = data + pos;
    const size_t length = size - pos;

    const Outcome whole = run(stream, length, {});
    const Outcome cut = run(stream, length, cuts);
    // A refused stream must agree as well: both runs have to fail, with the same packets unpacked
    // before the failure.
    if (whole.ok != cut.ok || whole.packets.size() != cut.packets.size()) {
        std::abort();
    }
    for (size_t i = 0; i < whole.packets.size(); ++i) {
        if (whole.packets[i].mainCmd != cut.packets[i].mainCmd ||
            whole.packets[i].subCmd != cut.packets[i].subCmd ||
            whole.packets[i].body != cut.packets[i].body) {
            std::abort();
        }
    }

    // The client's own path: NetEngine's reassembly and dispatch.
    static Sink sink;
    // The engine is kept for all inputs, and so is the static sink it points to.
    static NetEngine* net = [] {
        auto* n = new NetEngine();
        n->registDelegate(&sink);
        return n;
    }();
    // Without this, the unfinished tail of the previous input would be joined to the front of this
    // one.
    net->onConnected();  // a fresh connection: empty receive space
    size_t at = 0;
    for (size_t c : cuts) {
        if (at >= length) {
            break;
        }
        const size_t n = c < length - at ? c : length - at;
        net->onMessageReceived(reinterpret_cast<const char*>(stream + at),
                               static_cast<unsigned>(n));
        at += n;
    }
    if (at < length) {
        size_t rest = length - at;
        while (rest > 0) {
            // What the cuts did not cover still arrives in reads of at most 16384 bytes, the
            // largest size a cut can have.
            const size_t n = rest < 16384 ? rest : 16384;
            net->onMessageReceived(reinterpret_cast<const char*>(stream + at),
                                   static_cast<unsigned>(n));
            at += n;
            rest -= n;
        }
    }
    return 0;
}

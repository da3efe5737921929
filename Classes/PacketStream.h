#pragma once
// Reassembles a TCP byte stream into packets. Used by the client's NetEngine
// and by the local servers; not thread-safe (one owner, one thread).
//
// Pull style: append() the bytes of one read, then next() until it answers
// NeedMore or Broken, then compact(). A packet handed out by next() stays
// valid until the following compact(), append() or reset().
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "KoviCipher.h"

class PacketStream {
public:
    enum class Status { Packet, NeedMore, Broken };

    // The client's receive space: one incomplete packet plus one read fits many times.
    static constexpr size_t kDefaultCapacity = 163840;

    explicit PacketStream(size_t capacity = kDefaultCapacity);

    // Broken (and nothing appended) when the bytes do not fit the space.
    Status append(const void* data, size_t length);
    // The packet at the parse position, still as it travelled (bytes 4..end
    // possibly enciphered). Broken on a size field below 8; the stream stays
    // broken until reset().
    Status next(uint8_t*& packet, size_t& size);
    // Moves the incomplete rest to the front of the space.
    void compact();
    // Forgets everything, the broken mark included (a new connection).
    void reset();

    size_t buffered() const { return length_ - parse_; }
    bool broken() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

    // Server-side convenience: appends, then deciphers and copies every
    // complete packet into `out`. False on a broken stream; the packets before
    // the fault are still in `out`.
    struct Packet {
        uint16_t mainCmd = 0;
        uint16_t subCmd = 0;
        std::vector<uint8_t> body;
    };
    bool feed(const void* data, size_t length, std::vector<Packet>& out);

private:
    std::unique_ptr<uint8_t[]> space_;
    size_t capacity_;
    size_t length_ = 0;  // bytes in the space
    size_t parse_ = 0;   // offset of the next packet
    std::string error_;
};

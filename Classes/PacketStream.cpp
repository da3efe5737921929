/*
 * Cuts a byte stream into packets by the size field in each header. Bytes enter at length_ and
 * packets leave at parse_, with parse_ <= length_ <= capacity_ throughout. A non-empty error_ is
 * the broken mark, and it blocks append() and next() until reset().
 */
#include "PacketStream.h"

#include <cstdio>
#include <cstring>

PacketStream::PacketStream(size_t capacity) : space_(new uint8_t[capacity]), capacity_(capacity) {}

PacketStream::Status PacketStream::append(const void* data, size_t length) {
    if (broken()) {
        return Status::Broken;
    }
    if (length == 0) {
        return Status::NeedMore;
    }
    // Written as a subtraction so that a huge length cannot overflow a sum. Packets already handed
    // out still take up room until compact().
    if (length > capacity_ - length_) {
        // Cannot happen with 16 KB reads and 64 KB packets, but a caller with
        // bigger reads must not write past the space.
        char text[96];
        std::snprintf(text, sizeof text, "%zu bytes do not fit the receive space (%zu of %zu used)",
                      length, length_, capacity_);
        error_ = text;
        return Status::Broken;
    }
    std::memcpy(space_.get() + length_, data, length);
    length_ += length;
    return Status::NeedMore;
}

PacketStream::Status PacketStream::next(uint8_t*& packet, size_t& size) {
    if (broken()) {
        return Status::Broken;
    }
    if (length_ - parse_ < kKoviHeaderSize) {
        return Status::NeedMore;
    }
    const uint8_t* head = space_.get() + parse_;
    // The size is little-endian and includes the header: bytes 0x0C 0x01 give 12 + 256 = 268.
    const size_t packetSize = head[2] | (size_t{head[3]} << 8);
    // A size of 0 would leave parse_ in place and make the caller's loop endless.
    if (packetSize < kKoviHeaderSize) {
        char text[64];
        std::snprintf(text, sizeof text, "size field %zu is below the header size", packetSize);
        error_ = text;
        return Status::Broken;
    }
    // parse_ stays on the header, so the same packet is tried again after the next append().
    if (length_ - parse_ < packetSize) {
        return Status::NeedMore;
    }
    packet = space_.get() + parse_;
    size = packetSize;
    parse_ += packetSize;
    return Status::Packet;
}

void PacketStream::compact() {
    const size_t rest = length_ - parse_;
    if (rest > 0 && parse_ > 0) {
        // The ranges may overlap, hence memmove. With length_ 300 and parse_ 268, 32 bytes move to
        // the front.
        std::memmove(space_.get(), space_.get() + parse_, rest);
    }
    length_ = rest;
    parse_ = 0;
}

void PacketStream::reset() {
    length_ = 0;
    parse_ = 0;
    error_.clear();
}

bool PacketStream::feed(const void* data, size_t length, std::vector<Packet>& out) {
    if (append(data, length) == Status::Broken) {
        return false;
    }
    uint8_t* packet = nullptr;
    size_t size = 0;
    Status status;
    while ((status = next(packet, size)) == Status::Packet) {
        KoviPacketView view;
        koviUnpackPacket(packet, size, view);
        out.push_back({view.mainCmd, view.subCmd,
                       std::vector<uint8_t>(view.body, view.body + view.bodyLength)});
    }
    compact();
    return status != Status::Broken;
}

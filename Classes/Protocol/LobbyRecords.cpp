/*
 * Turns lobby answers of varying length into fixed-size records, reads their texts as UTF-8 and
 * builds the wire form of a personal-details change. An answer enters through a make function or
 * unpackIndividual, which cut it to the record and leave the rest zero, so the getters can read at
 * fixed offsets without the received length. kPersonalDetailFields serves both directions, placing
 * the descriptors of a request and the fields of an unpacked answer.
 */
#include "Protocol/LobbyRecords.h"

#include <algorithm>
#include <cstring>

namespace {

// Bytes outside the copied range keep their value; the zero tail comes from the callers' freshly
// initialised arrays. A 300-byte body at offset 1 of 261 bytes is cut to 260.
template <size_t Size>
void copyCut(std::array<uint8_t, Size>& out, size_t at, const void* body, size_t length) {
    if (body == nullptr || at >= Size) {
        return;
    }
    const size_t n = std::min(length, Size - at);
    if (n > 0) {
        std::memcpy(out.data() + at, body, n);
    }
}

// A UTF-16 text at `at` of `bytes`, stopping at its zero, the end of the bytes
// or maxUnits.
std::string textAt(const uint8_t* bytes, size_t size, size_t at, size_t maxUnits) {
    // Also keeps the unsigned size - at below from wrapping.
    if (at >= size) {
        return {};
    }
    const size_t units = std::min(maxUnits, (size - at) / 2);
    // Copied into aligned units first, as a text may start at an odd address.
    std::vector<uint16_t> text(units);
    wire::Reader(bytes, size).utf16(at, text.data(), units);
    return kovi::utf16ToUtf8(text.data(), units);
}

}  // namespace

const PersonalDetailField* personalDetailField(uint16_t type) {
    // The table is in form order, not type order (type 3 is at index 1), so a type cannot serve as
    // the index.
    for (const auto& f : kPersonalDetailFields) {
        if (f.type == type) {
            return &f;
        }
    }
    return nullptr;
}

CMD_GP_ModifyIndividualReq& CMD_GP_ModifyIndividualReq::operator=(
    const CMD_GP_ModifyIndividualUserReq& form) {
    const auto plain = rec::encode(form);
    bytes.fill(0);
    // 71 is the leading byte, the 4-byte user id and the 66-byte digest.
    std::memcpy(bytes.data(), plain.data(), 71);
    wire::Writer w(bytes.data(), bytes.size());
    // Each descriptor adds a 4-byte header, so wire offsets drift from form offsets: the second
    // field moves from 135 to 139, the ninth from 931 to 963.
    for (const auto& f : kPersonalDetailFields) {
        w.u16(f.wireOffset, f.bytes);
        w.u16(f.wireOffset + 2, f.type);
        w.bytes(f.wireOffset + 4, plain.data() + f.formOffset, f.bytes);
    }
    return *this;
}

CMD_MB_LogonRsp CMD_MB_LogonRsp::make(bool accepted, const void* body, size_t length) {
    CMD_MB_LogonRsp rsp;
    rsp.bytes[0] = accepted ? 1 : 0;
    copyCut(rsp.bytes, 1, body, length);
    return rsp;
}

int32_t CMD_MB_LogonRsp::refusalCode() const {
    // Does not check accepted(); after an accepted sign-in these bytes are account data, not a
    // code.
    return wire::Reader(payload(), PAYLOAD).i32(0);
}

std::string CMD_MB_LogonRsp::refusalText(size_t maxUnits) const {
    return textAt(payload(), PAYLOAD, LobbyLogonFailure::TEXT_OFFSET, maxUnits);
}

CMD_GP_UserServiceRsp CMD_GP_UserServiceRsp::make(int kind, const void* body, size_t length) {
    CMD_GP_UserServiceRsp rsp;
    rsp.kind = kind;
    copyCut(rsp.payload, 0, body, length);
    return rsp;
}

CMD_GP_UserServiceRsp CMD_GP_UserServiceRsp::unpackIndividual(const void* body, size_t length) {
    CMD_GP_UserServiceRsp rsp;
    rsp.kind = USER_SERVICE_INDIVIDUAL;
    if (body == nullptr) {
        return rsp;
    }
    const wire::Reader in(body, length);
    wire::Writer out(rsp.payload.data(), rsp.payload.size());
    out.u32(0, in.u32(0));
    const auto* bytes = static_cast<const uint8_t*>(body);
    // Walk descriptors only while each header lies wholly inside the body.
    size_t at = 4;
    // A declared size can carry at past the end, so at <= length is tested before the subtraction.
    // Every pass advances by at least 4, so a size of 0 cannot stall the walk.
    while (at <= length && length - at >= 4) {
        const uint16_t size = in.u16(at);
        const uint16_t type = in.u16(at + 2);
        const size_t data = at + 4;
        if (const auto* f = personalDetailField(type)) {
            // In a 20-byte body, a descriptor at 4 declaring 40 bytes yields at most 12; at then
            // becomes 48 and the walk ends.
            const size_t have = std::min<size_t>({size, f->bytes, length - data});
            // Set even for a size of 0, so a present but empty text differs from a missing one.
            out.u8(f->payloadOffset, 1);
            out.bytes(f->payloadOffset + 1, bytes + data, have);
        }
        at = data + size;
    }
    return rsp;
}

std::string CMD_GP_UserServiceRsp::text(size_t at, size_t maxUnits) const {
    return textAt(payload.data(), payload.size(), at, maxUnits);
}

std::string CMD_GP_UserServiceRsp::message(size_t maxUnits) const {
    switch (kind) {
        case USER_SERVICE_OPERATE_SUCCESS:
        case USER_SERVICE_OPERATE_FAILURE:
        case USER_SERVICE_INSURE_FAILURE:
        case USER_SERVICE_TAKE_GOLD:
        case USER_SERVICE_EXCHANGE_SHOP:
            return text(CMD_GP_OperateResult::TEXT_OFFSET, maxUnits);
        case USER_SERVICE_INSURE_SUCCESS:
            return text(CMD_GP_UserInsureSuccess::TEXT_OFFSET, maxUnits);
        case USER_SERVICE_CHECK_IN_RESULT:
            return text(CMD_GP_CheckInResult::TEXT_OFFSET, maxUnits);
        default:
            return {};
    }
}

bool CMD_GP_UserServiceRsp::hasDetail(uint16_t type) const {
    const auto* f = personalDetailField(type);
    // Other kinds hold a raw body, where this byte is not a presence mark.
    return kind == USER_SERVICE_INDIVIDUAL && f && payload[f->payloadOffset] != 0;
}

std::string CMD_GP_UserServiceRsp::detail(uint16_t type) const {
    const auto* f = personalDetailField(type);
    // Covers an unknown type too, so f is not null below.
    if (!hasDetail(type)) {
        return {};
    }
    return text(f->payloadOffset + 1u, f->bytes / 2u);
}

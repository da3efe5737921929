#pragma once
// Bodies of the packets exchanged with the lobby server. Little-endian, packed;
// each record lists its fields by offset once (`fields`) and is turned into
// bytes with rec::encode / rec::decode. Fields a screen does not fill, and the
// gaps between fields, travel as zeros. Passwords travel only as digests.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Protocol/LobbyCmd.h"
#include "Protocol/RecordCodec.h"
#include "Protocol/Struct.h"

using Digest16 = UINT16_STRING<33>;  // 32 lower-case hex digits and a zero unit
using Name16 = UINT16_STRING<32>;

// The values at the head of every sign-in request; their meaning belongs to
// the lobby server.
struct LogonHead {
    uint16_t gameKind = 0;  // 108
    uint32_t version = 0;   // 0x06060003
    uint8_t device = 0;     // 16
    KOVI_RECORD_FIELDS(f(0, gameKind); f(2, version); f(6, device);)
};
inline constexpr LogonHead kLogonHead{108, 0x06060003u, 16};

// New account (main 100, sub 3).
struct CMD_GP_RegisterAccounts {
    static constexpr size_t SIZE = 364;
    LogonHead head;
    Digest16 password;
    Digest16 bankPassword;
    uint16_t faceId = 0;
    uint8_t gender = 0;
    Name16 accounts;
    Name16 nickName;
    Digest16 machineId;  // sent empty
    uint32_t channelId = 0;
    KOVI_RECORD_FIELDS(f(0, head); f(7, password); f(73, bankPassword); f(139, faceId);
                       f(141, gender); f(142, accounts); f(206, nickName); f(270, machineId);
                       f(360, channelId);)
};

// Visitor sign-in (main 100, sub 4). Bytes 269 to 300 and 367 to 390 are zero.
struct CMD_MB_LogonOtherPlatform {
    static constexpr size_t SIZE = 395;
    LogonHead head;
    uint8_t platform = 0;  // 21
    uint8_t gender = 0;
    Name16 uniqueId;
    Digest16 password;
    Digest16 bankPassword;  // the same digest again
    Name16 nickName;        // the visitor name: the device model
    Digest16 machineId;
    uint32_t channelId = 0;
    KOVI_RECORD_FIELDS(f(0, head); f(7, platform); f(8, gender); f(9, uniqueId); f(73, password);
                       f(139, bankPassword); f(205, nickName); f(301, machineId);
                       f(391, channelId);)
};

// Account sign-in (main 100, sub 2).
struct CMD_MB_LogonAccounts {
    static constexpr size_t SIZE = 227;
    LogonHead head;
    Digest16 password;
    Name16 accounts;
    Digest16 machineId;  // sent empty
    KOVI_RECORD_FIELDS(f(0, head); f(7, password); f(73, accounts); f(137, machineId);)
};

// User-service requests (main 3). userId is the signed-in user id; password
// the kept sign-in digest; bankPassword the digest of the typed bank password.

struct CMD_GP_QueryUserInfoRequest {  // sub 407
    static constexpr size_t SIZE = 65;
    uint8_t mode = 0;  // 0: by game id
    Name16 gameId;     // decimal text as typed
    KOVI_RECORD_FIELDS(f(0, mode); f(1, gameId);)
};

struct CMD_GP_QueryInsureInfo {  // sub 404
    static constexpr size_t SIZE = 70;
    uint32_t userId = 0;
    Digest16 bankPassword;
    KOVI_RECORD_FIELDS(f(0, userId); f(4, bankPassword);)
};

struct CMD_GP_UserSaveScore {  // sub 400; bytes 12 to 77 zero
    static constexpr size_t SIZE = 78;
    uint32_t userId = 0;
    int64_t score = 0;
    KOVI_RECORD_FIELDS(f(0, userId); f(4, score);)
};

struct CMD_GP_UserTakeScore {  // sub 401; bytes 78 to 143 zero
    static constexpr size_t SIZE = 144;
    uint32_t userId = 0;
    int64_t score = 0;
    Digest16 bankPassword;
    KOVI_RECORD_FIELDS(f(0, userId); f(4, score); f(12, bankPassword);)
};

struct CMD_GP_TakeGold {  // sub 516
    static constexpr size_t SIZE = 136;
    uint32_t userId = 0;
    Digest16 password;
    Digest16 machineId;
    KOVI_RECORD_FIELDS(f(0, userId); f(4, password); f(70, machineId);)
};

struct CMD_GP_QueryCheckIn {  // sub 512
    static constexpr size_t SIZE = 70;
    uint32_t userId = 0;
    Digest16 password;
    KOVI_RECORD_FIELDS(f(0, userId); f(4, password);)
};

struct CMD_GP_WriteCheckIn {  // sub 514; bytes 70 to 135 zero
    static constexpr size_t SIZE = 136;
    uint32_t userId = 0;
    Digest16 password;
    KOVI_RECORD_FIELDS(f(0, userId); f(4, password);)
};

struct CMD_GP_UserTransferScore {  // sub 402; byte 4 and bytes 143 to 208 zero
    static constexpr size_t SIZE = 209;
    uint32_t userId = 0;
    int64_t score = 0;  // at 5, not aligned
    Digest16 bankPassword;
    Name16 gameId;  // the receiver's game id as decimal text
    KOVI_RECORD_FIELDS(f(0, userId); f(5, score); f(13, bankPassword); f(79, gameId);)
};

struct CMD_GP_ModifyLogonPass {  // sub 101
    static constexpr size_t SIZE = 136;
    uint32_t userId = 0;
    Digest16 newPassword;
    Digest16 oldPassword;
    KOVI_RECORD_FIELDS(f(0, userId); f(4, newPassword); f(70, oldPassword);)
};

struct CMD_GP_ModifyInsurePass {  // sub 102
    static constexpr size_t SIZE = 136;
    uint32_t userId = 0;
    Digest16 newPassword;
    Digest16 oldPassword;  // a visitor's first bank password: the sign-in digest
    KOVI_RECORD_FIELDS(f(0, userId); f(4, newPassword); f(70, oldPassword);)
};

// Sub 103: only 72 + 2 x text units go out (the text up to its zero unit).
struct CMD_GP_ModifyUnderWrite {
    static constexpr size_t SIZE = 134;
    static constexpr size_t TEXT_OFFSET = 70;
    std::array<uint8_t, 70> head{};  // filled by the caller
    Name16 underWrite;
    KOVI_RECORD_FIELDS(f(TEXT_OFFSET, underWrite);
                       for (size_t i = 0; i < head.size(); ++i) { f(i, head[i]); })
    std::vector<uint8_t> wireBytes() const {
        return rec::encodeWithText(*this, TEXT_OFFSET, underWrite);
    }
};

struct CMD_GP_SystemFaceInfo {  // sub 201; bytes 72 to 137 zero
    static constexpr size_t SIZE = 138;
    uint16_t faceId = 0;  // 0 to 239
    uint32_t userId = 0;
    Digest16 password;
    KOVI_RECORD_FIELDS(f(0, faceId); f(2, userId); f(6, password);)
};

struct CMD_GP_QueryIndividual {  // sub 302
    static constexpr size_t SIZE = 70;
    uint32_t userId = 0;
    Digest16 password;
    KOVI_RECORD_FIELDS(f(0, userId); f(4, password);)
};

struct CMD_GP_ExchangeShop {  // sub 500
    static constexpr size_t SIZE = 72;
    uint16_t awardId = 0;  // prize number
    uint32_t userId = 0;
    Digest16 password;
    KOVI_RECORD_FIELDS(f(0, awardId); f(2, userId); f(6, password);)
};

struct CMD_GP_SendTrumpet {  // sub 518
    static constexpr size_t SIZE = 394;
    uint32_t userId = 0;
    uint32_t word = 0;  // 0 from the screens
    Name16 nickName;
    Digest16 password;
    UINT16_STRING<128> message;
    KOVI_RECORD_FIELDS(f(0, userId); f(4, word); f(8, nickName); f(72, password); f(138, message);)
};

// Personal details: nine descriptor types, each a fixed-size text.
enum PersonalDetailType : uint16_t {
    DTP_NICKNAME = 1,
    DTP_TEXT2 = 2,
    DTP_TEXT3 = 3,
    DTP_QQ = 4,
    DTP_TEXT5 = 5,
    DTP_TEXT6 = 6,
    DTP_MOBILE_PHONE = 7,
    DTP_REAL_NAME = 8,
    DTP_ADDRESS = 9,
};

// One type's place in the screens' form, the wire form and the unpacked answer.
struct PersonalDetailField {
    uint16_t type;
    uint16_t bytes;          // field size
    uint16_t formOffset;     // in CMD_GP_ModifyIndividualUserReq
    uint16_t wireOffset;     // descriptor header in CMD_GP_ModifyIndividualReq
    uint16_t payloadOffset;  // presence byte in the kind-3 payload; the text follows
};
// In the form's field order, which is also the wire order.
inline constexpr std::array<PersonalDetailField, 9> kPersonalDetailFields{{
    {DTP_NICKNAME, 64, 71, 71, 4},
    {DTP_TEXT3, 64, 135, 139, 69},
    {DTP_TEXT2, 512, 199, 207, 134},
    {DTP_REAL_NAME, 32, 711, 723, 647},
    {DTP_TEXT6, 66, 743, 759, 680},
    {DTP_MOBILE_PHONE, 24, 809, 829, 747},
    {DTP_QQ, 32, 833, 857, 772},
    {DTP_TEXT5, 66, 865, 893, 805},
    {DTP_ADDRESS, 256, 931, 963, 872},
}};
// The entry of a type, or nullptr for a type outside 1 to 9.
const PersonalDetailField* personalDetailField(uint16_t type);

// The screens' form for a change of personal details, never sent as it is.
struct CMD_GP_ModifyIndividualUserReq {
    static constexpr size_t SIZE = 1187;
    uint8_t one = 0;  // 1
    uint32_t userId = 0;
    Digest16 password;
    Name16 nickName;             // type 1
    UINT16_STRING<32> text3;     // type 3
    UINT16_STRING<256> text2;    // type 2
    UINT16_STRING<16> realName;  // type 8
    UINT16_STRING<33> text6;     // type 6
    UINT16_STRING<12> mobile;    // type 7
    UINT16_STRING<16> qq;        // type 4
    UINT16_STRING<33> text5;     // type 5
    UINT16_STRING<128> address;  // type 9
    KOVI_RECORD_FIELDS(f(0, one); f(1, userId); f(5, password); f(71, nickName); f(135, text3);
                       f(199, text2); f(711, realName); f(743, text6); f(809, mobile); f(833, qq);
                       f(865, text5); f(931, address);)
};

// Its wire form (sub 303), 1223 bytes: the form's first 71 bytes, then the nine
// descriptors at full size, whatever the text lengths.
struct CMD_GP_ModifyIndividualReq {
    static constexpr size_t SIZE = 1223;
    std::array<uint8_t, SIZE> bytes{};
    CMD_GP_ModifyIndividualReq& operator=(const CMD_GP_ModifyIndividualUserReq& form);
};

// Sign-in accepted (main 100, sub 100), 91 bytes.
struct LobbyLogonSuccess {
    static constexpr size_t SIZE = 91;
    uint16_t faceId = 0;
    uint8_t gender = 0;
    uint32_t userId = 0;
    uint32_t gameId = 0;  // the number shown to players as their id
    uint32_t experience = 0;
    int64_t gold = 0;
    Name16 nickName;
    KOVI_RECORD_FIELDS(f(0, faceId); f(2, gender); f(3, userId); f(7, gameId); f(11, experience);
                       f(19, gold); f(27, nickName);)
};

// Sign-in refused (main 100, sub 101): 4 bytes, then the text (up to 128 units).
struct LobbyLogonFailure {
    static constexpr size_t TEXT_OFFSET = 4;
    uint32_t code = 0;
    UINT16_STRING<128> message;
    KOVI_RECORD_FIELDS(f(0, code); f(TEXT_OFFSET, message);)
    static constexpr size_t SIZE = 260;
};

// The sign-in result handed to the sign-in screens (and, for the game logon,
// to the game scenes): byte 0 accepted, then 260 bytes of the answer's body.
struct CMD_MB_LogonRsp {
    static constexpr size_t SIZE = 261;
    static constexpr size_t PAYLOAD = 260;
    std::array<uint8_t, SIZE> bytes{};

    // Copies what fits of body, zero behind it.
    static CMD_MB_LogonRsp make(bool accepted, const void* body, size_t length);
    bool accepted() const { return bytes[0] != 0; }
    const uint8_t* payload() const { return bytes.data() + 1; }
    LobbyLogonSuccess success() const {
        return rec::decode<LobbyLogonSuccess>(payload(), LobbyLogonSuccess::SIZE);
    }
    int32_t refusalCode() const;
    // The refusal text (from byte 5), at most maxUnits units, as UTF-8.
    std::string refusalText(size_t maxUnits = 128) const;
};

// One game server of the room list, 166 bytes.
struct tagGameServer {
    static constexpr size_t SIZE = 166;
    uint16_t kindId = 0;  // 108, 109, 110 for the betting games
    uint16_t port = 0;
    Name16 address;  // dotted IPv4 text
    KOVI_RECORD_FIELDS(f(0, kindId); f(8, port); f(38, address);)
};

// The number of rooms in the room-list packet just received.
struct CMD_MB_RoomList {
    int32_t count = 0;
};

// The user-service result: kind and a 1129-byte payload, the answer's body as
// received (kind 3: the unpacked personal details).
struct CMD_GP_UserServiceRsp {
    static constexpr size_t SIZE = 1133;
    static constexpr size_t PAYLOAD = 1129;
    int32_t kind = -1;
    std::array<uint8_t, PAYLOAD> payload{};

    // Copies what fits of body, zero behind it.
    static CMD_GP_UserServiceRsp make(int kind, const void* body, size_t length);
    // Unpacks a personal-details answer body (user id, then descriptors).
    static CMD_GP_UserServiceRsp unpackIndividual(const void* body, size_t length);

    wire::Reader reader() const { return wire::Reader(payload.data(), payload.size()); }
    // A zero-terminated UTF-16 text at `at` of the payload, at most maxUnits, as UTF-8.
    std::string text(size_t at, size_t maxUnits) const;

    // Kinds 0, 1, 6, 8, 11: message at 4; kind 5 at 20; kind 10 at 6.
    std::string message(size_t maxUnits = 128) const;
    // Kind 3: presence and text of a type.
    bool hasDetail(uint16_t type) const;
    std::string detail(uint16_t type) const;
};

// Answer bodies as the server writes them (the client reads them through the
// payload of CMD_GP_UserServiceRsp at the same offsets).

struct CMD_GP_OperateResult {  // 900, 901, 406, 517, 501: code, then text
    static constexpr size_t SIZE = 260;
    static constexpr size_t TEXT_OFFSET = 4;
    uint32_t code = 0;
    UINT16_STRING<128> message;
    KOVI_RECORD_FIELDS(f(0, code); f(TEXT_OFFSET, message);)
};

struct CMD_GP_UserFaceInfo {  // 200
    static constexpr size_t SIZE = 2;
    uint16_t faceId = 0;
    KOVI_RECORD_FIELDS(f(0, faceId);)
};

struct CMD_GP_UserInsureInfo {  // 403
    static constexpr size_t SIZE = 22;
    int64_t gold = 0;
    int64_t bankGold = 0;
    KOVI_RECORD_FIELDS(f(6, gold); f(14, bankGold);)
};

struct CMD_GP_UserInsureSuccess {  // 405
    static constexpr size_t SIZE = 276;
    static constexpr size_t TEXT_OFFSET = 20;
    uint32_t userId = 0;
    int64_t gold = 0;
    int64_t bankGold = 0;
    UINT16_STRING<128> message;
    KOVI_RECORD_FIELDS(f(0, userId); f(4, gold); f(12, bankGold); f(TEXT_OFFSET, message);)
};

struct CMD_GP_UserTransferUserInfo {  // 408
    static constexpr size_t SIZE = 68;
    uint32_t userId = 0;  // the receiver's user id
    Name16 nickName;
    KOVI_RECORD_FIELDS(f(0, userId); f(4, nickName);)
};

struct CMD_GP_CheckInInfo {  // 513
    static constexpr size_t SIZE = 3;
    uint8_t todayChecked = 0;
    uint16_t day = 0;
    KOVI_RECORD_FIELDS(f(0, todayChecked); f(1, day);)
};

struct CMD_GP_CheckInResult {  // 515
    static constexpr size_t SIZE = 262;
    static constexpr size_t TEXT_OFFSET = 6;
    int32_t result = 0;  // 0 recorded
    UINT16_STRING<128> message;
    KOVI_RECORD_FIELDS(f(2, result); f(TEXT_OFFSET, message);)
};

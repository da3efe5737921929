#pragma once
// Bodies of the game server's packets for the logon, the room configuration,
// the users and the game frame, and the records that carry their content to
// the screens. Each record lists its fields by offset once (`fields`, see
// RecordCodec.h); fields the client does not read are kept so a record
// round-trips unchanged.
#include <cstddef>
#include <cstdint>

#include "Protocol/LobbyRecords.h"
#include "Protocol/RecordCodec.h"
#include "Protocol/Struct.h"

// Commands of the game room.
enum : uint16_t {
    MDM_GR_LOGON = 1,
    SUB_GR_LOGON_MOBILE = 2,
    SUB_GR_LOGON_FAILURE = 101,
    SUB_GR_LOGON_SUCCESS = 102,

    MDM_GR_CONFIG = 2,
    SUB_GR_CONFIG_SERVER = 101,

    MDM_GR_USER = 3,
    SUB_GR_USER_STANDUP = 4,
    SUB_GR_USER_CHAIR_REQ = 10,
    SUB_GR_USER_CHAIR_INFO_REQ = 11,
    SUB_GR_USER_ENTER = 100,
    SUB_GR_USER_SCORE = 101,
    SUB_GR_USER_STATUS = 102,
    SUB_GR_REQUEST_FAILURE = 103,
    SUB_GR_SEND_TRUMPET = 305,

    MDM_GF_FRAME = 100,
    SUB_GF_GAME_OPTION = 1,
    SUB_GF_USER_READY = 2,
    SUB_GF_GAME_STATUS = 100,
    SUB_GF_GAME_SCENE = 101,
    SUB_GF_SYSTEM_MESSAGE = 200,

    MDM_GF_GAME = 200,
};

// The version value that the logon, the lobby's sign-in and the game option carry.
inline constexpr uint32_t kProtocolVersion = 0x06060003;
inline constexpr uint16_t INVALID_CHAIR = 0xFFFE;
inline constexpr uint16_t INVALID_TABLE = 0xFFFF;
inline constexpr uint32_t INVALID_USER_ID = 0xFFFFFFFF;
// The banker chair that stands for the system holding the bank.
inline constexpr uint16_t SYSTEM_BANKER_CHAIR = 0xFFFF;
inline constexpr uint16_t DTP_GR_NICK_NAME = 10;
inline constexpr uint8_t US_STANDUP = 1;

struct CMD_GR_LogonMobile {
    static constexpr size_t SIZE = 147;
    uint16_t gameKind = 0;
    uint32_t version = kProtocolVersion;
    uint8_t deviceType = 16;
    uint16_t behaviorFlags = 0x1112;
    uint16_t pageTableCount = 1;
    uint32_t userId = 0;
    UINT16_STRING<33> password;
    UINT16_STRING<33> machineId;

    KOVI_RECORD_FIELDS(f(0, gameKind); f(2, version); f(6, deviceType); f(7, behaviorFlags);
                       f(9, pageTableCount); f(11, userId); f(15, password); f(81, machineId);)
};

struct CMD_GF_GameOption {
    static constexpr size_t SIZE = 9;
    uint8_t allowLookon = 0;
    uint32_t frameVersion = kProtocolVersion;
    uint32_t clientVersion = kProtocolVersion;

    KOVI_RECORD_FIELDS(f(0, allowLookon); f(1, frameVersion); f(5, clientVersion);)
};

struct CMD_GR_ChairUserInfoReq {
    static constexpr size_t SIZE = 4;
    uint16_t tableId = 0;
    uint16_t chairId = 0;

    KOVI_RECORD_FIELDS(f(0, tableId); f(2, chairId);)
};

struct CMD_GR_UserStandUp {
    static constexpr size_t SIZE = 5;
    uint16_t tableId = 0;
    uint16_t chairId = 0;
    uint8_t forceLeave = 1;

    KOVI_RECORD_FIELDS(f(0, tableId); f(2, chairId); f(4, forceLeave);)
};

struct CMD_GR_ConfigServer {
    static constexpr size_t SIZE = 10;
    uint16_t value1 = 0;
    uint16_t value2 = 0;
    uint16_t value3 = 0;
    uint32_t value4 = 0;

    KOVI_RECORD_FIELDS(f(0, value1); f(2, value2); f(4, value3); f(6, value4);)
};

struct UserHead {
    static constexpr size_t SIZE = 49;
    uint32_t gameId = 0;
    uint32_t userId = 0;
    uint16_t faceId = 0;
    uint8_t unread[6] = {};
    uint16_t tableId = 0;
    uint16_t chairId = 0;
    uint8_t userStatus = 0;
    int64_t score = 0;
    uint32_t further[5] = {};

    KOVI_RECORD_FIELDS(f(0, gameId); f(4, userId); f(8, faceId);
                       for (size_t i = 0; i < 6; ++i) f(10 + i, unread[i]); f(16, tableId);
                       f(18, chairId); f(20, userStatus); f(21, score);
                       for (size_t i = 0; i < 5; ++i) f(29 + 4 * i, further[i]);)
};

struct CMD_GR_UserInfo {
    static constexpr size_t SIZE = 113;
    UserHead head;
    UINT16_STRING<32> nickName;

    KOVI_RECORD_FIELDS(f(0, head); f(49, nickName);)
};

struct CMD_GR_MobileUserScore {
    static constexpr size_t SIZE = 32;
    uint32_t userId = 0;
    int64_t score = 0;
    uint32_t further[5] = {};

    KOVI_RECORD_FIELDS(f(0, userId); f(4, score);
                       for (size_t i = 0; i < 5; ++i) f(12 + 4 * i, further[i]);)
};

struct CMD_GR_UserStatus {
    static constexpr size_t SIZE = 9;
    uint32_t userId = 0;
    uint16_t tableId = 0;
    uint16_t chairId = 0;
    uint8_t userStatus = 0;

    KOVI_RECORD_FIELDS(f(0, userId); f(4, tableId); f(6, chairId); f(8, userStatus);)
};

struct CMD_GR_RequestFailure {
    static constexpr size_t SIZE = 516;
    int32_t errorCode = 0;
    UINT16_STRING<256> describe;

    KOVI_RECORD_FIELDS(f(0, errorCode); f(4, describe);)
};

struct CMD_GR_S_SendTrumpet {
    static constexpr size_t SIZE = 330;
    uint8_t unread[2] = {};
    uint32_t sendUserId = 0;
    uint32_t value2 = 0;
    UINT16_STRING<32> nickName;
    UINT16_STRING<128> message;

    // A trumpet the lobby server accepted, as the room's list keeps it: the
    // digest is not copied and the first two bytes stay as they were.
    CMD_GR_S_SendTrumpet& operator=(const CMD_GP_SendTrumpet& sent);

    KOVI_RECORD_FIELDS(f(0, unread[0]); f(1, unread[1]); f(2, sendUserId); f(6, value2);
                       f(10, nickName); f(74, message);)
};

struct CMD_GF_GameStatus {
    static constexpr size_t SIZE = 2;
    uint8_t gameStatus = 0;
    uint8_t second = 0;

    KOVI_RECORD_FIELDS(f(0, gameStatus); f(1, second);)
};

struct CMD_CM_SystemMessage {
    static constexpr size_t SIZE = 2052;
    static constexpr size_t kTextUnits = 1024;
    uint16_t type = 0;
    // Units of `text` that hold the message; never more than kTextUnits.
    uint16_t length = 0;
    uint16_t text[kTextUnits] = {};

    // A wire body: the text part holds `length` units, as far as the body
    // goes. The kept length is what was actually copied.
    static CMD_CM_SystemMessage fromWire(const void* body, size_t size);
    // The wire body: the header and `length` units.
    size_t wireSize() const { return 4 + 2 * size_t{length}; }

    KOVI_RECORD_FIELDS(f(0, type); f(2, length);
                       for (size_t i = 0; i < kTextUnits; ++i) f(4 + 2 * i, text[i]);)
};

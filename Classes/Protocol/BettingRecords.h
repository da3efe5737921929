#pragma once
// Bodies of the betting game's packets (main command 200) and of its game
// scene (main 100, sub 101), shared by the three betting games, and the result
// record of the history. On the wire an area is 1..8 and per-area arrays have
// nine entries indexed by area (index 0 unused); in a result record an area is
// the 0-based index 0..7.
#include <cstddef>
#include <cstdint>

#include "Protocol/RecordCodec.h"
#include "Protocol/Struct.h"

inline constexpr int AREA_COUNT = 8;
inline constexpr size_t AREA_SLOTS = AREA_COUNT + 1;

enum : uint16_t {
    SUB_C_PLACE_JETTON = 1,
    SUB_C_APPLY_BANKER = 2,
    SUB_C_CANCEL_BANKER = 3,

    SUB_S_GAME_FREE = 99,
    SUB_S_GAME_START = 100,
    SUB_S_PLACE_JETTON = 101,
    SUB_S_GAME_END = 102,
    SUB_S_APPLY_BANKER = 103,
    SUB_S_CHANGE_BANKER = 104,
    SUB_S_SEND_RECORD = 106,
    SUB_S_PLACE_JETTON_FAIL = 107,
    SUB_S_CANCEL_BANKER = 108,
    SUB_S_ALL_JETTON_SCORE = 113,
};

// Game status values of the frame.
enum : uint8_t {
    GAME_STATUS_FREE = 0,
    GAME_STATUS_PLAY = 100,
    GS_GAME_END = 101,
};

// The byte both scene records carry; a scene without it is refused.
inline constexpr uint8_t kSceneMark = 2;
// What the client writes into the winning area's byte of a result record.
inline constexpr uint8_t kRecordWinMark = 4;
// A bet marker for chips that fly in later without sound.
inline constexpr uint8_t kQueuedJettonMarker = 0xF0;

// The bet request.
struct CMD_C_PlaceJetton {
    static constexpr size_t SIZE = 9;
    uint8_t jettonArea = 0;
    int64_t jettonScore = 0;

    KOVI_RECORD_FIELDS(f(0, jettonArea); f(1, jettonScore);)
};

struct CMD_S_GameFree {
    static constexpr size_t SIZE = 1;
    uint8_t timeLeave = 0;

    KOVI_RECORD_FIELDS(f(0, timeLeave);)
};

struct CMD_S_GameStart {
    static constexpr size_t SIZE = 24;
    uint16_t bankerChair = 0;
    int64_t bankerScore = 0;
    int64_t userMaxScore = 0;  // largest single bet
    uint8_t timeLeave = 0;
    uint8_t unread[5] = {};

    KOVI_RECORD_FIELDS(f(0, bankerChair); f(2, bankerScore); f(10, userMaxScore); f(18, timeLeave);
                       for (size_t i = 0; i < 5; ++i) f(19 + i, unread[i]);)
};

struct CMD_S_PlaceJetton {
    static constexpr size_t SIZE = 12;
    uint8_t jettonArea = 0;
    uint8_t marker = 0;
    uint16_t chairId = 0;
    int64_t jettonScore = 0;

    KOVI_RECORD_FIELDS(f(0, jettonArea); f(1, marker); f(2, chairId); f(4, jettonScore);)
};

struct CMD_S_GameEnd {
    static constexpr size_t SIZE = 48;
    uint8_t timeLeave = 0;
    uint8_t winIndex = 0;  // 1-based, as the scenes' mapping functions take it
    uint8_t unread1[2] = {};
    int64_t bankerWin = 0;
    int64_t bankerTotalWin = 0;
    uint16_t bankerTime = 0;
    uint8_t unread2[2] = {};
    int64_t playerWin = 0;
    int64_t playerReturn = 0;
    int64_t unread3 = 0;

    KOVI_RECORD_FIELDS(f(0, timeLeave); f(1, winIndex); f(2, unread1[0]); f(3, unread1[1]);
                       f(4, bankerWin); f(12, bankerTotalWin); f(20, bankerTime); f(22, unread2[0]);
                       f(23, unread2[1]); f(24, playerWin); f(32, playerReturn); f(40, unread3);)
};

struct CMD_S_ApplyBanker {
    static constexpr size_t SIZE = 68;
    uint16_t chairId = 0;
    uint16_t faceId = 0;
    UINT16_STRING<32> nickName;

    KOVI_RECORD_FIELDS(f(0, chairId); f(2, faceId); f(4, nickName);)
};

struct CMD_S_ChangeBanker {
    static constexpr size_t SIZE = 76;
    uint16_t bankerChair = 0;  // 0xFFFF the system, 0xFFFE nobody
    int64_t bankerScore = 0;
    UINT16_STRING<32> nickName;
    uint16_t faceId = 0;

    KOVI_RECORD_FIELDS(f(0, bankerChair); f(2, bankerScore); f(10, nickName); f(74, faceId);)
};

struct CMD_S_PlaceJettonFail {
    static constexpr size_t SIZE = 11;
    uint16_t chairId = 0;
    uint8_t jettonArea = 0;
    int64_t jettonScore = 0;

    KOVI_RECORD_FIELDS(f(0, chairId); f(2, jettonArea); f(3, jettonScore);)
};

struct CMD_S_CancelBanker {
    static constexpr size_t SIZE = 64;
    UINT16_STRING<32> nickName;

    KOVI_RECORD_FIELDS(f(0, nickName);)
};

struct CMD_S_AllJettonScore {
    static constexpr size_t SIZE = 72;
    int64_t areaScore[AREA_SLOTS] = {};

    KOVI_RECORD_FIELDS(for (size_t i = 0; i < AREA_SLOTS; ++i) f(8 * i, areaScore[i]);)
};

// One past round: bytes 0..7 stand for the areas 0..7, a non-zero byte marks
// the winner; byte 8 is carried but never read.
struct tagServerGameRecord {
    static constexpr size_t SIZE = 9;
    uint8_t flags[SIZE] = {};

    void clear();
    // The first marked area 0..7, or -1 when none is marked.
    int winArea() const;
    bool operator==(const tagServerGameRecord&) const = default;

    KOVI_RECORD_FIELDS(for (size_t i = 0; i < SIZE; ++i) f(i, flags[i]);)
};

// The game scene while the status is free.
struct CMD_S_StatusFree {
    static constexpr size_t SIZE = 181;
    uint8_t timeLeave = 0;
    int64_t userMaxScore = 0;
    uint16_t bankerChair = 0;
    uint16_t bankerTime = 0;
    int64_t bankerTotalWin = 0;
    int64_t bankerScore = 0;
    uint8_t sysBanker = 0;
    int64_t applyBankerCondition = 0;  // least gold to apply for the bank
    int64_t areaLimitScore = 0;        // largest total of all bets on one area
    uint8_t unread[68] = {};
    uint8_t mark = kSceneMark;
    UINT16_STRING<32> bankerNickName;
    uint16_t bankerFaceId = 0;

    KOVI_RECORD_FIELDS(f(0, timeLeave); f(1, userMaxScore); f(9, bankerChair); f(11, bankerTime);
                       f(13, bankerTotalWin); f(21, bankerScore); f(29, sysBanker);
                       f(30, applyBankerCondition); f(38, areaLimitScore);
                       for (size_t i = 0; i < sizeof unread; ++i) f(46 + i, unread[i]);
                       f(114, mark); f(115, bankerNickName); f(179, bankerFaceId);)
};

// The game scene while the status is betting (100) or result (101).
struct CMD_S_StatusPlay {
    static constexpr size_t SIZE = 359;
    int64_t allJettonScore[AREA_SLOTS] = {};
    int64_t userJettonScore[AREA_SLOTS] = {};
    int64_t userMaxScore = 0;
    int64_t applyBankerCondition = 0;
    int64_t areaLimitScore = 0;
    uint8_t winIndex = 0;  // meaningful in the result status
    uint16_t bankerChair = 0;
    uint16_t bankerTime = 0;
    int64_t bankerTotalWin = 0;
    int64_t bankerScore = 0;  // before this result is settled
    uint8_t sysBanker = 0;
    int64_t bankerWin = 0;
    int64_t playerWin = 0;
    int64_t playerReturn = 0;
    int64_t unread1 = 0;
    uint8_t timeLeave = 0;
    uint8_t gameStatus = 0;
    uint8_t unread2[4] = {};
    UINT16_STRING<32> roomName;
    uint8_t mark = kSceneMark;
    UINT16_STRING<32> bankerNickName;
    uint16_t bankerFaceId = 0;

    KOVI_RECORD_FIELDS(for (size_t i = 0; i < AREA_SLOTS; ++i) {
        f(8 * i, allJettonScore[i]);
        f(72 + 8 * i, userJettonScore[i]);
    } f(144, userMaxScore);
                       f(152, applyBankerCondition); f(160, areaLimitScore); f(168, winIndex);
                       f(169, bankerChair); f(171, bankerTime); f(173, bankerTotalWin);
                       f(181, bankerScore); f(189, sysBanker); f(190, bankerWin); f(198, playerWin);
                       f(206, playerReturn); f(214, unread1); f(222, timeLeave); f(223, gameStatus);
                       for (size_t i = 0; i < 4; ++i) f(224 + i, unread2[i]); f(228, roomName);
                       f(292, mark); f(293, bankerNickName); f(357, bankerFaceId);)
};

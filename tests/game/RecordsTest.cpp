// Record layouts held against hand-built bytes: each field is placed at its
// offset by hand, read back through the record, and the record written again
// must give the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Game/MirovelWheel.h"
#include "Protocol/BettingRecords.h"
#include "Protocol/GameRoomRecords.h"

namespace {

// Little-endian placement, independent of the wire writer under test.
void put(std::vector<uint8_t>& b, size_t at, uint64_t v, size_t width) {
    // Writes the lowest byte first: 0x0A0B with width 2 becomes 0B 0A. The width may be at most 8,
    // the size of the value, and at() throws when a field would run past the record instead of
    // writing outside it.
    for (size_t i = 0; i < width; ++i) {
        b.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
    }
}

// Places each character as a two-byte unit, so "Bk" becomes 42 00 6B 00. No terminator is written;
// the buffer must be zero-filled beforehand.
void putText(std::vector<uint8_t>& b, size_t at, const char* ascii) {
    for (size_t i = 0; ascii[i] != 0; ++i) {
        put(b, at + 2 * i, static_cast<uint8_t>(ascii[i]), 2);
    }
}

// Catches what decoding alone would miss: a field written at another offset than it is read from,
// or a gap that does not come out as the zeros the test left there.
template <typename R>
void expectRoundTrip(const R& r, const std::vector<uint8_t>& wire) {
    const auto out = rec::encode(r);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end()), wire);
}

// Each field gets a value of its own, so that two fields swapped in the record cannot both match.
TEST(BettingRecords, StatusFreeFieldsAtTheirOffsets) {
    std::vector<uint8_t> b(CMD_S_StatusFree::SIZE, 0);
    put(b, 0, 7, 1);
    // The record is packed: an eight-byte field follows directly on a single byte, at an odd
    // offset. Eight different bytes also show a wrong byte order.
    put(b, 1, 0x0102030405060708, 8);
    put(b, 9, 0x0A0B, 2);
    put(b, 11, 0x0C0D, 2);
    // Signed fields are placed as their two's complement pattern, since put takes an unsigned
    // value.
    put(b, 13, 0xFFFFFFFFFFFFFF00, 8);  // -256
    put(b, 21, 5000000, 8);
    put(b, 29, 1, 1);
    put(b, 30, 1000000, 8);
    put(b, 38, 777777, 8);
    // Bytes 46 to 113 belong to no field checked here and stay zero, so a record that drops this
    // gap would read the mark from the wrong place.
    put(b, 114, 2, 1);
    // The name takes 64 bytes, 32 units, up to the face id at 179; the six letters fill only the
    // first 12.
    putText(b, 115, "Banker");
    put(b, 179, 0x1234, 2);

    const auto r = rec::decode<CMD_S_StatusFree>(b.data(), b.size());
    EXPECT_EQ(r.timeLeave, 7);
    EXPECT_EQ(r.userMaxScore, 0x0102030405060708);
    EXPECT_EQ(r.bankerChair, 0x0A0B);
    EXPECT_EQ(r.bankerTime, 0x0C0D);
    EXPECT_EQ(r.bankerTotalWin, -256);
    EXPECT_EQ(r.bankerScore, 5000000);
    EXPECT_EQ(r.sysBanker, 1);
    EXPECT_EQ(r.applyBankerCondition, 1000000);
    EXPECT_EQ(r.areaLimitScore, 777777);
    EXPECT_EQ(r.mark, 2);
    EXPECT_EQ(r.bankerNickName.toUtf8(), "Banker");
    EXPECT_EQ(r.bankerFaceId, 0x1234);
    expectRoundTrip(r, b);
}

TEST(BettingRecords, StatusPlayFieldsAtTheirOffsets) {
    std::vector<uint8_t> b(CMD_S_StatusPlay::SIZE, 0);
    for (size_t i = 0; i < 9; ++i) {
        put(b, 8 * i, 100 + i, 8);
        // The two arrays lie one after the other, not interleaved: nine values at 0 to 71, then
        // nine at 72 to 143. The bases 100 and 200 tell them apart.
        put(b, 72 + 8 * i, 200 + i, 8);
    }
    put(b, 144, 11, 8);
    put(b, 152, 12, 8);
    put(b, 160, 13, 8);
    put(b, 168, 17, 1);
    put(b, 169, 0xFFFF, 2);
    put(b, 171, 9, 2);
    put(b, 173, 14, 8);
    put(b, 181, 15, 8);
    put(b, 189, 1, 1);
    put(b, 190, 16, 8);
    put(b, 198, 0xFFFFFFFFFFFFFFFF, 8);  // -1
    put(b, 206, 18, 8);
    // Bytes 214 to 221, and 224 to 227 before the room name, are gaps that stay zero.
    put(b, 222, 21, 1);
    put(b, 223, 101, 1);
    putText(b, 228, "Room");
    put(b, 292, 2, 1);
    putText(b, 293, "Bk");
    put(b, 357, 0x0506, 2);

    const auto r = rec::decode<CMD_S_StatusPlay>(b.data(), b.size());
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(r.allJettonScore[i], static_cast<int64_t>(100 + i));
        EXPECT_EQ(r.userJettonScore[i], static_cast<int64_t>(200 + i));
    }
    EXPECT_EQ(r.userMaxScore, 11);
    EXPECT_EQ(r.applyBankerCondition, 12);
    EXPECT_EQ(r.areaLimitScore, 13);
    EXPECT_EQ(r.winIndex, 17);
    EXPECT_EQ(r.bankerChair, 0xFFFF);
    EXPECT_EQ(r.bankerTime, 9);
    EXPECT_EQ(r.bankerTotalWin, 14);
    EXPECT_EQ(r.bankerScore, 15);
    EXPECT_EQ(r.sysBanker, 1);
    EXPECT_EQ(r.bankerWin, 16);
    EXPECT_EQ(r.playerWin, -1);
    EXPECT_EQ(r.playerReturn, 18);
    EXPECT_EQ(r.timeLeave, 21);
    EXPECT_EQ(r.gameStatus, 101);
    EXPECT_EQ(r.roomName.toUtf8(), "Room");
    EXPECT_EQ(r.mark, 2);
    EXPECT_EQ(r.bankerNickName.toUtf8(), "Bk");
    EXPECT_EQ(r.bankerFaceId, 0x0506);
    expectRoundTrip(r, b);
}

TEST(BettingRecords, GameEndAndStartFieldsAtTheirOffsets) {
    std::vector<uint8_t> e(CMD_S_GameEnd::SIZE, 0);
    put(e, 0, 15, 1);
    put(e, 1, 24, 1);
    // This record has gaps: bytes 2 and 3 lie between the win index and the banker's win, and
    // bytes 22 and 23 after the banker's time. The game-start record further down has none between
    // its fields.
    put(e, 4, 0xFFFFFFFFFFFFFC18, 8);  // -1000
    put(e, 12, 123456789, 8);
    put(e, 20, 3, 2);
    put(e, 24, 4000, 8);
    put(e, 32, 500, 8);
    const auto end = rec::decode<CMD_S_GameEnd>(e.data(), e.size());
    EXPECT_EQ(end.timeLeave, 15);
    EXPECT_EQ(end.winIndex, 24);
    EXPECT_EQ(end.bankerWin, -1000);
    EXPECT_EQ(end.bankerTotalWin, 123456789);
    EXPECT_EQ(end.bankerTime, 3);
    EXPECT_EQ(end.playerWin, 4000);
    EXPECT_EQ(end.playerReturn, 500);
    expectRoundTrip(end, e);

    std::vector<uint8_t> s(CMD_S_GameStart::SIZE, 0);
    put(s, 0, 5, 2);
    put(s, 2, 987654321, 8);
    put(s, 10, 50000, 8);
    put(s, 18, 20, 1);
    const auto start = rec::decode<CMD_S_GameStart>(s.data(), s.size());
    EXPECT_EQ(start.bankerChair, 5);
    EXPECT_EQ(start.bankerScore, 987654321);
    EXPECT_EQ(start.userMaxScore, 50000);
    EXPECT_EQ(start.timeLeave, 20);
    expectRoundTrip(start, s);
}

TEST(BettingRecords, BetAndBankerChangeFieldsAtTheirOffsets) {
    std::vector<uint8_t> p(CMD_S_PlaceJetton::SIZE, 0);
    put(p, 0, 8, 1);
    put(p, 1, 0xF0, 1);
    put(p, 2, 0x0102, 2);
    put(p, 4, 100000, 8);
    const auto bet = rec::decode<CMD_S_PlaceJetton>(p.data(), p.size());
    EXPECT_EQ(bet.jettonArea, 8);
    EXPECT_EQ(bet.marker, 0xF0);
    EXPECT_EQ(bet.chairId, 0x0102);
    EXPECT_EQ(bet.jettonScore, 100000);
    expectRoundTrip(bet, p);

    std::vector<uint8_t> f(CMD_S_PlaceJettonFail::SIZE, 0);
    put(f, 0, 3, 2);
    put(f, 2, 6, 1);
    put(f, 3, 2500, 8);
    const auto fail = rec::decode<CMD_S_PlaceJettonFail>(f.data(), f.size());
    EXPECT_EQ(fail.chairId, 3);
    EXPECT_EQ(fail.jettonArea, 6);
    EXPECT_EQ(fail.jettonScore, 2500);
    expectRoundTrip(fail, f);

    std::vector<uint8_t> c(CMD_S_ChangeBanker::SIZE, 0);
    put(c, 0, 0xFFFF, 2);
    put(c, 2, 3000000, 8);
    putText(c, 10, "System");
    // The 64-byte name field begins at 10 and so ends just before the face id at 74.
    put(c, 74, 42, 2);
    const auto change = rec::decode<CMD_S_ChangeBanker>(c.data(), c.size());
    EXPECT_EQ(change.bankerChair, 0xFFFF);
    EXPECT_EQ(change.bankerScore, 3000000);
    EXPECT_EQ(change.nickName.toUtf8(), "System");
    EXPECT_EQ(change.faceId, 42);
    expectRoundTrip(change, c);
}

// Checks the sending side alone, against bytes written out by hand: one byte of area, then eight
// of score, where 1000 is 0x03E8 and goes out as E8 03 and six zeros.
TEST(BettingRecords, BetRequestBytes) {
    CMD_C_PlaceJetton req;
    req.jettonArea = 3;
    req.jettonScore = 1000;
    const auto b = rec::encode(req);
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.end()),
              (std::vector<uint8_t>{0x03, 0xE8, 0x03, 0, 0, 0, 0, 0, 0}));
}

TEST(BettingRecords, WinAreaIsTheFirstMarkedAreaByte) {
    tagServerGameRecord r;
    // A fresh record has no marked area, which must not be mistaken for area 0.
    EXPECT_EQ(r.winArea(), -1);
    r.flags[5] = 1;
    // The later area is marked first and with another value, so the answer 2 shows that the
    // position decides, not the order of writing or the size of the mark.
    r.flags[2] = 4;
    EXPECT_EQ(r.winArea(), 2);
    // Without clearing, the mark at 2 would still be found and byte 8 would go untested.
    r.clear();
    r.flags[8] = 4;  // byte 8 is not an area
    EXPECT_EQ(r.winArea(), -1);
}

TEST(GameRoomRecords, SmallRequestsAsTheServerExpectsThem) {
    CMD_GR_UserStandUp up;
    up.tableId = 3;
    up.chairId = 17;
    const auto u = rec::encode(up);
    // The last byte was not set above: 1 is the record's default.
    EXPECT_EQ(std::vector<uint8_t>(u.begin(), u.end()),
              (std::vector<uint8_t>{0x03, 0x00, 0x11, 0x00, 0x01}));

    const auto o = rec::encode(CMD_GF_GameOption{});
    EXPECT_EQ(std::vector<uint8_t>(o.begin(), o.end()),
              (std::vector<uint8_t>{0x00, 0x03, 0x00, 0x06, 0x06, 0x03, 0x00, 0x06, 0x06}));

    CMD_GR_LogonMobile logon;
    logon.gameKind = 108;
    logon.userId = 0xA1B2C3D4;
    logon.password = UINT16_STRING<33>::fromUtf8("0123456789abcdef0123456789abcdef");
    logon.machineId = UINT16_STRING<33>::fromUtf8("M");
    const auto l = rec::encode(logon);
    // The first 15 bytes end with the user id, lowest byte first; the kind at the front takes two
    // bytes, 108 and 0.
    const std::vector<uint8_t> head(l.begin(), l.begin() + 15);
    EXPECT_EQ(head, (std::vector<uint8_t>{108, 0, 0x03, 0x00, 0x06, 0x06, 16, 0x12, 0x11, 1, 0,
                                          0xD4, 0xC3, 0xB2, 0xA1}));
    EXPECT_EQ(l[15], '0');
    // The 32nd digit of the digest sits 31 units, or 62 bytes, after the first. With its
    // terminator the field takes 66 bytes, which puts the machine id at 15 + 66 = 81.
    EXPECT_EQ(l[15 + 62], 'f');
    EXPECT_EQ(l[15 + 64], 0);  // the digest's terminating unit
    EXPECT_EQ(l[81], 'M');
}

TEST(GameRoomRecords, SentTrumpetBecomesARoomTrumpet) {
    CMD_GP_SendTrumpet sent;
    sent.userId = 0x01020304;
    sent.word = 9;
    sent.nickName = UINT16_STRING<32>::fromUtf8("Nick");
    sent.password = UINT16_STRING<33>::fromUtf8("secret-digest");
    sent.message = UINT16_STRING<128>::fromUtf8("Hello");
    CMD_GR_S_SendTrumpet t;
    // Set before the assignment, to show that copying a sent trumpet leaves these bytes as they
    // were.
    t.unread[0] = 0xAA;
    t = sent;
    const auto b = rec::encode(t);
    EXPECT_EQ(b[0], 0xAA);
    EXPECT_EQ(b[2], 0x04);
    EXPECT_EQ(b[5], 0x01);
    EXPECT_EQ(b[6], 9);
    EXPECT_EQ(b[10], 'N');
    EXPECT_EQ(b[74], 'H');
    // "Hello" begins at 74, straight after the 64 bytes of the nickname, and its fifth letter lies
    // 8 bytes further on.
    EXPECT_EQ(b[74 + 8], 'o');
    const std::vector<uint8_t> all(b.begin(), b.end());
    // The password is the only text here with the letter s, so a single such byte in the output
    // would mean that part of it was copied. Changing the nickname or message to one with an s
    // would break this check.
    EXPECT_EQ(std::count(all.begin(), all.end(), uint8_t{'s'}), 0);  // no digest unit
}

TEST(GameRoomRecords, UserHeadInsideALargerBody) {
    const size_t at = 49 + 4 + 12;  // a second record behind a 12-byte nickname
    // The buffer ends exactly where the head ends, so reading one byte too many would make ok()
    // false.
    std::vector<uint8_t> b(at + UserHead::SIZE, 0);
    put(b, at + 0, 77, 4);
    put(b, at + 4, 1234, 4);
    put(b, at + 8, 9, 2);
    put(b, at + 16, 2, 2);
    put(b, at + 18, 41, 2);
    put(b, at + 20, 5, 1);
    put(b, at + 21, 88888, 8);
    // The last of five four-byte values that start at 29: 29 + 4 * 4 = 45.
    put(b, at + 45, 0xCAFE, 4);
    UserHead h;
    wire::Reader in(b.data(), b.size());
    rec::get(in, at, h);
    EXPECT_TRUE(in.ok());
    EXPECT_EQ(h.gameId, 77u);
    EXPECT_EQ(h.userId, 1234u);
    EXPECT_EQ(h.faceId, 9);
    EXPECT_EQ(h.tableId, 2);
    EXPECT_EQ(h.chairId, 41);
    EXPECT_EQ(h.userStatus, 5);
    EXPECT_EQ(h.score, 88888);
    EXPECT_EQ(h.further[4], 0xCAFEu);
}

// The length must be the smallest of three numbers: the length field, the units in the body and
// the 1024 that fit. A field of 2000 with 10 units in the body gives 10, and with 1500 units gives
// 1024.
TEST(GameRoomRecords, SystemMessageLengthNeverNamesMoreThanWasCopied) {
    struct Case {
        uint16_t lengthField;
        size_t unitsInBody;
        uint16_t expectLength;
    };
    for (const Case c : {Case{2000, 1500, 1024}, Case{2000, 10, 10}, Case{5, 10, 5}, Case{0, 10, 0},
                         Case{7, 0, 0}}) {
        std::vector<uint8_t> b(4 + 2 * c.unitsInBody, 0);
        put(b, 0, 3, 2);
        put(b, 2, c.lengthField, 2);
        for (size_t i = 0; i < c.unitsInBody; ++i) {
            // Running letters make each unit differ from its neighbours, so a copy that is off by
            // one shows up at the last unit.
            put(b, 4 + 2 * i, 'a' + i % 26, 2);
        }
        const auto m = CMD_CM_SystemMessage::fromWire(b.data(), b.size());
        EXPECT_EQ(m.type, 3);
        EXPECT_EQ(m.length, c.expectLength) << c.lengthField << "/" << c.unitsInBody;
        if (m.length > 0) {
            EXPECT_EQ(m.text[m.length - 1], 'a' + (m.length - 1) % 26);
        }
        // A full text has no unit left for a closing zero, so readers have to go by the length and
        // not look for a terminator.
        if (m.length < CMD_CM_SystemMessage::kTextUnits) {
            EXPECT_EQ(m.text[m.length], 0);
        }
    }
}

// Every byte but 0 maps by the formulas: past 24 the track goes round again.
TEST(MirovelWheel, MapsEveryWinIndexOfAByte) {
    // The areas repeat every 8 indexes and the ring every 24. As 24 is a multiple of 8, the two
    // stay in step past the end: index 25 is area 0 at position 0 again, and index 255 is area 3
    // at position 14.
    const int areas[8] = {0, 4, 1, 5, 2, 6, 3, 7};
    for (int w = 1; w <= 255; ++w) {
        EXPECT_EQ(mirovel::winIndexToJettonArea(static_cast<uint8_t>(w)), areas[(w - 1) % 8]) << w;
        EXPECT_EQ(mirovel::winIndexToWheelPos(static_cast<uint8_t>(w)), (w - 1) % 24) << w;
    }
    EXPECT_EQ(mirovel::winIndexToJettonArea(0), -1);
    EXPECT_EQ(mirovel::winIndexToWheelPos(0), -1);
}

}  // namespace

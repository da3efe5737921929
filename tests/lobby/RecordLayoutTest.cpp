// Record layouts held against hand-built bytes, and the lobby client's answer
// handling fed directly (no network) for the cases a real server rarely sends.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "LobbyEngine.h"
#include "MainThreadPump.h"
#include "NetEngine.h"
#include "NetLog.h"
#include "Protocol/LobbyRecords.h"
#include "TempDir.h"
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the encoded record into a vector, so that one EXPECT_EQ compares every byte and the
// length too.
template <typename R>
Bytes bytesOf(const R& r) {
    const auto a = rec::encode(r);
    return Bytes(a.begin(), a.end());
}

// Writes a value little-endian at an offset of a hand-built record.
void put(Bytes& b, size_t at, uint64_t v, size_t n) {
    // Lowest byte first: 0x01020304 with n = 4 becomes 04 03 02 01. The record must already hold
    // at + n bytes, since nothing here makes it longer; bits of v above n bytes are dropped.
    for (size_t i = 0; i < n; ++i) {
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
}
// Each character takes a two-byte unit, of which only the low byte is written: "bob" at 73 touches
// 73, 75 and 77. The high bytes and the ending zero come from the zero-filled record, so the
// target must be zeroed first.
void putText(Bytes& b, size_t at, const char* ascii) {
    for (size_t i = 0; ascii[i]; ++i) {
        b[at + 2 * i] = static_cast<uint8_t>(ascii[i]);
    }
}

TEST(LobbyRecords, VisitorSignInRequestFieldByField) {
    const Digest16 digest = passwordDigest("abc");
    CMD_MB_LogonOtherPlatform req;
    fillVisitorLogonRequest(req, "Model-X", "uid-9", "mach-7", 0x01020304, digest);
    // Starting from zeros makes the final comparison also check the unused tail of each text and
    // every byte not set below. The last field ends the record: 391 + 4 = 395.
    Bytes want(395, 0);
    put(want, 0, 108, 2);
    put(want, 2, 3, 2);
    put(want, 4, 0x0606, 2);
    want[6] = 16;
    want[7] = 21;
    want[8] = 1;
    putText(want, 9, "uid-9");
    // The MD5 of "abc" as 32 hex digits, 64 bytes in two-byte units; two zero bytes follow before
    // the next field at 139. The single digest passed in has to show up at both 73 and 139.
    putText(want, 73, "900150983cd24fb0d6963f7d28e17f72");
    putText(want, 139, "900150983cd24fb0d6963f7d28e17f72");
    putText(want, 205, "Model-X");
    putText(want, 301, "mach-7");
    put(want, 391, 0x01020304, 4);
    EXPECT_EQ(bytesOf(req), want);
}

TEST(LobbyRecords, AccountSignInAndRegistrationRequests) {
    CMD_MB_LogonAccounts logon;
    logon.head = kLogonHead;
    logon.password = passwordDigest("a");
    logon.accounts = Name16::fromUtf8("bob");
    Bytes want(227, 0);
    put(want, 0, 108, 2);
    // The same six-byte start as in the visitor request, with two fields written as one number:
    // 0x06060003 puts 3 at offset 2 and 0x0606 at offset 4.
    put(want, 2, 0x06060003, 4);
    want[6] = 16;
    putText(want, 7, "0cc175b9c0f1b6a831c399e269772661");
    putText(want, 73, "bob");
    EXPECT_EQ(bytesOf(logon), want);

    CMD_GP_RegisterAccounts reg;
    reg.head = kLogonHead;
    reg.password = passwordDigest("a");
    // Two different passwords, so that a record with the two digests swapped does not compare
    // equal.
    reg.bankPassword = passwordDigest("abc");
    reg.faceId = 1;
    reg.gender = 1;
    reg.accounts = Name16::fromUtf8("bob");
    reg.nickName = Name16::fromUtf8("bob");
    reg.channelId = 77;
    Bytes r(364, 0);
    put(r, 0, 108, 2);
    put(r, 2, 0x06060003, 4);
    r[6] = 16;
    putText(r, 7, "0cc175b9c0f1b6a831c399e269772661");
    putText(r, 73, "900150983cd24fb0d6963f7d28e17f72");
    put(r, 139, 1, 2);
    r[141] = 1;
    putText(r, 142, "bob");
    putText(r, 206, "bob");
    put(r, 360, 77, 4);
    EXPECT_EQ(bytesOf(reg), r);
}

TEST(LobbyRecords, UserServiceRequestSizesAndOffsets) {
    CMD_GP_UserSaveScore save;
    save.userId = 7;
    save.score = 12345;
    Bytes s(78, 0);
    put(s, 0, 7, 4);
    put(s, 4, 12345, 8);
    EXPECT_EQ(bytesOf(save), s);

    // The gift's amount stands at 5, right behind a zero byte.
    CMD_GP_UserTransferScore gift;
    gift.userId = 1;
    gift.score = -2;
    gift.bankPassword = passwordDigest("a");
    gift.gameId = Name16::fromUtf8("100042");
    Bytes g(209, 0);
    put(g, 0, 1, 4);
    // The cast wraps -2 to 0xFFFFFFFFFFFFFFFE, so offset 5 holds FE and 6 to 12 hold FF. That ends
    // right where the digest begins, at 13.
    put(g, 5, static_cast<uint64_t>(int64_t{-2}), 8);
    putText(g, 13, "0cc175b9c0f1b6a831c399e269772661");
    putText(g, 79, "100042");
    EXPECT_EQ(bytesOf(gift), g);

    // The message is the last field: it starts at 138 and has 128 units, and 138 + 2 x 128 = 394.
    EXPECT_EQ(CMD_GP_SendTrumpet::SIZE, 394u);
    CMD_GP_SendTrumpet t;
    t.userId = 3;
    t.message = UINT16_STRING<128>::fromUtf8("hi");
    const Bytes tb = bytesOf(t);
    EXPECT_EQ(tb[0], 3);
    EXPECT_EQ(tb[138], 'h');
    EXPECT_EQ(tb[140], 'i');

    // Only the used part of the signature goes out: 72 + 2 x units.
    CMD_GP_ModifyUnderWrite w;
    w.underWrite = Name16::fromUtf8("abc");
    // 78 bytes for "abc": a terminating zero is not counted in the length.
    EXPECT_EQ(w.wireBytes().size(), 72u + 2 * 3);
}

TEST(LobbyRecords, PersonalDetailsChangeAlwaysSendsAllNineFieldsWhole) {
    CMD_GP_ModifyIndividualUserReq form;
    form.one = 1;
    form.userId = 0x11223344;
    form.nickName = Name16::fromUtf8("N");
    form.address = UINT16_STRING<128>::fromUtf8("Z");
    CMD_GP_ModifyIndividualReq wireForm;
    // The assignment turns the plain form into the wire bytes; the checks below look only at its
    // result.
    wireForm = form;
    const auto& b = wireForm.bytes;
    ASSERT_EQ(b.size(), 1223u);
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(wire::Reader(b.data(), b.size()).u32(1), 0x11223344u);
    const wire::Reader r(b.data(), b.size());
    const uint16_t order[] = {1, 3, 2, 8, 6, 7, 4, 5, 9};
    const uint16_t sizes[] = {64, 64, 512, 32, 66, 24, 32, 66, 256};
    // The parts start at 71, each with a four-byte head (size, then type) before its data. The
    // heads take 36 bytes and the data 1116, so the walk must end at 71 + 36 + 1116 = 1223. A
    // wrong size anywhere would shift all the parts behind it.
    size_t at = 71;
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(r.u16(at), sizes[i]) << i;
        EXPECT_EQ(r.u16(at + 2), order[i]) << i;
        at += 4 + sizes[i];
    }
    EXPECT_EQ(at, 1223u);
    // The first part's data starts behind its head, at 71 + 4 = 75; the last part's 256 bytes
    // start at 1223 - 256 = 967.
    EXPECT_EQ(b[75], 'N');
    EXPECT_EQ(b[967], 'Z');
}

TEST(LobbyRecords, AnswersReadFromHandBuiltBytes) {
    Bytes ok(91, 0);
    put(ok, 0, 17, 2);
    ok[2] = 1;
    put(ok, 3, 1001, 4);
    put(ok, 7, 101001, 4);
    put(ok, 11, 55, 4);
    // A negative amount shows that the eight bytes are read as a signed number. They end at 27,
    // where the nickname starts.
    put(ok, 19, static_cast<uint64_t>(int64_t{-9}), 8);
    putText(ok, 27, "Ann");
    const auto s = rec::decode<LobbyLogonSuccess>(ok.data(), ok.size());
    EXPECT_EQ(s.faceId, 17);
    EXPECT_EQ(s.gender, 1);
    EXPECT_EQ(s.userId, 1001u);
    EXPECT_EQ(s.gameId, 101001u);
    EXPECT_EQ(s.experience, 55u);
    EXPECT_EQ(s.gold, -9);
    EXPECT_EQ(s.nickName.toUtf8(), "Ann");
    // The result has one byte in front of the copied body, so what stands at 27 in the body is
    // found at 28.
    const auto rsp = CMD_MB_LogonRsp::make(true, ok.data(), ok.size());
    EXPECT_EQ(rsp.bytes[28], 'A');  // the nickname at 28 of the result

    Bytes room(166, 0);
    put(room, 0, 109, 2);
    put(room, 8, 8302, 2);
    putText(room, 38, "10.0.0.2");
    // Offsets 2 and 10 lie right behind the two-byte fields at 0 and 8: reading either field as
    // four bytes would give a wrong number.
    room[2] = room[10] = room[102] = 0xEE;  // bytes the client does not read
    const auto g = rec::decode<tagGameServer>(room.data(), room.size());
    EXPECT_EQ(g.kindId, 109);
    EXPECT_EQ(g.port, 8302);
    EXPECT_EQ(g.address.toUtf8(), "10.0.0.2");

    Bytes info(22, 0);
    put(info, 6, 500, 8);
    put(info, 14, 700, 8);
    const auto i = rec::decode<CMD_GP_UserInsureInfo>(info.data(), info.size());
    EXPECT_EQ(i.gold, 500);
    EXPECT_EQ(i.bankGold, 700);

    Bytes done(30, 0);
    put(done, 0, 4, 4);
    put(done, 4, 1, 8);
    put(done, 12, 2, 8);
    putText(done, 20, "ok");
    const auto d =
        CMD_GP_UserServiceRsp::make(USER_SERVICE_INSURE_SUCCESS, done.data(), done.size());
    EXPECT_EQ(d.reader().u32(0), 4u);
    EXPECT_EQ(d.reader().i64(4), 1);
    EXPECT_EQ(d.reader().i64(12), 2);
    EXPECT_EQ(d.message(), "ok");
}

TEST(LobbyRecords, PersonalDetailsAnswerIsWalkedOnlyInsideTheBody) {
    Bytes body(4, 0);
    put(body, 0, 42, 4);
    // Appends one part: claimed size, type, data. The claimed size is separate from the data's
    // real length so that a part can lie about it. The body has to grow before put, which writes
    // in place.
    auto descriptor = [&](uint16_t type, const Bytes& data, uint16_t claimed) {
        const size_t at = body.size();
        body.resize(at + 4);
        put(body, at, claimed, 2);
        put(body, at + 2, type, 2);
        body.insert(body.end(), data.begin(), data.end());
    };
    descriptor(9, {'R', 0, 'd', 0, 0, 0}, 6);
    descriptor(77, {1, 2, 3, 4}, 4);      // unknown type: skipped
    // The walk must still step over all 100 bytes, not just the 64 it keeps, or it would not find
    // the part behind this one.
    descriptor(1, Bytes(100, 'x'), 100);  // longer than its field: cut at 64
    // Has to stay the last part: only its two real bytes are left in the body, and they are still
    // expected to be read as "9".
    descriptor(4, {'9', 0}, 60000);       // claims more than the body holds
    const auto rsp = CMD_GP_UserServiceRsp::unpackIndividual(body.data(), body.size());
    EXPECT_EQ(rsp.reader().u32(0), 42u);
    EXPECT_EQ(rsp.payload[872], 1);
    EXPECT_EQ(rsp.detail(DTP_ADDRESS), "Rd");
    EXPECT_EQ(rsp.payload[4], 1);
    // The nickname's mark is at 4 and its text fills 5 to 68, so 69 is the first byte behind the
    // field.
    EXPECT_EQ(rsp.payload[5 + 64], 0) << "nickname spilled past its field";
    EXPECT_EQ(rsp.payload[772], 1);
    EXPECT_EQ(rsp.detail(DTP_QQ), "9");
    // Only types 1, 4 and 9 were sent with a known type, so the unknown 77 must not have marked
    // any of the others.
    for (uint16_t t : {2, 3, 5, 6, 7, 8}) {
        EXPECT_FALSE(rsp.hasDetail(t)) << t;
    }
}

// The answer handling fed without a network.
class AnswerHandling : public ::testing::Test {
protected:
    void SetUp() override {
        // The queue is shared by the whole process, so work left by an earlier test is dropped
        // before this one starts.
        eng::MainThreadQueue::instance().clear();
        lobby.registNetEngine(&net);
        lobby.registRegistOrLogonCallback([this](CMD_MB_LogonRsp r) { logons.push_back(r); });
        lobby.registRoomListCallback([this](CMD_MB_RoomList l) { rooms.push_back(l.count); });
        lobby.registUserServiceCallback([this](CMD_GP_UserServiceRsp r) { answers.push_back(r); });
    }
    // Runs while both engines still exist. The callbacks capture this fixture, so nothing that
    // could call them may stay queued after it is gone.
    void TearDown() override {
        net.registDelegate(nullptr);
        eng::MainThreadQueue::instance().clear();
    }
    // Hands the lobby a heap copy exactly as long as the body and does not free it afterwards.
    void feed(int mainCmd, int subCmd, const Bytes& body) {
        char* copy = new char[body.size()];
        // An empty vector's data() may be null, which memcpy must not be given even for zero
        // bytes.
        if (!body.empty()) {
            std::memcpy(copy, body.data(), body.size());
        }
        lobby.onServerMessageReceived(mainCmd, subCmd, copy, static_cast<int>(body.size()));
        // Runs the queued work on the test's own thread, so the vectors can be checked as soon as
        // feed returns.
        eng::MainThreadQueue::instance().drain();
    }

    LobbyEngine lobby;
    NetEngine net;
    std::vector<CMD_MB_LogonRsp> logons;
    std::vector<int> rooms;
    std::vector<CMD_GP_UserServiceRsp> answers;
};

TEST_F(AnswerHandling, RoomListKeepsWholeRecordsOnly) {
    // A record is 166 bytes: 332 is two, 400 is two with 68 bytes left over, 165 is one byte short
    // of one. As all sizes go to the same lobby, a list must also replace the one before: the
    // second round expects 2, not 4.
    for (auto [size, count] : {std::pair{332, 2}, {400, 2}, {165, 0}, {0, 0}}) {
        Bytes body(static_cast<size_t>(size), 0);
        for (int i = 0; i < count; ++i) {
            put(body, static_cast<size_t>(166 * i), 108 + static_cast<unsigned>(i), 2);
        }
        feed(MDM_MB_SERVER_LIST, SUB_MB_LIST_SERVER, body);
        EXPECT_EQ(rooms.back(), count) << size;
        EXPECT_EQ(lobby.getRoomCount(), static_cast<size_t>(count)) << size;
    }
}

TEST_F(AnswerHandling, ShortAndLongBodiesFillTheirRecordsExactly) {
    feed(MDM_MB_LOGON, SUB_MB_LOGON_FAILURE, {9, 0, 0, 0, 'n', 0, 'o', 0});
    ASSERT_EQ(logons.size(), 1u);
    EXPECT_EQ(logons[0].refusalText(), "no");
    // One leading byte plus the eight of the body fill 0 to 8; the rest of the record must be
    // zero.
    for (size_t i = 9; i < CMD_MB_LogonRsp::SIZE; ++i) {
        ASSERT_EQ(logons[0].bytes[i], 0) << i;
    }
    feed(MDM_MB_LOGON, SUB_MB_LOGON_SUCCESS, {5, 0});  // 2 of 91 bytes
    EXPECT_EQ(lobby.getFaceId(), 5);
    EXPECT_EQ(lobby.getScore(), 0);

    feed(MDM_GP_USER_SERVICE, SUB_GP_OPERATE_SUCCESS, {7, 8});
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].kind, USER_SERVICE_OPERATE_SUCCESS);
    EXPECT_EQ(answers[0].payload[0], 7);
    EXPECT_EQ(answers[0].payload[1], 8);
    EXPECT_EQ(answers[0].payload[2], 0);

    Bytes huge(5000, 0xAB);
    feed(MDM_GP_USER_SERVICE, SUB_GP_OPERATE_FAILURE, huge);
    ASSERT_EQ(answers.size(), 2u);
    // The body is longer than the payload, so the payload is filled to its very last byte and the
    // rest is cut.
    EXPECT_EQ(answers[1].payload.back(), 0xAB);

    feed(MDM_GP_USER_SERVICE, 999, {1});  // not of the table: dropped
    feed(MDM_MB_LOGON, 55, {});
    feed(42, 1, {});
    // The counts stand where they were: two service answers, and one refusal plus one success for
    // the sign-ins.
    EXPECT_EQ(answers.size(), 2u);
    EXPECT_EQ(logons.size(), 2u);
}

TEST_F(AnswerHandling, PasswordDigestsAreNeverLogged) {
    testsupport::TempDir dir;
    NetLog::getInstance()->setLogFolder(dir.path() + "/");
    ASSERT_TRUE(NetLog::getInstance()->init("lobby"));
    std::vector<std::string> lines;
    eng::setLogSink(
        [&](eng::LogLevel, const std::string&, const std::string& text) { lines.push_back(text); });
    CMD_MB_LogonOtherPlatform req;
    const Digest16 digest = passwordDigest("hunter22");
    fillVisitorLogonRequest(req, "phone", "u", "m", 0, digest);
    // Sends the request down the real sign-in path, so that whatever is logged on the way is
    // collected too; the wait is limited to ten seconds.
    lobby.vistorRegist(req, "127.0.0.1", 1);
    net.waitForConnectionResource(std::chrono::seconds(10));
    feed(MDM_MB_LOGON, SUB_MB_LOGON_SUCCESS, Bytes(91, 0));
    // The sink holds a reference to the local lines, so it is taken out before the test ends and
    // before the files are added to lines.
    eng::setLogSink({});
    NetLog::destroyInstance();
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        std::ifstream in(entry.path());
        std::stringstream ss;
        ss << in.rdbuf();
        lines.push_back(ss.str());
    }
    // With no lines at all, the loop below would pass without having checked anything.
    ASSERT_FALSE(lines.empty());
    for (const auto& l : lines) {
        EXPECT_EQ(l.find(digest.toUtf8()), std::string::npos) << l;
    }
}

}  // namespace

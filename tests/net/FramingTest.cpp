// Packet framing and the cipher, stream reassembly, the build-time check of
// the protocol's fixed values, and the small shared services (local time,
// network log, background mark).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "BackGroundLock.h"
#include "KoviCipher.h"
#include "LocalTime.h"
#include "NetLog.h"
#include "PacketStream.h"
#include "TempDir.h"

namespace {

std::vector<uint8_t> plainPacket(uint16_t mainCmd, uint16_t subCmd, std::vector<uint8_t> body) {
    std::vector<uint8_t> p(8 + body.size(), 0);
    p[2] = static_cast<uint8_t>(p.size() & 0xFF);
    p[3] = static_cast<uint8_t>(p.size() >> 8);
    p[4] = static_cast<uint8_t>(mainCmd & 0xFF);
    p[5] = static_cast<uint8_t>(mainCmd >> 8);
    p[6] = static_cast<uint8_t>(subCmd & 0xFF);
    p[7] = static_cast<uint8_t>(subCmd >> 8);
    std::copy(body.begin(), body.end(), p.begin() + 8);
    return p;
}

char* chars(std::vector<uint8_t>& v) {
    return reinterpret_cast<char*>(v.data());
}

}  // namespace

TEST(CipherTest, MapsAreInversePermutations) {
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(KoviCipher::receiveMap()[KoviCipher::sendMap()[i]], i);
    }
    EXPECT_TRUE(std::regex_match(KoviCipher::validationText(),
                                 std::regex("[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}")));
}

TEST(CipherTest, CheckByteMakesThePlainBytesSumToZero) {
    const struct {
        uint16_t mainCmd, subCmd;
        std::vector<uint8_t> body;
        uint8_t check;
    } cases[] = {
        {0, 0, {}, 0},        // heartbeat
        {0, 0, {1}, 255},     // one body byte of 1
        {0x80, 0x80, {}, 0},  // sums to 256
        {1, 2, {3, 4}, 256 - 10},
        {0xFFFF, 0xFFFF, {0xFF}, 256 - (4 * 0xFF + 0xFF) % 256},
    };
    KoviCipher* c = KoviCipher::getInstance();
    for (const auto& tc : cases) {
        auto p = plainPacket(tc.mainCmd, tc.subCmd, tc.body);
        const auto plain = p;
        c->encryptBuffer(chars(p), static_cast<int>(p.size()));
        EXPECT_EQ(p[0], 1);
        EXPECT_EQ(p[1], tc.check) << tc.mainCmd << "/" << tc.subCmd;
        EXPECT_EQ(c->getPackSize(chars(p), 0), plain.size());
        for (size_t i = 4; i < p.size(); ++i) {
            EXPECT_EQ(p[i], KoviCipher::sendMap()[plain[i]]);
        }
        c->decryptBuffer(chars(p), 0, static_cast<int>(p.size()));
        EXPECT_TRUE(std::equal(p.begin() + 2, p.end(), plain.begin() + 2));
        EXPECT_EQ(c->getMainCommand(chars(p), 0), tc.mainCmd);
        EXPECT_EQ(c->getSubConmmand(chars(p), 0), tc.subCmd);
    }
}

TEST(CipherTest, EveryLengthMatchesTheMapByteForByte) {
    KoviCipher* c = KoviCipher::getInstance();
    for (size_t n = 4; n < 300; ++n) {
        std::vector<uint8_t> p(n);
        for (size_t i = 0; i < n; ++i) {
            p[i] = static_cast<uint8_t>(i * 131 + n);
        }
        const auto plain = p;
        c->encryptBuffer(chars(p), static_cast<int>(n));
        EXPECT_EQ(p[1], koviCheckByte(plain.data() + 4, n - 4)) << n;
        for (size_t i = 4; i < n; ++i) {
            ASSERT_EQ(p[i], KoviCipher::sendMap()[plain[i]]) << n << " at " << i;
        }
        c->decryptBuffer(chars(p), 0, static_cast<int>(n));
        EXPECT_TRUE(std::equal(p.begin() + 4, p.end(), plain.begin() + 4)) << n;
    }
}

TEST(CipherTest, HeaderFieldsAndUntouchedBytes) {
    KoviCipher* c = KoviCipher::getInstance();
    std::vector<uint8_t> buf(12, 0xAA);
    c->setPackInfo(chars(buf), 0x1234, 0x10FFFF, 0xFFFF);
    EXPECT_EQ(buf[0], 0xAA);  // flags and check byte are left alone
    EXPECT_EQ(buf[1], 0xAA);
    EXPECT_EQ(c->getPackSize(chars(buf), 0), 0x1234u);
    EXPECT_EQ(c->getMainCommand(chars(buf), 0), 0xFFFFu);  // low 16 bits, unsigned
    EXPECT_EQ(c->getSubConmmand(chars(buf), 0), 0xFFFFu);
    // Readers honour the start offset.
    EXPECT_EQ(c->getMainCommand(chars(buf), 4), 0xAAAAu);

    std::vector<uint8_t> p = {7, 9, 12, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    c->decryptBuffer(chars(p), 0, 12);
    EXPECT_EQ((std::vector<uint8_t>(p.begin(), p.begin() + 4)),
              (std::vector<uint8_t>{7, 9, 12, 0}));
}

TEST(CipherTest, ValidationPacketLayout) {
    std::vector<uint8_t> v(kKoviValidateSize, 0);
    KoviCipher::getInstance()->tcpValidate(chars(v));
    KoviPacketView view;
    ASSERT_TRUE(koviUnpackPacket(v.data(), v.size(), view));
    EXPECT_EQ(view.mainCmd, 0);
    EXPECT_EQ(view.subCmd, 2);
    ASSERT_EQ(view.bodyLength, 128u);
    const std::string text = KoviCipher::validationText();
    for (size_t i = 0; i < 36; ++i) {
        EXPECT_EQ(view.body[2 * i], static_cast<uint8_t>(text[i]));
        EXPECT_EQ(view.body[2 * i + 1], 0);
    }
    for (size_t i = 72; i < 128; ++i) {
        EXPECT_EQ(view.body[i], 0);
    }
}

TEST(CipherTest, UnflaggedPacketIsReadPlainAndBadSizesAreRefused) {
    auto p = plainPacket(5, 6, {1, 2});
    p[0] = 0xFE;  // other flag bits are ignored
    p[1] = 0x33;  // and the check byte is never verified
    KoviPacketView view;
    ASSERT_TRUE(koviUnpackPacket(p.data(), p.size(), view));
    EXPECT_EQ(view.mainCmd, 5);
    EXPECT_EQ(view.body[1], 2);

    EXPECT_FALSE(koviUnpackPacket(p.data(), 7, view));
    EXPECT_FALSE(koviUnpackPacket(p.data(), p.size() - 1, view));  // size field disagrees
    const std::vector<uint8_t> big(65535 - 7);
    EXPECT_TRUE(koviPackPacket(1, 1, big.data(), big.size()).empty());
    EXPECT_EQ(koviPackPacket(1, 1, big.data(), big.size() - 1).size(), 65535u);
}

// Reassembly: whole streams cut at every point come out as the same packets.
class StreamTest : public ::testing::Test {
protected:
    static std::vector<uint8_t> twoPackets() {
        auto a = koviPackPacket(100, 1, "hello", 5);
        auto b = koviPackPacket(0, 0, nullptr, 0);
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
    static void expectTwo(const std::vector<PacketStream::Packet>& got) {
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].mainCmd, 100);
        EXPECT_EQ(got[0].subCmd, 1);
        EXPECT_EQ(got[0].body, (std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}));
        EXPECT_EQ(got[1].mainCmd, 0);
        EXPECT_TRUE(got[1].body.empty());
    }
};

TEST_F(StreamTest, EveryCutPointAndEveryThreeWaySplitGiveTheSamePackets) {
    const auto bytes = twoPackets();
    for (size_t i = 0; i <= bytes.size(); ++i) {
        for (size_t j = i; j <= bytes.size(); ++j) {
            PacketStream s;
            std::vector<PacketStream::Packet> got;
            ASSERT_TRUE(s.feed(bytes.data(), i, got));
            ASSERT_TRUE(s.feed(bytes.data() + i, j - i, got));
            ASSERT_TRUE(s.feed(bytes.data() + j, bytes.size() - j, got));
            expectTwo(got);
            EXPECT_EQ(s.buffered(), 0u);
        }
    }
}

TEST_F(StreamTest, SizeBelowHeaderBreaksTheStreamUntilReset) {
    for (uint16_t size : {0, 1, 7}) {
        PacketStream s;
        auto bytes = twoPackets();
        auto bad = koviPackPacket(3, 3, "x", 1);
        bad[2] = static_cast<uint8_t>(size);
        bad[3] = 0;
        bytes.insert(bytes.begin() + 13, bad.begin(), bad.end());  // after the first packet
        std::vector<PacketStream::Packet> got;
        EXPECT_FALSE(s.feed(bytes.data(), bytes.size(), got));
        ASSERT_EQ(got.size(), 1u);  // the packet before the fault survives
        EXPECT_NE(s.error().find("size field"), std::string::npos);
        EXPECT_FALSE(s.feed(bytes.data(), 13, got));  // stays broken
        s.reset();
        got.clear();
        const auto good = twoPackets();
        EXPECT_TRUE(s.feed(good.data(), good.size(), got));
        expectTwo(got);
    }
}

TEST_F(StreamTest, BytesBeyondTheSpaceAreRefusedWithoutWriting) {
    PacketStream s(64);
    const auto big = koviPackPacket(1, 1, std::vector<uint8_t>(100).data(), 100);
    std::vector<PacketStream::Packet> got;
    EXPECT_FALSE(s.feed(big.data(), 60, got) && s.feed(big.data() + 60, 40, got));
    EXPECT_TRUE(s.broken());
    EXPECT_TRUE(got.empty());
}

TEST_F(StreamTest, LargestPacketFitsAfterAnIncompleteOne) {
    PacketStream s;
    const auto body = std::vector<uint8_t>(65535 - 8, 0x5A);
    auto p = koviPackPacket(9, 9, body.data(), body.size());
    std::vector<uint8_t> stream = p;
    stream.insert(stream.end(), p.begin(), p.end());
    std::vector<PacketStream::Packet> got;
    for (size_t at = 0; at < stream.size(); at += 16384) {
        ASSERT_TRUE(s.feed(stream.data() + at, std::min<size_t>(16384, stream.size() - at), got));
    }
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].body, body);
}

// The build refuses a protocol file that is not two inverse permutations and a GUID.
class ProtocolConfigTest : public ::testing::Test {
protected:
    static std::string json(const std::vector<int>& receive, const std::vector<int>& send,
                            const std::string& text) {
        auto list = [](const std::vector<int>& v) {
            std::string s = "[";
            for (size_t i = 0; i < v.size(); ++i) {
                if (i) {
                    s += ',';
                }
                s += std::to_string(v[i]);
            }
            return s + "]";
        };
        return "{\"receive_map\": " + list(receive) + ", \"send_map\": " + list(send) +
               ", \"validation_text\": \"" + text + "\"}";
    }
    // Runs the check on a file; returns cmake's output and sets ok.
    std::string check(const std::string& content, bool& ok) {
        const std::string file = dir_ / "protocol.json";
        std::ofstream(file) << content;
        const std::string cmd = "cmake -DKOVI_PROTOCOL_CONFIG=" + file + " -DOUT=" + dir_.path() +
                                " -P " KOVI_SOURCE_DIR "/cmake/ProtocolConfig.cmake 2>&1";
        FILE* pipe = ::popen(cmd.c_str(), "r");
        std::string out;
        char buf[512];
        while (pipe && std::fgets(buf, sizeof buf, pipe)) {
            out += buf;
        }
        ok = pipe && ::pclose(pipe) == 0;
        // cmake wraps long messages; compare with single blanks.
        return std::regex_replace(out, std::regex("\\s+"), " ");
    }
    std::vector<int> receive_ =
        std::vector<int>(KoviCipher::receiveMap(), KoviCipher::receiveMap() + 256);
    std::vector<int> send_ = std::vector<int>(KoviCipher::sendMap(), KoviCipher::sendMap() + 256);
    std::string text_ = KoviCipher::validationText();
    testsupport::TempDir dir_;
};

TEST_F(ProtocolConfigTest, AGoodFileGeneratesTheHeader) {
    bool ok = false;
    const std::string out = check(json(receive_, send_, text_), ok);
    EXPECT_TRUE(ok) << out;
    std::ifstream header(dir_ / "KoviProtocolConfig.h");
    std::stringstream ss;
    ss << header.rdbuf();
    EXPECT_NE(ss.str().find(text_), std::string::npos);
}

TEST_F(ProtocolConfigTest, BadFilesStopWithTheReason) {
    auto shortMap = receive_;
    shortMap.pop_back();
    auto outOfRange = send_;
    outOfRange[3] = 256;
    auto duplicate = send_;
    duplicate[1] = duplicate[0];
    auto swapped = receive_;
    std::swap(swapped[0], swapped[1]);  // still a permutation, no longer the inverse
    std::string lower = text_;
    for (auto& ch : lower) {
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    if (lower == text_) {
        lower[0] = 'a';
    }
    const struct {
        std::string content;
        std::string reason;
    } cases[] = {
        {json(shortMap, send_, text_), "\"receive_map\" has 255 entries, not 256"},
        {json(receive_, outOfRange, text_), "\"send_map\"[3] is 256, not an integer 0-255"},
        {json(receive_, duplicate, text_), "\"send_map\" is not a permutation"},
        {json(swapped, send_, text_), "receive_map is not the inverse of send_map"},
        {json(receive_, send_, lower), "is not a GUID"},
        {json(receive_, send_, text_.substr(0, 35)), "is not a GUID"},
        {"{\"send_map\": []}", "\"receive_map\" is missing"},
    };
    for (const auto& c : cases) {
        bool ok = true;
        const std::string out = check(c.content, ok);
        EXPECT_FALSE(ok) << c.reason;
        EXPECT_NE(out.find(c.reason), std::string::npos) << out;
    }
}

TEST(LocalTimeTest, TextAndRecordOfAKnownMoment) {
    std::tm tm{};
    tm.tm_year = 2014 - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = 5;
    tm.tm_hour = 7;
    tm.tm_min = 8;
    tm.tm_sec = 9;
    tm.tm_isdst = -1;
    const std::time_t when = std::mktime(&tm);
    EXPECT_EQ(GetTime(when), "2014_03_05_07_08_09");
    const LocalTime t = GetLocalTime(when);
    EXPECT_EQ(t.year, 2014);
    EXPECT_EQ(t.month, 2);
    EXPECT_EQ(t.monthDay, 5);
    EXPECT_EQ(t.weekDay, 3);  // a Wednesday
    EXPECT_EQ(t.yearDay, 63);
}

TEST(NetLogTest, LinesGoToTheOpenFileOnlyAndSurviveDestroy) {
    testsupport::TempDir dir;
    NetLog* log = NetLog::getInstance();
    log->log("dropped:%d", 1);  // no file yet
    log->setLogFolder(dir.path());
    ASSERT_TRUE(log->init("net_"));
    log->log("room number:%d", 3);
    NetLog::destroyInstance();
    log->log("after destroy:%d", 4);  // dropped, and touches nothing freed

    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        files.push_back(e.path().string());
    }
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(std::regex_match(std::filesystem::path(files[0]).filename().string(),
                                 std::regex(R"(net_\d{4}(_\d\d){5}\.txt)")));
    std::ifstream in(files[0]);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_TRUE(std::regex_match(ss.str(), std::regex(R"(\d{4}(_\d\d){5}: room number:3\n)")))
        << ss.str();
}

TEST(BackGroundLockTest, FalseUntilSet) {
    BackGroundLock* mark = BackGroundLock::getInstance();
    EXPECT_FALSE(mark->isRunningBackground());
    mark->setRunningBackground();
    EXPECT_TRUE(mark->isRunningBackground());
    mark->setRunningFront();
    EXPECT_FALSE(mark->isRunningBackground());
}

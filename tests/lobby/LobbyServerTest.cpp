// The local lobby server's own rules: the validation packet first, bad input
// closing only that connection, its command line, and the probe on top.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "KoviCipher.h"
#include "LobbyFixture.h"
#include "PacketStream.h"
#include "RawClient.h"
#include "TempDir.h"

namespace {

using Server = LobbyFixture;
using testsupport::RawClient;

// Checks the server at three levels: raw packets on bare sockets, the command lines of the built
// kovi-server and kovi-probe, and whole probe runs against the in-process server. The packet tests
// open a new RawClient for each case, since a refusal shows as a closed connection. The
// command-line tests share runForStderr() and expectRefused(), and runProbe() collects the probe's
// output line by line. Tests that need a built tool are skipped when its binary is absent.
TEST_F(Server, ConnectionWithoutValidationIsClosed) {
    RawClient c(port);
    ASSERT_TRUE(c.connected());
    c.packet(MDM_GP_USER_SERVICE, SUB_GP_QUERY_CHECK_IN, std::vector<uint8_t>(70, 0));
    EXPECT_TRUE(c.read().empty());
    EXPECT_TRUE(c.closed());
}

TEST_F(Server, OnlyTheExactValidationBodyOpensAConnection) {
    const std::string text = KoviCipher::validationText();
    // The body has a fixed size: each character takes two bytes, low byte first with a zero high
    // byte, and zeros fill the rest. Character i therefore lands in byte 2 * i.
    std::vector<uint8_t> good(kKoviValidateSize - kKoviHeaderSize, 0);
    for (size_t i = 0; i < text.size(); ++i) {
        good[2 * i] = static_cast<uint8_t>(text[i]);
    }
    struct Case {
        const char* name;
        std::vector<uint8_t> body;
        bool opens;
    };
    // Every refused case is a copy of the good body with one thing changed: the low byte of the
    // second character, the high byte of the first, the last byte of the zero filling, or the
    // length.
    std::vector<Case> cases = {{"as the client sends it", good, true}};
    cases.push_back({"one character changed", good, false});
    cases.back().body[2] ^= 1;
    cases.push_back({"a high byte set", good, false});
    cases.back().body[1] = 1;
    cases.push_back({"something after the text", good, false});
    cases.back().body.back() = 'x';
    cases.push_back({"one byte short", good, false});
    cases.back().body.pop_back();
    for (const auto& c : cases) {
        RawClient client(port);
        client.packet(0, 2, c.body);
        client.packet(0, 0, {});  // a heartbeat, answered once validated
        const auto got = client.read(c.opens ? 2000 : 500);
        // Two packets were sent, but a good validation has no answer of its own: the one packet
        // read is the heartbeat.
        EXPECT_EQ(got.size(), c.opens ? 1u : 0u) << c.name;
        EXPECT_EQ(client.closed(), !c.opens) << c.name;
    }
}

TEST_F(Server, BadInputClosesThatConnectionOnly) {
    // Stays open through all the cases below, to show that their closes do not reach it.
    RawClient good(port);
    good.validate();
    good.packet(0, 0, {});  // heartbeat, answered
    const auto beat = good.read(2000);
    ASSERT_EQ(beat.size(), 1u);
    EXPECT_EQ(beat[0].mainCmd, 0);

    struct Bad {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Gives a well-formed packet with a body of zeros, so only its length or its command is wrong.
    auto pack = [](uint16_t m, uint16_t s, size_t len) {
        const std::vector<uint8_t> body(len, 0);
        return koviPackPacket(m, s, body.data(), body.size());
    };
    // In the first case the size field holds 4, less than the 8-byte header it has to count, so it
    // is written out by hand instead of packed.
    const Bad cases[] = {
        {"size field below 8", {1, 0, 4, 0, 0, 0, 0, 0}},
        {"record of the wrong size", pack(MDM_GP_USER_SERVICE, SUB_GP_USER_SAVE_SCORE, 77)},
        {"sign-in of the wrong size", pack(MDM_MB_LOGON, SUB_MB_LOGON_OTHERPLATFORM, 10)},
        {"unknown main command", pack(77, 1, 0)},
    };
    for (const auto& bad : cases) {
        RawClient c(port);
        // Validated first; otherwise the server would close for the missing validation and the bad
        // bytes would prove nothing.
        c.validate();
        c.raw(bad.bytes);
        c.read();
        EXPECT_TRUE(c.closed()) << bad.name;
    }
    // The first connection is still served.
    good.packet(0, 0, {});
    EXPECT_EQ(good.read(2000).size(), 1u);
    EXPECT_FALSE(good.closed());
    // The full client gets in as well, so the server still accepts new connections.
    EXPECT_TRUE(signIn("after-bad-input"));
}

// Runs `cmd` under a time limit; its exit status and what it wrote to stderr.
struct Refusal {
    // Stays -1 when the command cannot be started or does not exit normally, which never equals
    // the expected 2.
    int status = -1;
    std::string said;
};

Refusal runForStderr(const std::string& cmd) {
    Refusal r;
    // The order of the redirections matters: stderr is first pointed at the pipe, then stdout
    // alone is thrown away. The other way round both would be lost. A command that outlives the 5
    // seconds is ended by timeout with status 124, so it fails the status check.
    std::FILE* p = ::popen(("timeout 5 " + cmd + " 2>&1 >/dev/null").c_str(), "r");
    if (p == nullptr) {
        return r;
    }
    char buf[512];
    // fgets may return part of a long line; appending the pieces puts it together again.
    while (std::fgets(buf, sizeof buf, p)) {
        r.said += buf;
    }
    const int raw = ::pclose(p);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

// A bad command line is one line on stderr and status 2.
void expectRefused(const Refusal& r, const std::string& says, const std::string& args) {
    EXPECT_EQ(r.status, 2) << args;
    // Looks for a part of the text only, so a case can name just the words that tell its refusal
    // from the others.
    EXPECT_NE(r.said.find(says), std::string::npos) << args << ": " << r.said;
    // Exactly one newline: a usage text or a second message after the refusal fails the case.
    EXPECT_EQ(std::count(r.said.begin(), r.said.end(), '\n'), 1) << args << ": " << r.said;
}

// kovi-server refuses a bad command line before it binds anything. It runs
// under timeout and on free ports, so a server that starts anyway fails the
// case instead of hanging it.
TEST(ServerCommandLine, BadOptionsAndValuesStopTheServer) {
    const std::string server = std::string(KOVI_BINARY_DIR) + "/tools/kovi-server/kovi-server";
    if (!std::filesystem::exists(server)) {
        GTEST_SKIP() << "kovi-server is not built";
    }
    struct Case {
        const char* args;
        const char* says;
    };
    // An entry of --game-rooms without a kind takes the one after the entry before it. After 110
    // there is none left, and in 109, 108, unnamed the last one becomes 109 again, hence "listed
    // twice".
    const Case cases[] = {
        {"--game-bet abc", "--game-bet: a number from 1 to 255 expected"},
        {"--game-bet 0", "--game-bet: a number from 1 to 255 expected"},
        {"--game-seed -1", "--game-seed: a number from 0 to 4294967295 expected"},
        {"--game-bet-limit 12x", "--game-bet-limit: a number"},
        {"--lobby nowhere", "is not ADDR:PORT"},
        {"--game-rooms 111=127.0.0.1:0", "is not 108, 109 or 110"},
        {"--game-rooms 110=127.0.0.1:0,127.0.0.1:0", "has no kind left after 110"},
        {"--game-rooms 109=127.0.0.1:0,108=127.0.0.1:0,127.0.0.1:0", "kind 109 is listed twice"},
        {"--no-such-option 1", "unknown option --no-such-option"},
        {"--bogus", "unknown option --bogus"},
        {"--game-free", "--game-free needs a value"},
        {"--web", "--web needs a value"},
        {"--accounts", "--accounts needs a value"},
        {"--per-address many", "--per-address \"many\" is not a count"},
        {"--per-address", "--per-address needs a value"},
    };
    for (const auto& c : cases) {
        const std::string args = c.args;
        // The case's arguments come after a good command line, so each case has one thing wrong.
        // Some give --lobby or --game-rooms a second time, and the bad value is still refused.
        // Port 0 lets the system choose a free port.
        expectRefused(runForStderr(server +
                                   " --lobby 127.0.0.1:0 --game-rooms "
                                   "127.0.0.1:0,127.0.0.1:0,127.0.0.1:0 " +
                                   args),
                      c.says, args);
    }
}

// kovi-probe checks its whole command line before it connects: each bad value
// is one line and status 2, and the listener it names sees no connection.
TEST(ProbeCommandLine, BadValuesStopBeforeAnythingConnects) {
    const std::string probe = std::string(KOVI_BINARY_DIR) + "/tools/kovi-probe/kovi-probe";
    if (!std::filesystem::exists(probe)) {
        GTEST_SKIP() << "kovi-probe is not built";
    }
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    // The port is left at 0 for bind() to choose; getsockname() then writes the chosen one back
    // into the same struct. It listens before the probe starts, so that a connection would succeed
    // and be noticed.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 16), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    const std::string port = std::to_string(ntohs(addr.sin_port));
    const std::string lobby = " --lobby 127.0.0.1 --port " + port + " ";
    // A complete visitor command line: what a case adds to it is the only thing wrong.
    const std::string visitor = lobby + "visitor --machine-id m1 ";

    struct Case {
        std::string args;
        const char* says;
    };
    // Numbers are tried just past their limits: 65536 for a port or a face, and a deposit of
    // twenty nines, which no 64-bit integer holds. The '' reaches the probe as an empty argument,
    // since popen runs the line through a shell. In "bank-query --then fly" a good service comes
    // first, yet the bad one behind it still stops the whole run.
    const Case cases[] = {
        {"--port abc visitor --machine-id m1", "--port takes 1 to 65535, not abc"},
        {"--port 0 visitor --machine-id m1", "--port takes 1 to 65535, not 0"},
        {"--port 65536 visitor --machine-id m1", "--port takes 1 to 65535"},
        {"--port", "--port needs a value"},
        {lobby + "--timeout 0 visitor --machine-id m1", "--timeout takes seconds above 0"},
        {lobby + "--timeout soon visitor --machine-id m1", "--timeout takes seconds"},
        {lobby + "--bogus visitor", "unknown option --bogus"},
        {lobby, "no mode given"},
        {lobby + "race", "unknown mode race"},
        {lobby + "visitor", "visitor needs --machine-id"},
        {lobby + "visitor --machine-id ''", "--machine-id needs a value"},
        {visitor + "--then deposit:ten", "deposit wants a whole number"},
        {visitor + "--then deposit:99999999999999999999", "deposit wants a whole number"},
        {visitor + "--then gift:10001", "gift wants GAMEID:AMOUNT"},
        {visitor + "--then gift::5", "gift wants GAMEID:AMOUNT"},
        {visitor + "--then face:65536", "face wants a number from 0 to 65535"},
        {visitor + "--then exchange:", "exchange wants a number"},
        {visitor + "--then trumpet", "trumpet wants a text"},
        {visitor + "--then relief:1", "relief takes nothing after its name"},
        {visitor + "--then bank-query --then fly", "unknown service \"fly\""},
        {visitor + "--unknown", "unknown visitor option --unknown"},
        {lobby + "game --kind 111", "--kind takes 108, 109 or 110, not 111"},
        {lobby + "game --kind 108x", "--kind takes 108, 109 or 110"},
        {lobby + "game --seconds -3", "--seconds takes seconds above 0"},
        {lobby + "game --bet 9:100", "--bet wants AREA:AMOUNT"},
        {lobby + "game --bet 1:0", "--bet wants AREA:AMOUNT"},
        {lobby + "game --bet 1:5x", "--bet wants AREA:AMOUNT"},
    };
    for (const auto& c : cases) {
        expectRefused(runForStderr(probe + " " + c.args), c.says, c.args);
    }
    // The probe has ended, so a connection it made would wait in the backlog.
    pollfd pending{listener, POLLIN, 0};
    // The system completes connections to a listening socket without accept(), so one would make
    // it readable. With a timeout of 0, poll answers at once, and 0 means that nothing is waiting.
    EXPECT_EQ(::poll(&pending, 1, 0), 0) << "a refused command line connected";
    ::close(listener);
}

// Runs kovi-probe against the in-process server; its lines and exit status.
struct ProbeRun {
    // -1 together with no lines is how the caller recognises a probe that is not built.
    int status = -1;
    std::vector<std::string> lines;
};

ProbeRun runProbe(unsigned short port, const std::string& args) {
    const std::string probe = std::string(KOVI_BINARY_DIR) + "/tools/kovi-probe/kovi-probe";
    ProbeRun run;
    if (!std::filesystem::exists(probe)) {
        return run;
    }
    const std::string cmd =
        probe + " --lobby 127.0.0.1 --port " + std::to_string(port) + " --timeout 20 " + args;
    // Only stdout is read. The calling thread blocks until the probe ends, while the server goes
    // on answering from its own loop.
    std::FILE* p = ::popen(cmd.c_str(), "r");
    char line[4096];
    while (p && std::fgets(line, sizeof line, p)) {
        run.lines.emplace_back(line);
        // The newline is cut off so that whole lines can be compared; a last line without one is
        // kept as it is.
        if (!run.lines.back().empty() && run.lines.back().back() == '\n') {
            run.lines.back().pop_back();
        }
    }
    const int raw = p ? ::pclose(p) : -1;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

TEST_F(Server, ProbeSignsAVisitorInAndRunsServices) {
    // Both services run in one call and in the order given, so the bank query can show what the
    // deposit did.
    auto run = runProbe(port, "visitor --machine-id probe-1 --then deposit:250 --then bank-query");
    if (run.status == -1 && run.lines.empty()) {
        GTEST_SKIP() << "kovi-probe is not built";
    }
    ASSERT_EQ(run.status, 0);
    // One logon line, three rooms, the end of the lists and one line per service: 1 + 3 + 1 + 2 =
    // 7. The run with a single service below gives 6.
    ASSERT_EQ(run.lines.size(), 7u);
    EXPECT_NE(run.lines[0].find("{\"event\":\"logon\",\"accepted\":true,"), std::string::npos);
    // The rooms come in the order in which SetUp() listed them, so 110 is first.
    EXPECT_EQ(run.lines[1],
              "{\"event\":\"room\",\"kind\":110,\"address\":\"127.0.0.1\",\"port\":9110}");
    EXPECT_EQ(run.lines[4], "{\"event\":\"lists_done\"}");
    EXPECT_NE(run.lines[5].find("\"kind\":5,"), std::string::npos);
    EXPECT_NE(run.lines[6].find("\"bank_gold\":250,"), std::string::npos);

    // A password change names the service and its outcome, never the password.
    run = runProbe(port, "visitor --machine-id probe-2 --then password:s3cret-word");
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.lines.size(), 6u);
    EXPECT_NE(run.lines[5].find("{\"event\":\"service\",\"service\":\"password\","
                                "\"outcome\":\"done\","),
              std::string::npos)
        << run.lines[5];
    // The digest is as telling as the word itself, so the output is searched for the new word, its
    // digest and the default digest.
    const std::string digest = passwordDigest("s3cret-word").toUtf8();
    for (const auto& line : run.lines) {
        EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
        EXPECT_EQ(line.find(digest), std::string::npos) << line;
        EXPECT_EQ(line.find(defaultVisitorPasswordDigest().toUtf8()), std::string::npos) << line;
    }

    // The first run created this visitor, so a wrong password is refused. The server's refusal
    // gives status 1, unlike the 2 of a failed connection below.
    run = runProbe(port, "visitor --machine-id probe-1 --password wrong");
    EXPECT_EQ(run.status, 1);
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines[0],
              "{\"event\":\"logon\",\"accepted\":false,\"message\":\"The visitor password is "
              "wrong.\"}");

    // Nothing is expected to listen on port 1: the probe reports a disconnect as its first line,
    // without any logon line.
    run = runProbe(1, "visitor --machine-id probe-1");
    EXPECT_EQ(run.status, 2);
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines[0], "{\"event\":\"disconnect\",\"reason\":2}");
}

}  // namespace

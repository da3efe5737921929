// The kovi-server program when its disk refuses the accounts: a full file
// system (a small tmpfs in a mount namespace of the server's own), a
// file-size limit, and a file or folder it cannot write at start. Answers
// and "done" lines wait until their changes are on disk; what never gets
// there is counted and ends the program with status 74.
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <future>
#include <optional>
#include <string>
#include <vector>

#include "LobbyEngine.h"
#include "Protocol/LobbyCmd.h"
#include "Protocol/LobbyRecords.h"
#include "Protocol/RecordCodec.h"
#include "RawClient.h"
#include "ServerProcess.h"
#include "TempDir.h"

namespace {

using testsupport::RawClient;
using testsupport::ServerProcess;

// The child's status when the sandbox refuses a mount namespace or a mount,
// or a change of user.
constexpr int kNoMount = 125;
constexpr int kNoUser = 124;
constexpr int kLostChanges = 74;

// A tmpfs at `dir` seen only by the child (and through /proc/PID/root).
int mountPrivateTmpfs(const char* dir, const char* options, bool readOnly = false) {
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", dir, "tmpfs", 0, options) != 0) {
        return kNoMount;
    }
    if (readOnly) {
        // A store file made while it could be written.
        std::string file = std::string(dir) + "/accounts.db";
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0 || ::close(fd) != 0 ||
            ::mount("tmpfs", dir, "tmpfs", MS_REMOUNT | MS_RDONLY, options) != 0) {
            return kNoMount;
        }
    }
    return 0;
}

bool exitedWith(int status, int code) {
    return WIFEXITED(status) && WEXITSTATUS(status) == code;
}

// Writes `path` until the file system holding it has no byte left.
void fillUp(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << path;
    const std::vector<char> chunk(65536, 'x');
    for (const size_t size : {chunk.size(), size_t{4096}, size_t{1}}) {
        while (::write(fd, chunk.data(), size) > 0) {
        }
    }
    ::close(fd);
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

// A lobby connection with one request sent; its answer is read later.
struct Pending {
    explicit Pending(int port) : client(static_cast<unsigned short>(port)) { client.validate(); }

    void signIn(const std::string& machine) {
        CMD_MB_LogonOtherPlatform req;
        fillVisitorLogonRequest(req, "raw-client", machine.c_str(), machine.c_str(), 0,
                                defaultVisitorPasswordDigest());
        const auto body = rec::encode(req);
        client.packet(MDM_MB_LOGON, SUB_MB_LOGON_OTHERPLATFORM, {body.begin(), body.end()});
    }
    void deposit(uint32_t userId, int64_t gold) {
        CMD_GP_UserSaveScore req;
        req.userId = userId;
        req.score = gold;
        const auto body = rec::encode(req);
        client.packet(MDM_GP_USER_SERVICE, SUB_GP_USER_SAVE_SCORE, {body.begin(), body.end()});
    }
    // Something came back already.
    bool answered() {
        return client.readUntil([](const PacketStream::Packet&) { return true; }, 0);
    }
    // The signed-in user, or the deposit's success (its user id), once it comes.
    std::optional<uint32_t> outcome(int timeoutMs = 20000) {
        std::optional<uint32_t> user;
        client.readUntil(
            [&](const PacketStream::Packet& p) {
                if (p.mainCmd == MDM_MB_LOGON && p.subCmd == SUB_MB_LOGON_SUCCESS &&
                    p.body.size() == LobbyLogonSuccess::SIZE) {
                    user = rec::decode<LobbyLogonSuccess>(p.body.data(), p.body.size()).userId;
                } else if (p.mainCmd == MDM_GP_USER_SERVICE &&
                           p.subCmd == SUB_GP_USER_INSURE_SUCCESS && p.body.size() >= 4) {
                    user = wire::Reader(p.body.data(), p.body.size()).u32(0);
                }
                return user.has_value() || p.mainCmd == MDM_MB_LOGON ||
                       p.mainCmd == MDM_GP_USER_SERVICE;
            },
            timeoutMs);
        return user;
    }

    RawClient client;
};

TEST(StorageFailure, AFullDiskHoldsAnswersAndLogLinesAndShutdownCountsWhatIsLost) {
    testsupport::TempDir dir;
    const std::string mountPoint = dir.path();
    ServerProcess server;
    server.keepLog();
    server.setChildSetup([&] { return mountPrivateTmpfs(mountPoint.c_str(), "size=2m"); });
    if (!server.start({"--accounts", dir / "accounts.db"})) {
        const int status = server.wait();
        if (exitedWith(status, kNoMount)) {
            GTEST_SKIP() << "no mount namespace or tmpfs here (a container may refuse them)";
        }
        FAIL() << "the server did not start:\n" << server.log();
    }
    const int port = server.lobbyPort();
    const std::string seen = "/proc/" + std::to_string(server.pid()) + "/root" + mountPoint;
    const std::string filler = seen + "/filler";

    const auto alice = testsupport::signInVisitor(static_cast<unsigned short>(port), "alice");
    ASSERT_TRUE(alice) << server.log();
    ASSERT_TRUE(server.waitForLog("accepted, new visitor"));

    // Full: a new visitor, the same visitor trying again on a new connection,
    // a deposit, and the ranking all wait for the disk.
    fillUp(filler);
    size_t mark = server.log().size();
    Pending bob(port), bobAgain(port), deposit(port);
    bob.signIn("bob");
    ASSERT_TRUE(server.waitForLog("changes not written (try 1", mark)) << server.log();
    bobAgain.signIn("bob");
    deposit.deposit(*alice, 100);
    auto ranking = std::async(std::launch::async, [&] {
        httplib::Client web("127.0.0.1", server.webPort());
        web.set_read_timeout(20);
        const auto res = web.Get("/WS/PhoneRank.ashx?action=getscorerank&pageindex=1&pagesize=9");
        return res ? res->status : 0;
    });
    ASSERT_TRUE(server.waitForLog("changes not written (try 2", mark)) << server.log();
    EXPECT_FALSE(bob.answered());
    EXPECT_FALSE(bobAgain.answered()) << "accepted on an account that is only in memory";
    EXPECT_FALSE(deposit.answered());
    EXPECT_EQ(ranking.get(), 503);
    std::string log = server.log();
    EXPECT_EQ(log.find("accepted, new visitor", mark), std::string::npos) << log;
    EXPECT_EQ(log.find("deposit user " + std::to_string(*alice) + ": done"), std::string::npos)
        << log;
    EXPECT_NE(log.find("disk is full", mark), std::string::npos) << log;

    // Room again: everything held goes out, and is logged, once written.
    ASSERT_EQ(::unlink(filler.c_str()), 0);
    const auto bobId = bob.outcome();
    ASSERT_TRUE(bobId) << server.log();
    EXPECT_EQ(bobAgain.outcome(), bobId);
    EXPECT_EQ(deposit.outcome(), alice);
    ASSERT_TRUE(server.waitForLog("deposit user " + std::to_string(*alice) + ": done", mark));
    log = server.log();
    EXPECT_NE(log.find("changes written again", mark), std::string::npos) << log;
    EXPECT_EQ(count(log.substr(mark), ": accepted"), 2u) << log;

    // Full again until the end: two changes of two accounts are lost, and
    // the exit status says so.
    fillUp(filler);
    mark = server.log().size();
    Pending carol(port), deposit2(port);
    carol.signIn("carol");
    deposit2.deposit(*alice, 50);
    ASSERT_TRUE(server.waitForLog("changes not written (try 2", mark)) << server.log();
    const int status = server.stop(SIGTERM);
    EXPECT_TRUE(exitedWith(status, kLostChanges)) << status;
    log = server.log();
    EXPECT_NE(log.find("changes lost at shutdown: 2 (not on disk: 2 accounts", mark),
              std::string::npos)
        << log;
    EXPECT_EQ(count(log, ": done"), 1u) << "only the written deposit is done\n" << log;
    EXPECT_EQ(log.find("accepted", mark), std::string::npos) << log;
}

// Past RLIMIT_FSIZE a write fails with EFBIG (and would raise SIGXFSZ): the
// server stays up and logs why. Runs where no mount is allowed, so it also
// holds the rules of a disk that refuses: a second try of the held sign-in
// and a deposit wait too, and the exit counts both as lost.
TEST(StorageFailure, AFileSizeLimitIsReportedNotFatalAndHoldsWhatItCannotWrite) {
    testsupport::TempDir dir;
    ServerProcess server;
    server.keepLog();
    server.setChildSetup([] {
        const rlimit limit{96 * 1024, 96 * 1024};
        return ::setrlimit(RLIMIT_FSIZE, &limit) == 0 ? 0 : 126;
    });
    ASSERT_TRUE(server.start({"--accounts", dir / "accounts.db"})) << server.log();
    const int port = server.lobbyPort();
    // New visitors until one is not answered because its account cannot be
    // written (each waits for its answer or for the log to say why not).
    std::optional<uint32_t> first;
    std::string held;
    for (int i = 0; i < 1000 && held.empty(); ++i) {
        const std::string machine = "v" + std::to_string(i);
        Pending visitor(port);
        visitor.signIn(machine);
        bool answered = false;
        for (int polls = 0; polls < 400 && !answered && held.empty(); ++polls) {
            const auto user = visitor.outcome(50);
            answered = user.has_value();
            first = first ? first : user;
            if (server.log().find("File too large") != std::string::npos) {
                held = machine;
            }
        }
        ASSERT_TRUE(answered || !held.empty()) << server.log();
    }
    ASSERT_TRUE(first) << server.log();
    ASSERT_FALSE(held.empty()) << server.log();

    const size_t mark = server.log().size();
    Pending again(port), deposit(port);
    again.signIn(held);
    deposit.deposit(*first, 10);
    ASSERT_TRUE(server.waitForLog("(try 2", mark)) << server.log();
    EXPECT_FALSE(again.answered()) << "accepted on an account that is only in memory";
    EXPECT_FALSE(deposit.answered());
    const int status = server.stop(SIGTERM);
    EXPECT_TRUE(exitedWith(status, kLostChanges)) << "status " << status << "\n" << server.log();
    const std::string log = server.log();
    EXPECT_NE(log.find("changes lost at shutdown: 2 (not on disk: 2 accounts"), std::string::npos)
        << log;
    EXPECT_EQ(log.find(": done"), std::string::npos) << log;
    EXPECT_EQ(log.find("accepted", mark), std::string::npos) << log;
}

// What the start says when the disk cannot take the file: the system's own
// reason, not SQLite's "disk I/O error".
TEST(StorageFailure, AStartOnAFileOrFolderItCannotWriteSaysWhy) {
    constexpr uid_t kNobody = 65534;
    struct Case {
        const char* what;
        mode_t folderMode;
        mode_t fileMode;  // 0: no file
        bool readOnlyMount;
        const char* says;
    };
    const Case cases[] = {
        {"a file it may only read", 0700, 0400, false, "Permission denied"},
        {"a folder it may only read", 0500, 0600, false, "Permission denied"},
        {"a read-only file system", 0700, 0, true, "Read-only file system"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        const std::string folder = dir / "store";
        const std::string file = folder + "/accounts.db";
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        // Root may write anything: the program runs as another user, who
        // owns the files, for the permission cases.
        const bool asNobody = !c.readOnlyMount && ::geteuid() == 0;
        if (c.fileMode != 0) {
            const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT, 0600);
            ASSERT_GE(fd, 0);
            ::close(fd);
            ASSERT_EQ(::chmod(file.c_str(), c.fileMode), 0);
        }
        if (asNobody) {
            ASSERT_EQ(::chown(dir.path().c_str(), kNobody, kNobody), 0);
            ASSERT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0);
            if (c.fileMode != 0) {
                ASSERT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
            }
        }
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);

        ServerProcess server;
        server.keepLog();
        server.setChildSetup([&]() -> int {
            if (c.readOnlyMount) {
                return mountPrivateTmpfs(folder.c_str(), "size=1m", true);
            }
            if (asNobody && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 ||
                             ::setuid(kNobody) != 0)) {
                return kNoUser;
            }
            return 0;
        });
        EXPECT_FALSE(server.start({"--accounts", file}));
        const int status = server.wait();
        if (exitedWith(status, kNoMount)) {
            GTEST_SKIP() << "no mount namespace or tmpfs here (a container may refuse them)";
        }
        if (exitedWith(status, kNoUser) || exitedWith(status, 127)) {
            GTEST_SKIP() << "the program cannot be run as user " << kNobody << " from here";
        }
        EXPECT_TRUE(exitedWith(status, 66)) << status << "\n" << server.log();
        const std::string log = server.log();
        EXPECT_NE(log.find(c.says), std::string::npos) << log;
        EXPECT_EQ(log.find("disk I/O error"), std::string::npos) << log;
    }
}

}  // namespace

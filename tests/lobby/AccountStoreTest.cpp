// The account store's file: what a restart finds (also after kill -9 in the
// middle of a burst), the import of the older JSON file, the file's mode with
// hostile files beside it, and the refused visitor that leaves no account.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "AccountStore.h"
#include "LobbyFixture.h"
#include "RawClient.h"
#include "ServerProcess.h"
#include "TempDir.h"

namespace {

using kovi::server::Account;
using kovi::server::AccountStore;
using kovi::server::PrizeRecord;

// Looks at the name itself and does not follow a symbolic link. A missing file gives 0, which
// fails any comparison with the modes expected here.
mode_t modeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// A file that cannot be opened reads as an empty string, so comparing with known text also shows
// that the file exists.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const std::string& text, mode_t mode = 0644) {
    // The stream is a temporary and closes at the end of this statement, so the text is on file
    // before the mode is set. The separate chmod gives the exact mode, whatever the umask of the
    // test run.
    std::ofstream(path, std::ios::binary) << text;
    ::chmod(path.c_str(), mode);
}

TEST(AccountFile, KeepsEveryChangeAcrossARestart) {
    testsupport::TempDir dir;
    const std::string file = dir / "accounts.db";
    // The ids outlive the inner block, whose end closes the first store; the file can be opened
    // again only after that.
    uint32_t visitorId = 0, bobId = 0, bobOldGameId = 0;
    {
        AccountStore a;
        std::string error;
        ASSERT_TRUE(a.open(file, &error)) << error;
        const auto v = a.findOrCreateVisitor("m1", "\xe7\x8e\xa9\xe5\xae\xb6", "d1");
        visitorId = v.userId;
        const auto bob = a.createAccount("bob", "Bobby", "p", "b", 3, 0);
        ASSERT_TRUE(bob);
        bobId = bob->userId;
        bobOldGameId = bob->gameId;
        EXPECT_FALSE(a.createAccount("bob", "x", "p", "b", 0, 0)) << "a taken name";
        // The changes to gold are tracked to the end: the second half expects the start gold less
        // 500 plus 1 for the visitor, and less 5000 plus 1 for bob.
        ASSERT_TRUE(a.addGold(v.userId, -500));
        ASSERT_TRUE(a.update(v.userId, [](Account& acc) {
            acc.reliefDay = 20000;
            acc.reliefCount = 3;
            acc.checkInDays = 4;
            acc.lastCheckInDay = 19999;
            acc.details[5] = "a note";
            return true;
        }));
        EXPECT_FALSE(a.addGold(v.userId, -1'000'000)) << "gold never goes below zero";
        // The balance is above zero, so adding the largest 64-bit value would wrap round to a
        // negative one.
        EXPECT_FALSE(a.addGold(v.userId, INT64_MAX)) << "an overflowing sum is refused";
        // The accounts reach the function in the order of the ids: x is bob and y the visitor,
        // which the 9 read back for the visitor confirms.
        ASSERT_TRUE(a.update2(bobId, visitorId, [](Account& x, Account& y) {
            x.bankGold = 7;
            y.bankGold = 9;
            return true;
        }));
        // A renumbered game id moves its index; a taken one is refused.
        ASSERT_TRUE(a.renumberGameId(bobId, 1234567890));
        EXPECT_FALSE(a.renumberGameId(visitorId, 1234567890));
        // Zero is refused as a game id even though no account holds it.
        EXPECT_FALSE(a.renumberGameId(visitorId, 0));
        // The record goes in with id 0 and the store numbers it itself; the last check of this
        // test compares two such ids.
        ASSERT_TRUE(a.exchangePrize(bobId, 5000, {0, "Smart phone", "2026-12-01 10:00:00", 0}));
        {
            // A batch is one transaction: one change number for all of it.
            const uint64_t before = a.lastChange();
            // The batch lasts as long as this object. The change number stands still while it is
            // open, which is why it is compared inside the block.
            const AccountStore::Batch round(a);
            ASSERT_TRUE(a.addGold(bobId, 1));
            ASSERT_TRUE(a.addGold(visitorId, 1));
            EXPECT_EQ(a.lastChange(), before);
        }
        // Changes reach the disk later than the calls return, so the two counters are only
        // expected to agree after this wait.
        EXPECT_TRUE(a.waitDurable(std::chrono::seconds(10)));
        EXPECT_EQ(a.lastDurable(), a.lastChange());
    }
    EXPECT_EQ(modeOf(file), 0600u);

    AccountStore b;
    std::string error;
    ASSERT_TRUE(b.open(file, &error)) << error;
    EXPECT_EQ(b.size(), 2u);
    const auto v = b.findByMachineId("m1");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->userId, visitorId);
    EXPECT_NE(v->userId, v->gameId);
    EXPECT_EQ(v->nickName, "\xe7\x8e\xa9\xe5\xae\xb6");
    // Also shows that the two refused additions left no trace in the balance.
    EXPECT_EQ(v->gold, AccountStore::kStartGold - 500 + 1);
    EXPECT_EQ(v->bankGold, 9);
    EXPECT_EQ(v->password, "d1");
    EXPECT_EQ(v->reliefDay, 20000);
    EXPECT_EQ(v->reliefCount, 3u);
    EXPECT_EQ(v->checkInDays, 4);
    EXPECT_EQ(v->lastCheckInDay, 19999);
    EXPECT_EQ(v->details[5], "a note");
    const auto bob = b.findByName("bob");
    ASSERT_TRUE(bob);
    EXPECT_EQ(bob->gold, AccountStore::kStartGold - 5000 + 1);
    EXPECT_EQ(bob->faceId, 3);
    EXPECT_EQ(bob->gameId, 1234567890u);
    EXPECT_EQ(b.findByGameId(1234567890)->userId, bobId);
    // Renumbering must drop the old entry as well as add the new one, or two game ids would lead
    // to bob.
    EXPECT_FALSE(b.findByGameId(bobOldGameId));
    ASSERT_EQ(b.prizeRecords(bobId).size(), 1u);
    EXPECT_EQ(b.prizeRecords(bobId)[0].prizeName, "Smart phone");
    // New ids continue after the loaded ones.
    EXPECT_GT(b.findOrCreateVisitor("m2", "", "d").userId, bobId);
    EXPECT_TRUE(b.exchangePrize(bobId, 0, {0, "Gold medal", "2026-12-02 10:00:00", 0}));
    // Record ids go on rising after a restart instead of starting over.
    EXPECT_GT(b.prizeRecords(bobId)[1].id, b.prizeRecords(bobId)[0].id);
}

TEST(AccountFile, ImportsTheOlderJsonFileOnce) {
    testsupport::TempDir dir;
    const std::string file = dir / "accounts";
    const std::string json = R"({"accounts": [
      {"user_id": 1001, "game_id": 101001, "visitor": true, "machine_id": "old-phone",
       "accounts": "", "nickname": "Old", "password": "d0", "bank_password": "b0",
       "face_id": 4, "gender": 1, "experience": 12, "gold": 777, "bank_gold": 55,
       "check_in_days": 2, "last_check_in_day": 20400, "relief_day": -1, "relief_count": 0,
       "details": {"3": "phone"}},
      {"user_id": 1005, "game_id": 101005, "visitor": false, "machine_id": "",
       "accounts": "carol", "nickname": "Carol", "password": "pc", "bank_password": "bc",
       "face_id": 0, "gender": 0, "experience": 0, "gold": 10, "bank_gold": 0}]})";
    writeFile(file, json, 0644);  // as earlier servers could leave it
    {
        AccountStore a;
        std::string error;
        ASSERT_TRUE(a.open(file, &error)) << error;
        ASSERT_EQ(a.size(), 2u);
        const auto old = a.findByMachineId("old-phone");
        ASSERT_TRUE(old);
        EXPECT_EQ(old->gold, 777);
        EXPECT_EQ(old->bankGold, 55);
        EXPECT_EQ(old->bankPassword, "b0");
        EXPECT_EQ(old->details[3], "phone");
        EXPECT_EQ(old->checkInDays, 2);
        EXPECT_EQ(a.findByName("carol")->password, "pc");
        // New ids follow the highest one loaded, not the number of accounts: the two imported are
        // 1001 and 1005, so the next is 1006.
        EXPECT_EQ(a.findOrCreateVisitor("new", "", "d").userId, 1006u);
    }
    // The database takes over the name of the JSON file; an SQLite file begins with these 15
    // characters.
    EXPECT_EQ(readFile(file).substr(0, 15), "SQLite format 3");
    // The old text is kept byte for byte under another name, so nothing is lost by the import.
    EXPECT_EQ(readFile(file + ".json-imported"), json);
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(file + ".json-imported"), 0600u);  // it holds the digests
    {
        // The second start reads the database; the old file is not read again.
        AccountStore b;
        std::string error;
        ASSERT_TRUE(b.open(file, &error)) << error;
        // Two imported accounts and the visitor added since. That visitor is in the database only
        // and would be missing if the JSON were read again.
        EXPECT_EQ(b.size(), 3u);
    }

    // A JSON file that does not hold accounts stops the start and stays as it is.
    for (const std::string& bad : std::vector<std::string>{
             R"({"accounts": [{"nickname": 1}]})", R"({"accounts": 3})",
             R"({"accounts": [{"user_id": 1}, {"user_id": 1}]})",
             R"({"accounts": [{"user_id": 1, "gold": -5}]})",
             R"({"accounts": [{"user_id": 1, "face_id": 70000}]})",
             R"({"accounts": [{"user_id": 1, "game_id": 5000000000}]})", "{ broken",
             R"({"accounts": [{"user_id": 1, "details": )" + std::string(100000, '[') +
                 std::string(100000, ']') + "}]}"}) {
        // Among these are numbers too large for their fields: 70000 does not fit 16 bits, nor
        // 5000000000 32 bits. The deeply nested one must end in an error, not in an exhausted
        // stack.
        const std::string other = dir / "other";
        writeFile(other, bad, 0600);
        AccountStore c;
        std::string error;
        EXPECT_FALSE(c.open(other, &error)) << bad.substr(0, 80);
        EXPECT_EQ(readFile(other), bad);
        // An import is all or nothing: where a user id appears twice, the first of the two
        // accounts is not kept either.
        EXPECT_EQ(c.size(), 0u);
    }
}

TEST(AccountFile, OwnerOnlyWhateverLiesBesideIt) {
    // Each case lays something beside or in place of the account file before the store opens it.
    // The victim stands for a file elsewhere that a link leads to, and starts says whether opening
    // must succeed.
    struct Case {
        const char* name;
        std::function<void(const std::string& file, const std::string& victim)> plant;
        bool starts;
    };
    // A failed ASSERT leaves only this lambda, not the test; the case would run on but be reported
    // as failed.
    auto link = [](const std::string& target, const std::string& at) {
        ASSERT_EQ(::symlink(target.c_str(), at.c_str()), 0);
    };
    const Case cases[] = {
        {"nothing", [](auto&, auto&) {}, true},
        {"an open FILE.tmp", [](auto& f, auto&) { writeFile(f + ".tmp", "x", 0644); }, true},
        {"FILE.tmp a link", [&](auto& f, auto& v) { link(v, f + ".tmp"); }, true},
        {"an empty FILE open to all", [](auto& f, auto&) { writeFile(f, "", 0666); }, true},
        {"FILE a link", [&](auto& f, auto& v) { link(v, f); }, false},
        {"FILE-wal a link", [&](auto& f, auto& v) { link(v, f + "-wal"); }, false},
        {"FILE-journal a link", [&](auto& f, auto& v) { link(v, f + "-journal"); }, false},
        {"FILE-wal a hard link",
         [](auto& f, auto& v) { ASSERT_EQ(::link(v.c_str(), (f + "-wal").c_str()), 0); }, false},
    };
    for (const auto& c : cases) {
        // A new directory for each case, so that nothing planted earlier is still there.
        testsupport::TempDir dir;
        const std::string file = dir / "accounts.db";
        const std::string victim = dir / "victim";
        writeFile(victim, "keep me", 0644);
        c.plant(file, victim);
        {
            AccountStore store;
            std::string error;
            EXPECT_EQ(store.open(file, &error), c.starts) << c.name << ": " << error;
            if (c.starts) {
                // Something has to be written, or the modes below would be checked on files the
                // store had not yet used.
                store.findOrCreateVisitor("m", "", "digest");
                EXPECT_TRUE(store.waitDurable(std::chrono::seconds(10)));
                EXPECT_EQ(modeOf(file), 0600u) << c.name;
                // Checked while the store is open, since SQLite normally removes the -wal file
                // when the last connection closes.
                EXPECT_EQ(modeOf(file + "-wal"), 0600u) << c.name;
            } else {
                EXPECT_FALSE(error.empty()) << c.name;
            }
        }
        // Read after the store is gone, so that writes made while closing count too. A store that
        // followed the link would change the text, and a chmod through it would turn 0644 into
        // 0600.
        EXPECT_EQ(readFile(victim), "keep me") << c.name;
        EXPECT_EQ(modeOf(victim), 0644u) << c.name;
    }
}

TEST(AccountFile, OneServerPerFile) {
    testsupport::TempDir dir;
    const std::string file = dir / "accounts.db";
    // The first store stays open to the end of the test; its hold on the file is what the second
    // one runs into.
    AccountStore first;
    std::string error;
    ASSERT_TRUE(first.open(file, &error)) << error;
    AccountStore second;
    EXPECT_FALSE(second.open(file, &error));
    // The text has to tell the operator why the start failed, not just that it did.
    EXPECT_NE(error.find("in use"), std::string::npos) << error;
}

// The program under a burst of new visitors, killed with SIGKILL: every
// sign-in it acknowledged is in the file when it comes back.
TEST(AccountFile, AcknowledgedSignInsSurviveKill9) {
    testsupport::TempDir dir;
    const std::string file = dir / "accounts.db";
    testsupport::ServerProcess server;
    ASSERT_TRUE(server.start({"--accounts", file}));
    const auto port = static_cast<unsigned short>(server.lobbyPort());

    std::mutex mutex;
    std::vector<std::pair<std::string, uint32_t>> acked;
    std::atomic<bool> stop{false};
    std::vector<std::thread> clients;
    for (int t = 0; t < 8; ++t) {
        // The thread number is copied because the loop goes on changing it. The rest is shared by
        // reference, so the threads must be joined before these variables go out of scope.
        clients.emplace_back([&, t] {
            for (int i = 0; !stop; ++i) {
                // Thread and round number make each machine id new, so each sign-in creates an
                // account and none merely finds an old one.
                const std::string machine = "burst-" + std::to_string(t) + "-" + std::to_string(i);
                const auto id =
                    testsupport::signInVisitor(port, machine, defaultVisitorPasswordDigest(), 2000);
                if (!id) {
                    return;  // the server is gone
                }
                // Noted only after the server's answer is in. A sign-in cut off by the kill may or
                // may not be in the file, and the test makes no claim about it.
                std::lock_guard lock(mutex);
                acked.emplace_back(machine, *id);
            }
        });
    }
    // Waits for 300 sign-ins, but for about 5 seconds at most (1000 times 5 ms), so that a slow
    // machine does not hang here.
    for (int i = 0; i < 1000; ++i) {
        {
            std::lock_guard lock(mutex);
            if (acked.size() >= 300) {
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The kill comes before stop is set, while the clients are still signing in; the other order
    // would let the burst run dry first and test a server at rest.
    server.stop(SIGKILL);
    stop = true;
    for (auto& c : clients) {
        // From here on no thread touches the list, so it is read without the lock.
        c.join();
    }
    // Lower than the 300 aimed for, to allow for a slow machine, yet enough that an almost empty
    // list cannot pass.
    ASSERT_GE(acked.size(), 100u);

    AccountStore back;
    std::string error;
    ASSERT_TRUE(back.open(file, &error)) << error;
    for (const auto& [machine, id] : acked) {
        const auto a = back.findByMachineId(machine);
        ASSERT_TRUE(a) << machine << " was acknowledged but is not in the file";
        // Finding the machine is not enough: the id must be the one the client was told.
        EXPECT_EQ(a->userId, id);
    }
}

using RefusedVisitor = LobbyFixture;

// A sign-in with the wrong password for a machine id not seen before is
// refused and leaves nothing behind.
TEST_F(RefusedVisitor, CreatesNoAccount) {
    EXPECT_FALSE(signIn("new-machine", passwordDigest("not the default")));
    // Guards the call to back() below, which needs at least one logon answer.
    ASSERT_FALSE(logons.empty());
    EXPECT_FALSE(logons.back().accepted());
    EXPECT_EQ(accounts.size(), 0u);
    EXPECT_FALSE(accounts.findByMachineId("new-machine"));
    // The same machine id then works with the default password, so the refusal has not blocked it.
    // The count of 1 shows that this sign-in made the first account.
    EXPECT_TRUE(signIn("new-machine"));
    EXPECT_EQ(accounts.size(), 1u);
}

}  // namespace

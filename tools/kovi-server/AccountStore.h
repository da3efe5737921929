#pragma once
// The local servers' accounts, in memory, and kept in an SQLite file when one
// is opened. Shared by the lobby, the game rooms and the web service: every
// call is thread-safe and works on copies, and `update` changes one account
// in one locked step. Changes reach the file on a writer thread, so callers
// never wait for the disk; lastDurable() tells how far it has got. Each
// thread's calls also note the newest change not yet on disk that they read
// or made (takeSeen): an answer built from them waits for it.
//
// Passwords are kept only as the digests the clients send (32 lower-case hex
// digits). The file is owner-only.
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "ServerCore.h"

namespace kovi::server {

class AccountDatabase;

struct Account {
    uint32_t userId = 0;
    uint32_t gameId = 0;  // the number players see and type
    bool visitor = false;
    std::string machineId;  // visitors are found by it
    std::string accounts;   // account name (registered accounts)
    std::string nickName;
    std::string password;      // sign-in digest
    std::string bankPassword;  // bank digest; a visitor's equals the sign-in digest
    uint16_t faceId = 0;
    uint8_t gender = 1;
    uint32_t experience = 0;
    int64_t gold = 0;
    int64_t bankGold = 0;
    // Personal details by descriptor type 1 to 9 (index 0 unused), UTF-8.
    std::array<std::string, 10> details;
    uint16_t checkInDays = 0;     // days in the current series
    int64_t lastCheckInDay = -1;  // day number of the last check-in
    int64_t reliefDay = -1;       // day of the last relief payment
    uint32_t reliefCount = 0;     // relief payments on reliefDay
};

// One prize taken in the award exchange, as the award records list it.
struct PrizeRecord {
    uint32_t userId = 0;
    std::string prizeName;   // UTF-8
    std::string insertDate;  // "YYYY-MM-DD HH:MM:SS", UTC
    int32_t status = 0;      // 0 waiting, 1 sent, anything else refused
    int64_t id = 0;          // set by the store
};

// One line of the gold ranking.
struct RankEntry {
    std::string nickName;
    int64_t gold = 0;
};

class AccountStore final : public ChangeJournal {
public:
    static constexpr int64_t kStartGold = 10000;

    AccountStore();
    ~AccountStore() override;
    AccountStore(const AccountStore&) = delete;
    AccountStore& operator=(const AccountStore&) = delete;

    std::optional<Account> findByUserId(uint32_t userId) const;
    std::optional<Account> findByGameId(uint32_t gameId) const;
    std::optional<Account> findByMachineId(const std::string& machineId) const;
    std::optional<Account> findByName(const std::string& accounts) const;

    // A new visitor for a machine id not seen before (else the existing one).
    Account findOrCreateVisitor(const std::string& machineId, const std::string& nickName,
                                const std::string& digest, bool* created = nullptr);
    // A new registered account; nullopt when the name is taken.
    std::optional<Account> createAccount(const std::string& accounts, const std::string& nickName,
                                         const std::string& password,
                                         const std::string& bankPassword, uint16_t faceId,
                                         uint8_t gender);

    // Runs fn on the account under the lock; its changes are kept when it
    // returns true. False when the user is unknown, fn refused, or fn took
    // the carried gold below what is held for open stakes.
    bool update(uint32_t userId, const std::function<bool(Account&)>& fn);
    // Gives the account another game id (what players type to find it);
    // refused when the id is 0 or another account holds it.
    bool renumberGameId(uint32_t userId, uint32_t gameId);
    // Both accounts changed in one step (gifts).
    bool update2(uint32_t a, uint32_t b, const std::function<bool(Account&, Account&)>& fn);

    // Gold carried (the game rooms' score).
    std::optional<int64_t> gold(uint32_t userId) const;
    // Adds delta; refused (false) when the result would be negative or overflow.
    bool addGold(uint32_t userId, int64_t delta, int64_t* newGold = nullptr);

    // Gold staked in game rounds under way, in memory only (a restart ends
    // every round). Carried gold never drops below what is held but through
    // settle(), so a stake cannot be moved away before its round settles.
    // hold() holds `delta` more, refused (false, nothing held) when the
    // carried gold does not cover it; a negative delta releases.
    bool hold(uint32_t userId, int64_t delta);
    int64_t held(uint32_t userId) const;
    // Releases `release` of the held gold and adds `delta` to the carried
    // gold, in one step; a loss beyond the gold takes what there is. Returns
    // the change made (0 for an unknown user).
    int64_t settle(uint32_t userId, int64_t release, int64_t delta);

    // Takes `cost` from `purse` and keeps the prize record, in one step;
    // false when the user is unknown or the purse is short.
    bool exchangePrize(uint32_t userId, int64_t cost, const PrizeRecord& record,
                       int64_t Account::*purse = &Account::gold);
    // A user's prize records, oldest first.
    std::vector<PrizeRecord> prizeRecords(uint32_t userId) const;
    // Accounts by gold carried, richest first (ties: the older account
    // first), `count` of them after the first `skip`.
    std::vector<RankEntry> richest(size_t skip, size_t count) const;

    size_t size() const;

    // Keeps the accounts in an SQLite file from now on (before any change):
    // loads it, or creates it owner-only, or imports an accounts file of the
    // JSON form that earlier servers wrote (kept beside it as
    // FILE.json-imported). Every change then goes to the file on a writer
    // thread of its own, in one transaction with the changes queued with it.
    // False with `error` when the file cannot be used.
    bool open(const std::string& path, std::string* error);
    // Writes what is queued and closes the file (the destructor does too).
    // When the disk still refuses the changes after a few more tries they
    // are given up, logged as lost, and counted in lostChanges().
    void close();
    // Changes given up at close(), never written.
    uint64_t lostChanges() const { return lost_.load(); }
    // Waits until every change made so far is on disk (or `timeout` passes).
    bool waitDurable(std::chrono::milliseconds timeout) const;
    // Waits until what this thread has read or changed is on disk (or
    // `timeout` passes), and clears the thread's note of it.
    bool waitSeenDurable(std::chrono::milliseconds timeout) const;
    // Runs fn once what this thread has read or changed is on disk: at once
    // when it is, else on the writer thread; never for a change that is lost.
    void whenSeenDurable(std::function<void()> fn);
    // Called on the writer thread each time changes have reached the disk.
    void setOnDurable(std::function<void()> fn);

    // ChangeJournal: without a file, every change is durable at once.
    uint64_t lastChange() const override { return changes_.load(); }
    uint64_t lastDurable() const override { return durable_.load(); }
    uint64_t takeSeen() const override;

    // Groups the changes made while it lives (a round settling many players)
    // into one transaction, written when the outermost batch ends.
    class Batch {
    public:
        explicit Batch(AccountStore& store);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        AccountStore& store_;
    };

private:
    struct Change;
    struct Waiting {
        uint64_t change;
        std::function<void()> fn;
    };

    Account* byIdLocked(uint32_t userId);
    const Account* byIdLocked(uint32_t userId) const;
    Account& addLocked(Account a);
    // False when `after` would leave less carried gold than is held.
    bool coversHeldLocked(const Account& before, const Account& after) const;
    // This thread read the account at `index`.
    void seenLocked(size_t index) const;
    void seenLocked(const Account* a) const;
    uint64_t peekSeen() const;
    void changedLocked(std::initializer_list<uint32_t> userIds, const PrizeRecord* prize = nullptr);
    void enqueueLocked();
    bool importJson(const std::string& path, std::vector<Account>& out, std::string* error) const;
    void writerLoop();
    void giveUpLocked(uint64_t lastSeq, size_t accounts, size_t prizes);

    mutable std::mutex mutex_;
    std::vector<Account> accounts_;
    // Per account: the number of the change that last touched it, which may
    // not be on disk yet (0: none since the file was opened).
    std::vector<uint64_t> rowChange_;
    std::unordered_map<uint32_t, size_t> byUserId_;
    std::unordered_map<uint32_t, size_t> byGameId_;
    std::unordered_map<std::string, size_t> byMachineId_;  // visitors
    std::unordered_map<std::string, size_t> byName_;       // registered accounts
    std::vector<PrizeRecord> prizes_;
    std::unordered_map<uint32_t, int64_t> held_;  // open stakes by user
    uint32_t nextUserId_ = 1001;
    int64_t nextPrizeId_ = 1;

    // Persistence (only once open() succeeded).
    std::unique_ptr<AccountDatabase> db_;
    int batches_ = 0;
    std::vector<uint32_t> batchRows_;       // changed in the open batch
    std::vector<PrizeRecord> batchPrizes_;  // added in the open batch
    std::atomic<uint64_t> changes_{0};
    std::atomic<uint64_t> durable_{0};
    std::atomic<uint64_t> lost_{0};
    mutable std::mutex queueMutex_;
    mutable std::condition_variable queueCv_;
    mutable std::condition_variable durableCv_;
    std::vector<Change> queue_;
    bool stopping_ = false;
    std::function<void()> onDurable_;
    std::vector<Waiting> waiting_;  // whenSeenDurable calls not yet run
    std::thread writer_;
};

// Overflow-checked a + b.
bool addChecked(int64_t a, int64_t b, int64_t& out);

}  // namespace kovi::server

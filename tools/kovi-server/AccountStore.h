#pragma once
// The local servers' accounts, in memory, loadable from and savable to a JSON
// file. Shared by the lobby and the game rooms: every call is thread-safe and
// works on copies, and `update` changes one account in one locked step.
//
// Passwords are kept only as the digests the clients send (32 lower-case hex
// digits). The file is owner-only and replaced atomically.
#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kovi::server {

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
};

// One line of the gold ranking.
struct RankEntry {
    std::string nickName;
    int64_t gold = 0;
};

class AccountStore {
public:
    static constexpr int64_t kStartGold = 10000;

    AccountStore();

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
    // returns true. False when the user is unknown or fn refused.
    bool update(uint32_t userId, const std::function<bool(Account&)>& fn);
    // Both accounts changed in one step (gifts).
    bool update2(uint32_t a, uint32_t b, const std::function<bool(Account&, Account&)>& fn);

    // Gold carried (the game rooms' score).
    std::optional<int64_t> gold(uint32_t userId) const;
    // Adds delta; refused (false) when the result would be negative or overflow.
    bool addGold(uint32_t userId, int64_t delta, int64_t* newGold = nullptr);

    // Takes `cost` gold and keeps the prize record, in one step; false when
    // the user is unknown or the gold is short.
    bool exchangePrize(uint32_t userId, int64_t cost, const PrizeRecord& record);
    // A user's prize records, oldest first.
    std::vector<PrizeRecord> prizeRecords(uint32_t userId) const;
    // Accounts by gold carried, richest first (ties: the older account
    // first), `count` of them after the first `skip`.
    std::vector<RankEntry> richest(size_t skip, size_t count) const;

    size_t size() const;

    // Load replaces everything; false with `error` on a missing or bad file.
    bool load(const std::string& path, std::string* error);
    bool save(const std::string& path, std::string* error) const;
    // When set, every change is saved to this file.
    void setAutosave(const std::string& path);

    // Holds the autosave back while it lives (a round settling many players):
    // one save at its end when anything changed.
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
    Account* byIdLocked(uint32_t userId);
    void changedLocked();
    bool saveLocked(const std::string& path, std::string* error) const;

    mutable std::mutex mutex_;
    std::vector<Account> accounts_;
    std::vector<PrizeRecord> prizes_;
    uint32_t nextUserId_ = 1001;
    std::string autosave_;
    int batches_ = 0;
    bool unsaved_ = false;
};

// Overflow-checked a + b.
bool addChecked(int64_t a, int64_t b, int64_t& out);

}  // namespace kovi::server

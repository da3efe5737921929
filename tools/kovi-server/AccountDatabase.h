#pragma once
// The SQLite file behind the account store: one row per account, one per
// prize exchanged. Opened owner-only, in WAL mode with full syncs, locked to
// this process. Used by one thread at a time (the store's writer).
#include <memory>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kovi::server {

struct Account;
struct PrizeRecord;

class AccountDatabase {
public:
    enum class FileKind { Missing, Database, Json, Other };
    // What lies at `path` (a link or a non-file is Other).
    static FileKind kindOf(const std::string& path);

    // Opens the database at `path`, creating it with mode 0600 when it is
    // missing. Refuses a symbolic or hard link at the path or at its side
    // files (-wal, -journal), narrows a file open to others to the owner, and
    // takes the file for this process alone. nullptr with `error`, which
    // names what the system refused (a read-only file system, a file or
    // folder without write permission).
    static std::unique_ptr<AccountDatabase> open(const std::string& path, std::string* error);
    ~AccountDatabase();
    AccountDatabase(const AccountDatabase&) = delete;
    AccountDatabase& operator=(const AccountDatabase&) = delete;

    // Every row. A row whose values do not fit an account is left out with a
    // log line (it stays in the file).
    bool loadAll(std::vector<Account>& accounts, std::vector<PrizeRecord>& prizes,
                 std::string* error);
    // These rows (accounts replaced whole, prizes added) in one transaction;
    // false with `error` when it did not commit.
    bool write(const std::vector<Account>& accounts, const std::vector<PrizeRecord>& prizes,
               std::string* error);

private:
    AccountDatabase() = default;
    bool exec(const char* sql, std::string* error);
    bool prepare(const char* sql, sqlite3_stmt** stmt, std::string* error);
    std::string lastError() const;
    std::string systemError() const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* putAccount_ = nullptr;
    sqlite3_stmt* putPrize_ = nullptr;
    std::string path_;
};

}  // namespace kovi::server

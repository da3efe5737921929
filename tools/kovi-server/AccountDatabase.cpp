/*
 * Stores accounts and prize records in one SQLite file that a single process holds. open() checks
 * the folder, the file and its side files before SQLite touches them, then takes the lock, creates
 * the tables and prepares the two insert statements that write() reuses for each row. loadAll()
 * reads everything back, checking account values against the width of their fields. Errors travel
 * as text through an error pointer, with the system's reason added where SQLite's own text is too
 * bare. The connection has no mutex of its own, so calls on one object must not overlap.
 */
#include "AccountDatabase.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "AccountStore.h"
#include "engine/Log.h"

namespace kovi::server {

namespace {

constexpr const char* kTag = "accounts";

// Run at each open, so the statements must do nothing when the tables exist. For the same reason a
// column added here does not reach a table that is already in a file. There is no detail_1: that
// detail equals the nickname and loadAll fills it from there.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS accounts (
  user_id INTEGER PRIMARY KEY,
  game_id INTEGER NOT NULL UNIQUE,
  visitor INTEGER NOT NULL,
  machine_id TEXT NOT NULL,
  accounts TEXT NOT NULL,
  nickname TEXT NOT NULL,
  password TEXT NOT NULL,
  bank_password TEXT NOT NULL,
  face_id INTEGER NOT NULL,
  gender INTEGER NOT NULL,
  experience INTEGER NOT NULL,
  gold INTEGER NOT NULL,
  bank_gold INTEGER NOT NULL,
  check_in_days INTEGER NOT NULL,
  last_check_in_day INTEGER NOT NULL,
  relief_day INTEGER NOT NULL,
  relief_count INTEGER NOT NULL,
  detail_2 TEXT NOT NULL, detail_3 TEXT NOT NULL, detail_4 TEXT NOT NULL,
  detail_5 TEXT NOT NULL, detail_6 TEXT NOT NULL, detail_7 TEXT NOT NULL,
  detail_8 TEXT NOT NULL, detail_9 TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS prize_exchanges (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL,
  prize_name TEXT NOT NULL,
  insert_date TEXT NOT NULL,
  status INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS prize_exchanges_by_user ON prize_exchanges(user_id);
)sql";

// The order is a contract with loadAll and write. Results count from 0 and parameters from 1, so
// gold is column 11 when read and parameter 12 when written. A new column also needs another
// question mark in the insert statement.
constexpr const char* kAccountColumns =
    "user_id, game_id, visitor, machine_id, accounts, nickname, password, bank_password, face_id, "
    "gender, experience, gold, bank_gold, check_in_days, last_check_in_day, relief_day, "
    "relief_count, detail_2, detail_3, detail_4, detail_5, detail_6, detail_7, detail_8, detail_9";

// A side file SQLite may create beside the database: it must be a plain file
// of ours if it is there, and no more open than the database.
bool checkFile(const std::string& path, bool mustExist, std::string* error) {
    // lstat looks at the name itself and not at what a link points to, so a link shows up as one
    // below. A missing file passes only where mustExist is false, as for side files that SQLite
    // has not made yet.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT && !mustExist) {
            return true;
        }
        *error = path + ": " + std::strerror(errno);
        return false;
    }
    if (S_ISLNK(st.st_mode) || !S_ISREG(st.st_mode)) {
        *error = path + ": not a plain file (a link or a device is not followed)";
        return false;
    }
    // A hard link is another name of some other file: writing the store
    // through it would overwrite that file.
    if (st.st_nlink > 1) {
        *error = path + ": has " + std::to_string(st.st_nlink) +
                 " names (hard links); the store writes only a file of its own";
        return false;
    }
    // Compared with the effective user, the one whose rights the process uses to open files.
    if (st.st_uid != ::geteuid()) {
        *error = path + ": owned by another user";
        return false;
    }
    // 077 covers the group and other bits: 0644 & 077 is 044, so the file is narrowed to 0600,
    // while 0600 gives 0 and is left alone. The mode is changed through a descriptor opened
    // without following links, so it applies to the file that was opened, even if the name changes
    // meanwhile.
    if ((st.st_mode & 077) != 0) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 || ::fchmod(fd, 0600) != 0) {
            *error = path + ": cannot be made owner-only: " + std::strerror(errno);
            if (fd >= 0) {
                ::close(fd);
            }
            return false;
        }
        ::close(fd);
        eng::logPrint(eng::LogLevel::Warn, kTag, "%s was open to others; now owner-only",
                      path.c_str());
    }
    return true;
}

// The folder must take the side files SQLite creates beside the database.
bool checkFolder(const std::string& path, std::string* error) {
    // Takes the part before the last slash: "a.db" gives ".", "/a.db" gives "/" and "/data/a.db"
    // gives "/data". The root needs its own case because the text before its slash is empty.
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    // Creating a file in a folder takes both write and search permission. AT_EACCESS asks for the
    // effective user, where a plain access() would ask for the real one.
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        *error = folder + ": the folder of " + path + " cannot be written: " + std::strerror(errno);
        return false;
    }
    return true;
}

std::string text(sqlite3_stmt* s, int col) {
    // The text is fetched before its length because fetching may convert the value and change its
    // size. Using the length keeps zero bytes inside the text, and NULL becomes an empty string.
    const auto* p = sqlite3_column_text(s, col);
    return p ? std::string(reinterpret_cast<const char*>(p),
                           static_cast<size_t>(sqlite3_column_bytes(s, col)))
             : std::string();
}

}  // namespace

AccountDatabase::FileKind AccountDatabase::kindOf(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        // Only a name that does not exist counts as Missing, because open() creates a file in that
        // case. A path that cannot be examined is Other, which open() refuses.
        return errno == ENOENT ? FileKind::Missing : FileKind::Other;
    }
    if (!S_ISREG(st.st_mode)) {
        return FileKind::Other;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return FileKind::Other;
    }
    char head[16] = {};
    const ssize_t n = ::read(fd, head, sizeof head);
    ::close(fd);
    if (n == 0) {
        return FileKind::Database;  // an empty file becomes one
    }
    // A SQLite file begins with 15 characters and a zero byte. The literal's own terminator is the
    // 16th byte compared, so the length must stay 16.
    if (n == 16 && std::memcmp(head, "SQLite format 3", 16) == 0) {
        return FileKind::Database;
    }
    // Only the bytes read above are searched: "\n {" is Json, but 16 spaces before the brace give
    // Other. After a failed read n is -1, the loop does not run and the result is Other as well.
    for (ssize_t i = 0; i < n; ++i) {
        if (head[i] == '{') {
            return FileKind::Json;
        }
        if (head[i] != ' ' && head[i] != '\n' && head[i] != '\r' && head[i] != '\t') {
            break;
        }
    }
    return FileKind::Other;
}

std::unique_ptr<AccountDatabase> AccountDatabase::open(const std::string& path,
                                                       std::string* error) {
    if (!checkFolder(path, error)) {
        return nullptr;
    }
    // The kind decides what happens to the path: a missing file is created, a database goes on,
    // and anything else is refused untouched. The file created here is empty, which SQLite accepts
    // as a new database.
    const FileKind kind = kindOf(path);
    if (kind == FileKind::Missing) {
        // Owner-only from the first byte: no window in which others can open it.
        const int fd =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            *error = path + ": cannot be created: " + std::strerror(errno);
            return nullptr;
        }
        ::close(fd);
    } else if (kind != FileKind::Database) {
        *error = path + ": not an accounts database";
        return nullptr;
    }
    if (!checkFile(path, true, error) || !checkFile(path + "-wal", false, error) ||
        !checkFile(path + "-journal", false, error)) {
        return nullptr;
    }
    // SQLite would open a file it cannot write read-only and fail later with
    // a bare "disk I/O error".
    if (const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC); fd >= 0) {
        ::close(fd);
    } else {
        *error = path + ": cannot be opened for writing: " + std::strerror(errno);
        return nullptr;
    }

    // The object exists before the connection does, so that each early return below runs the
    // destructor. SQLite usually hands out a handle even when opening fails, and that handle has
    // to be closed too.
    std::unique_ptr<AccountDatabase> d(new AccountDatabase);
    d->path_ = path;
    // There is no create flag: the file was made above with its own mode, and if it has vanished
    // since, opening fails instead of making another one.
    if (sqlite3_open_v2(path.c_str(), &d->db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        *error = path + ": " + (d->db_ ? sqlite3_errmsg(d->db_) : "cannot be opened");
        return nullptr;
    }
    // One process owns the file (a second server would not see the first
    // one's changes); in this mode WAL needs no shared-memory file.
    if (!d->exec("PRAGMA locking_mode=EXCLUSIVE", error) ||
        !d->exec("PRAGMA journal_mode=WAL", error) || !d->exec("PRAGMA synchronous=FULL", error) ||
        !d->exec("BEGIN IMMEDIATE", error)) {
        // BEGIN IMMEDIATE asks for the write lock now, so a second server is turned away here and
        // not at its first change. Exclusive locking mode keeps the lock after the commit, and it
        // has to be set before WAL mode is entered for the shared-memory file to be left out.
        if (sqlite3_errcode(d->db_) == SQLITE_BUSY) {
            *error = path + ": in use by another server";
        }
        return nullptr;
    }
    // The tables are created inside the transaction begun above. If this fails, closing the
    // connection rolls it back and no half-made schema stays in the file.
    if (!d->exec(kSchema, error) || !d->exec("COMMIT", error)) {
        return nullptr;
    }
    const std::string put = std::string("INSERT OR REPLACE INTO accounts (") + kAccountColumns +
                            ") VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
    // Both statements replace a row with the same id, so writing the same rows again after a
    // failed try ends in the same state.
    if (!d->prepare(put.c_str(), &d->putAccount_, error) ||
        !d->prepare("INSERT OR REPLACE INTO prize_exchanges (id, user_id, prize_name, "
                    "insert_date, status) VALUES (?,?,?,?,?)",
                    &d->putPrize_, error)) {
        return nullptr;
    }
    // SQLite made its side files with the database's own mode.
    if (!checkFile(path + "-wal", false, error)) {
        return nullptr;
    }
    return d;
}

AccountDatabase::~AccountDatabase() {
    // Statements go first, because sqlite3_close refuses a connection that still has some. Null
    // pointers are accepted by these calls, so a half-opened object can be destroyed too.
    sqlite3_finalize(putAccount_);
    sqlite3_finalize(putPrize_);
    sqlite3_close(db_);
}

std::string AccountDatabase::lastError() const {
    return path_ + ": " + sqlite3_errmsg(db_) + systemError();
}

// What the system said when SQLite's own text is only "disk I/O error". The
// connection does not always keep the errno; the file that failed (the WAL
// file, mostly) does.
std::string AccountDatabase::systemError() const {
    // Only these three codes point to the file system. For others, such as a broken constraint, an
    // old errno would mislead, so nothing is added.
    const int code = sqlite3_errcode(db_);
    if (code != SQLITE_IOERR && code != SQLITE_CANTOPEN && code != SQLITE_READONLY) {
        return {};
    }
    int e = sqlite3_system_errno(db_);
    sqlite3_file* wal = nullptr;
    if (e == 0 &&
        sqlite3_file_control(db_, "main", SQLITE_FCNTL_JOURNAL_POINTER, &wal) == SQLITE_OK &&
        wal != nullptr && wal->pMethods != nullptr) {
        wal->pMethods->xFileControl(wal, SQLITE_FCNTL_LAST_ERRNO, &e);
    }
    // Last source: the database file itself. If it has no errno either, the suffix stays empty;
    // otherwise the message ends in something like " (No space left on device)".
    if (e == 0) {
        sqlite3_file_control(db_, "main", SQLITE_FCNTL_LAST_ERRNO, &e);
    }
    return e != 0 ? std::string(" (") + std::strerror(e) + ")" : std::string();
}

bool AccountDatabase::exec(const char* sql, std::string* error) {
    char* message = nullptr;
    // SQLite allocates the message, so it is copied into the error text before sqlite3_free
    // releases it. It can be null, in which case the connection's own text is used.
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        *error = path_ + ": " + (message ? message : sqlite3_errmsg(db_)) + systemError();
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool AccountDatabase::prepare(const char* sql, sqlite3_stmt** stmt, std::string* error) {
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) != SQLITE_OK) {
        *error = lastError();
        return false;
    }
    return true;
}

bool AccountDatabase::loadAll(std::vector<Account>& accounts, std::vector<PrizeRecord>& prizes,
                              std::string* error) {
    // Rows are appended to the caller's vectors as they are read. After a false return these may
    // hold part of the data and must not be used.
    sqlite3_stmt* s = nullptr;
    const std::string select =
        std::string("SELECT ") + kAccountColumns + " FROM accounts ORDER BY user_id";
    if (!prepare(select.c_str(), &s, error)) {
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        auto i64 = [&](int col) { return sqlite3_column_int64(s, col); };
        // The type is tested first because SQLite can keep text in an INTEGER column and would
        // read "abc" as 0, which many of the ranges below accept.
        auto fits = [&](int col, int64_t lo, int64_t hi) {
            return sqlite3_column_type(s, col) == SQLITE_INTEGER && i64(col) >= lo &&
                   i64(col) <= hi;
        };
        const int64_t u32 = std::numeric_limits<uint32_t>::max();
        const int64_t big = std::numeric_limits<int64_t>::max();
        // Each limit is the width of the field the value goes into, so the casts below cannot cut
        // it. A face id of 70000 would become 4464 in 16 bits; here its row is left out. Negative
        // gold is left out in the same way.
        if (!fits(0, 1, u32) || !fits(1, 0, u32) || !fits(8, 0, 0xFFFF) || !fits(9, 0, 0xFF) ||
            !fits(10, 0, u32) || !fits(11, 0, big) || !fits(12, 0, big) || !fits(13, 0, 0xFFFF) ||
            !fits(16, 0, u32)) {
            eng::logPrint(eng::LogLevel::Error, kTag,
                          "%s: account row %lld has values out of range; left out", path_.c_str(),
                          static_cast<long long>(i64(0)));
            continue;
        }
        Account a;
        a.userId = static_cast<uint32_t>(i64(0));
        a.gameId = static_cast<uint32_t>(i64(1));
        a.visitor = i64(2) != 0;
        a.machineId = text(s, 3);
        a.accounts = text(s, 4);
        a.nickName = text(s, 5);
        a.password = text(s, 6);
        a.bankPassword = text(s, 7);
        a.faceId = static_cast<uint16_t>(i64(8));
        a.gender = static_cast<uint8_t>(i64(9));
        a.experience = static_cast<uint32_t>(i64(10));
        a.gold = i64(11);
        a.bankGold = i64(12);
        a.checkInDays = static_cast<uint16_t>(i64(13));
        a.lastCheckInDay = i64(14);
        a.reliefDay = i64(15);
        a.reliefCount = static_cast<uint32_t>(i64(16));
        // Detail 2 is in column 17 and detail 9 in column 24.
        for (int t = 2; t <= 9; ++t) {
            a.details[t] = text(s, 17 + t - 2);
        }
        a.details[1] = a.nickName;
        accounts.push_back(std::move(a));
    }
    sqlite3_finalize(s);
    // rc still holds what ended the loop. Anything but SQLITE_DONE means that reading broke off,
    // and a partial list must not pass as the whole table.
    if (rc != SQLITE_DONE) {
        *error = lastError();
        return false;
    }
    // The order matters to the store, which takes the id of the last record to number the next
    // prize.
    if (!prepare("SELECT id, user_id, prize_name, insert_date, status FROM prize_exchanges "
                 "ORDER BY id",
                 &s, error)) {
        return false;
    }
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        PrizeRecord r;
        r.id = sqlite3_column_int64(s, 0);
        r.userId = static_cast<uint32_t>(sqlite3_column_int64(s, 1));
        r.prizeName = text(s, 2);
        r.insertDate = text(s, 3);
        r.status = sqlite3_column_int(s, 4);
        prizes.push_back(std::move(r));
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE) {
        *error = lastError();
        return false;
    }
    return true;
}

bool AccountDatabase::write(const std::vector<Account>& accounts,
                            const std::vector<PrizeRecord>& prizes, std::string* error) {
    // Taking the write lock at the start makes both loops one unit: either all rows given here are
    // committed or none.
    if (!exec("BEGIN IMMEDIATE", error)) {
        return false;
    }
    // The error text is read first, since the rollback below would replace it. Resetting both
    // statements leaves them ready for the next try, and a failure of the rollback itself is
    // dropped so that the first cause is the one reported.
    auto fail = [&] {
        *error = lastError();
        sqlite3_reset(putAccount_);
        sqlite3_reset(putPrize_);
        std::string ignored;
        exec("ROLLBACK", &ignored);
        return false;
    };
    // SQLITE_TRANSIENT makes SQLite copy the text, so the binding does not depend on how long the
    // string lives. The explicit size keeps zero bytes.
    auto bindText = [](sqlite3_stmt* s, int col, const std::string& t) {
        return sqlite3_bind_text(s, col, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
    };
    for (const Account& a : accounts) {
        sqlite3_stmt* s = putAccount_;
        // The two arrays run in parallel: entry i of ints goes to parameter intCols[i]. The gap
        // from 4 to 8 is left for the texts, so gold, entry 6, goes to parameter 12.
        const int64_t ints[] = {
            a.userId, a.gameId,   a.visitor ? 1 : 0, a.faceId,         a.gender,    a.experience,
            a.gold,   a.bankGold, a.checkInDays,     a.lastCheckInDay, a.reliefDay, a.reliefCount};
        const int intCols[] = {1, 2, 3, 9, 10, 11, 12, 13, 14, 15, 16, 17};
        int rc = SQLITE_OK;
        for (size_t i = 0; i < std::size(ints) && rc == SQLITE_OK; ++i) {
            rc = sqlite3_bind_int64(s, intCols[i], ints[i]);
        }
        const std::string* texts[] = {&a.machineId, &a.accounts, &a.nickName, &a.password,
                                      &a.bankPassword};
        for (int i = 0; i < 5 && rc == SQLITE_OK; ++i) {
            rc = bindText(s, 4 + i, *texts[i]);
        }
        // Details 2 to 9 fill parameters 18 to 25, one above their column numbers in loadAll.
        for (int t = 2; t <= 9 && rc == SQLITE_OK; ++t) {
            rc = bindText(s, 18 + t - 2, a.details[t]);
        }
        if (rc != SQLITE_OK || sqlite3_step(s) != SQLITE_DONE) {
            return fail();
        }
        // A statement that has been stepped takes new bindings only after a reset, so without this
        // the second row would fail.
        sqlite3_reset(s);
    }
    for (const PrizeRecord& r : prizes) {
        sqlite3_stmt* s = putPrize_;
        if (sqlite3_bind_int64(s, 1, r.id) != SQLITE_OK ||
            sqlite3_bind_int64(s, 2, r.userId) != SQLITE_OK ||
            bindText(s, 3, r.prizeName) != SQLITE_OK || bindText(s, 4, r.insertDate) != SQLITE_OK ||
            sqlite3_bind_int(s, 5, r.status) != SQLITE_OK || sqlite3_step(s) != SQLITE_DONE) {
            return fail();
        }
        sqlite3_reset(s);
    }
    // A failed commit can leave the transaction open, and the next BEGIN would then fail. The
    // rollback writes its own error elsewhere, so the caller sees why the commit failed.
    if (!exec("COMMIT", error)) {
        std::string ignored;
        exec("ROLLBACK", &ignored);
        return false;
    }
    return true;
}

}  // namespace kovi::server

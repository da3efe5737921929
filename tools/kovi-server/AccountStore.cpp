/*
 * Serves accounts and prize records from memory under mutex_, while one writer thread carries
 * changes to the database. A change marks its rows with a number, is copied into queue_ by
 * enqueueLocked, and is written by writerLoop, which then raises durable_ to that number. Reads
 * and changes note in a thread-local the newest number not yet on disk, so a caller can hold back
 * an answer until what it rests on is saved. mutex_ is taken before queueMutex_ where both are
 * needed. Without an open database the store works in memory only.
 */
#include "AccountStore.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

#include <rapidjson/document.h>

#include "AccountDatabase.h"
#include "engine/JsonInput.h"
#include "engine/Log.h"

namespace kovi::server {

namespace {

constexpr const char* kTag = "accounts";

// Game ids are what players type: keep them apart from user ids.
uint32_t gameIdOf(uint32_t userId) {
    // The first account of an empty store, user 1001, gets game id 101001.
    return 100000 + userId;
}

// The indexed keys stay as they are: ids, names and machine ids never change.
void keepKeys(const Account& from, Account& to) {
    // Called after a caller's function has edited a copy of the account. If it changed one of
    // these fields, the lookup maps would still hold the old key, so the stored values are put
    // back.
    to.userId = from.userId;
    to.gameId = from.gameId;
    to.visitor = from.visitor;
    to.machineId = from.machineId;
    to.accounts = from.accounts;
}

// Per thread, the newest change not yet on disk that its calls to one store
// have read or made.
struct Seen {
    // The store pointer tells whose number this is, since two stores count separately. One thread
    // remembers one store at a time: using another drops the first one's number.
    const void* store = nullptr;
    uint64_t change = 0;
};
thread_local Seen tSeen;

void noteSeen(const void* store, uint64_t change) {
    if (tSeen.store != store) {
        tSeen = {store, 0};
    }
    // The number only grows here, so a later read of an older change does not shorten the wait.
    tSeen.change = std::max(tSeen.change, change);
}

}  // namespace

// Rows to write in one transaction; `seq` is the last change they carry.
struct AccountStore::Change {
    uint64_t seq = 0;
    std::vector<Account> rows;
    std::vector<PrizeRecord> prizes;
};

bool addChecked(int64_t a, int64_t b, int64_t& out) {
    // False means that the sum does not fit in 64 bits; out then holds a wrapped value that must
    // not be used.
    return !__builtin_add_overflow(a, b, &out);
}

AccountStore::AccountStore() = default;

AccountStore::~AccountStore() {
    close();
}

Account* AccountStore::byIdLocked(uint32_t userId) {
    // The pointer leads into accounts_, so it may be used only while mutex_ is held.
    const auto it = byUserId_.find(userId);
    return it == byUserId_.end() ? nullptr : &accounts_[it->second];
}

const Account* AccountStore::byIdLocked(uint32_t userId) const {
    const auto it = byUserId_.find(userId);
    return it == byUserId_.end() ? nullptr : &accounts_[it->second];
}

Account& AccountStore::addLocked(Account a) {
    // The maps hold positions, not pointers, so they stay right when accounts_ grows. That relies
    // on accounts keeping their place: none is removed or reordered while the store is open.
    const size_t i = accounts_.size();
    byUserId_[a.userId] = i;
    byGameId_[a.gameId] = i;
    // Visitors are found by machine id and others by login name, so each account enters just one
    // of these maps. emplace keeps an existing entry: if a file holds a machine id twice, the
    // account with the lower user id is the one found, because rows load in that order.
    if (a.visitor) {
        byMachineId_.emplace(a.machineId, i);
    } else {
        byName_.emplace(a.accounts, i);
    }
    nextUserId_ = std::max(nextUserId_, a.userId + 1);
    accounts_.push_back(std::move(a));
    // rowChange_ runs parallel to accounts_. 0 means that nothing is waiting for the disk;
    // changedLocked raises it for a new account.
    rowChange_.push_back(0);
    return accounts_.back();
}

void AccountStore::seenLocked(size_t index) const {
    // A row whose last change is on disk needs no note, so answers that read only saved rows do
    // not wait.
    if (rowChange_[index] > durable_.load()) {
        noteSeen(this, rowChange_[index]);
    }
}

void AccountStore::seenLocked(const Account* a) const {
    if (a != nullptr) {
        seenLocked(byUserId_.at(a->userId));
    }
}

uint64_t AccountStore::peekSeen() const {
    // Gives the number without clearing it. A number noted for another store counts as nothing to
    // wait for.
    return tSeen.store == this ? tSeen.change : 0;
}

uint64_t AccountStore::takeSeen() const {
    // Gives the number and forgets it, so that the next request handled by this thread does not
    // wait for this one's changes.
    const uint64_t seen = peekSeen();
    if (tSeen.store == this) {
        tSeen.change = 0;
    }
    return seen;
}

std::optional<Account> AccountStore::findByUserId(uint32_t userId) const {
    // The account is returned as a copy, made under the lock, so the caller can keep it while
    // other threads change the stored one.
    std::lock_guard lock(mutex_);
    const Account* a = byIdLocked(userId);
    seenLocked(a);
    return a ? std::optional<Account>(*a) : std::nullopt;
}

std::optional<Account> AccountStore::findByGameId(uint32_t gameId) const {
    std::lock_guard lock(mutex_);
    const auto it = byGameId_.find(gameId);
    if (it == byGameId_.end()) {
        return std::nullopt;
    }
    seenLocked(it->second);
    return accounts_[it->second];
}

std::optional<Account> AccountStore::findByMachineId(const std::string& machineId) const {
    std::lock_guard lock(mutex_);
    const auto it = byMachineId_.find(machineId);
    if (it == byMachineId_.end()) {
        return std::nullopt;
    }
    seenLocked(it->second);
    return accounts_[it->second];
}

std::optional<Account> AccountStore::findByName(const std::string& name) const {
    std::lock_guard lock(mutex_);
    const auto it = byName_.find(name);
    if (it == byName_.end()) {
        return std::nullopt;
    }
    seenLocked(it->second);
    return accounts_[it->second];
}

Account AccountStore::findOrCreateVisitor(const std::string& machineId, const std::string& nickName,
                                          const std::string& digest, bool* created) {
    std::lock_guard lock(mutex_);
    // Lookup and creation share one lock, so two sign-ins from the same machine at the same time
    // end up with one account.
    if (const auto it = byMachineId_.find(machineId); it != byMachineId_.end()) {
        if (created) {
            *created = false;
        }
        seenLocked(it->second);
        return accounts_[it->second];
    }
    Account a;
    a.userId = nextUserId_;
    a.gameId = gameIdOf(a.userId);
    a.visitor = true;
    a.machineId = machineId;
    a.nickName = nickName.empty() ? "visitor" + std::to_string(a.gameId) : nickName;
    a.details[1] = a.nickName;
    a.password = digest;
    // The bank password starts out equal to the sign-in password.
    a.bankPassword = digest;
    a.gold = kStartGold;
    const Account& added = addLocked(std::move(a));
    changedLocked({added.userId});
    if (created) {
        *created = true;
    }
    return added;
}

std::optional<Account> AccountStore::createAccount(const std::string& name,
                                                   const std::string& nickName,
                                                   const std::string& password,
                                                   const std::string& bankPassword, uint16_t faceId,
                                                   uint8_t gender) {
    std::lock_guard lock(mutex_);
    if (const auto it = byName_.find(name); it != byName_.end()) {
        // The refusal tells the caller that the name is taken. If that account is not on disk yet,
        // the answer has to wait for it just as a successful read would.
        seenLocked(it->second);
        return std::nullopt;
    }
    Account a;
    a.userId = nextUserId_;
    a.gameId = gameIdOf(a.userId);
    a.accounts = name;
    a.nickName = nickName.empty() ? name : nickName;
    a.details[1] = a.nickName;
    a.password = password;
    a.bankPassword = bankPassword.empty() ? password : bankPassword;
    a.faceId = faceId;
    a.gender = gender;
    a.gold = kStartGold;
    const Account& added = addLocked(std::move(a));
    changedLocked({added.userId});
    return added;
}

bool AccountStore::update(uint32_t userId, const std::function<bool(Account&)>& fn) {
    std::lock_guard lock(mutex_);
    Account* a = byIdLocked(userId);
    if (a == nullptr) {
        return false;
    }
    // fn works on a copy, so a refusal leaves the stored account as it was, even after half an
    // edit. It runs with mutex_ held and must not call methods that take that lock.
    Account copy = *a;
    if (!fn(copy) || !coversHeldLocked(*a, copy)) {
        seenLocked(a);  // refused on what it read
        return false;
    }
    keepKeys(*a, copy);
    *a = std::move(copy);
    changedLocked({userId});
    return true;
}

bool AccountStore::renumberGameId(uint32_t userId, uint32_t gameId) {
    std::lock_guard lock(mutex_);
    Account* a = byIdLocked(userId);
    // Id 0 is refused, asking for the id the account already has succeeds without a write, and an
    // id in use by another account is refused.
    if (a == nullptr || gameId == 0) {
        return false;
    }
    if (a->gameId == gameId) {
        return true;
    }
    if (byGameId_.count(gameId) != 0) {
        return false;
    }
    // The position is read before the old key is erased. This is where a game id can change after
    // creation, so map and account have to change together.
    const size_t index = byGameId_.at(a->gameId);
    byGameId_.erase(a->gameId);
    byGameId_[gameId] = index;
    a->gameId = gameId;
    changedLocked({userId});
    return true;
}

bool AccountStore::update2(uint32_t ida, uint32_t idb,
                           const std::function<bool(Account&, Account&)>& fn) {
    std::lock_guard lock(mutex_);
    Account* a = byIdLocked(ida);
    Account* b = byIdLocked(idb);
    // The same account twice is refused: fn would edit two separate copies, and storing the second
    // would wipe out the first.
    if (a == nullptr || b == nullptr || a == b) {
        return false;
    }
    Account ca = *a, cb = *b;
    if (!fn(ca, cb) || !coversHeldLocked(*a, ca) || !coversHeldLocked(*b, cb)) {
        seenLocked(a);
        seenLocked(b);
        return false;
    }
    keepKeys(*a, ca);
    keepKeys(*b, cb);
    *a = std::move(ca);
    *b = std::move(cb);
    // Both ids go into one change and so into one transaction. After a crash a transfer is on disk
    // for both accounts or for neither.
    changedLocked({ida, idb});
    return true;
}

std::optional<int64_t> AccountStore::gold(uint32_t userId) const {
    std::lock_guard lock(mutex_);
    const Account* a = byIdLocked(userId);
    seenLocked(a);
    return a ? std::optional<int64_t>(a->gold) : std::nullopt;
}

bool AccountStore::addGold(uint32_t userId, int64_t delta, int64_t* newGold) {
    // Gold that would overflow or fall below zero is refused and not clamped. update can still
    // refuse afterwards because of a hold, so newGold counts only when the result is true.
    return update(userId, [&](Account& a) {
        int64_t sum;
        if (!addChecked(a.gold, delta, sum) || sum < 0) {
            return false;
        }
        a.gold = sum;
        if (newGold) {
            *newGold = sum;
        }
        return true;
    });
}

bool AccountStore::coversHeldLocked(const Account& before, const Account& after) const {
    // A change that does not lower the gold passes even if the hold is larger. With 500 gold and
    // 300 held, spending 200 passes because 300 remain, and spending 201 is refused.
    if (after.gold >= before.gold) {
        return true;
    }
    const auto it = held_.find(before.userId);
    return it == held_.end() || after.gold >= it->second;
}

bool AccountStore::hold(uint32_t userId, int64_t delta) {
    std::lock_guard lock(mutex_);
    const Account* a = byIdLocked(userId);
    if (a == nullptr) {
        return false;
    }
    // operator[] creates an entry of 0 when there is none, so each path out of here removes it
    // again if the value is 0. An account without an entry has nothing held.
    int64_t& h = held_[userId];
    int64_t sum;
    // Only raising a hold is measured against the gold. With 500 gold and 300 held, another 250
    // would make 550 and is refused.
    if (!addChecked(h, delta, sum) || (delta > 0 && sum > a->gold)) {
        if (h == 0) {
            held_.erase(userId);
        }
        return false;
    }
    // Releasing more than is held ends at 0: 300 held and a delta of -400 leave nothing held.
    h = std::max<int64_t>(sum, 0);
    if (h == 0) {
        held_.erase(userId);
    }
    return true;
}

int64_t AccountStore::held(uint32_t userId) const {
    std::lock_guard lock(mutex_);
    const auto it = held_.find(userId);
    return it == held_.end() ? 0 : it->second;
}

int64_t AccountStore::settle(uint32_t userId, int64_t release, int64_t delta) {
    std::lock_guard lock(mutex_);
    Account* a = byIdLocked(userId);
    if (a == nullptr) {
        return 0;
    }
    // The release comes off the hold first and is cut to what is held, so a release that is too
    // large cannot make it negative.
    if (const auto it = held_.find(userId); it != held_.end()) {
        it->second -= std::min(release, it->second);
        if (it->second <= 0) {
            held_.erase(it);
        }
    }
    int64_t gold;
    // A settlement is clamped where addGold would refuse: an overflow ends at the largest or
    // smallest allowed gold, and a loss stops at 0.
    if (!addChecked(a->gold, delta, gold)) {
        gold = delta > 0 ? std::numeric_limits<int64_t>::max() : 0;
    }
    gold = std::max<int64_t>(gold, 0);
    // Returns what really changed, which can be less than asked. With 500 gold and a delta of -700
    // the gold becomes 0 and the result is -500.
    const int64_t made = gold - a->gold;
    a->gold = gold;
    changedLocked({userId});
    return made;
}

bool AccountStore::exchangePrize(uint32_t userId, int64_t cost, const PrizeRecord& record,
                                 int64_t Account::*purse) {
    std::lock_guard lock(mutex_);
    Account* a = byIdLocked(userId);
    // purse is a member pointer that picks which balance of the account pays. A negative cost is
    // refused because subtracting it would add to that balance.
    if (a == nullptr || cost < 0 || a->*purse < cost) {
        seenLocked(a);
        return false;
    }
    // The payment is tried on a copy first. The hold guards gold alone, so paying from another
    // balance leaves gold unchanged and passes this check.
    Account after = *a;
    after.*purse -= cost;
    if (!coversHeldLocked(*a, after)) {
        seenLocked(a);
        return false;
    }
    a->*purse -= cost;
    prizes_.push_back(record);
    // The caller's user id and record id are overwritten. The payment and the record then go into
    // one change, so neither reaches the disk without the other.
    prizes_.back().userId = userId;
    prizes_.back().id = nextPrizeId_++;
    changedLocked({userId}, &prizes_.back());
    return true;
}

std::vector<PrizeRecord> AccountStore::prizeRecords(uint32_t userId) const {
    std::lock_guard lock(mutex_);
    std::vector<PrizeRecord> out;
    seenLocked(byIdLocked(userId));  // its prizes change with the account
    for (const auto& r : prizes_) {
        if (r.userId == userId) {
            out.push_back(r);
        }
    }
    return out;
}

std::vector<RankEntry> AccountStore::richest(size_t skip, size_t count) const {
    std::vector<std::pair<int64_t, uint32_t>> order;
    std::vector<RankEntry> out;
    std::lock_guard lock(mutex_);
    if (skip >= accounts_.size() || count == 0) {
        return out;
    }
    order.reserve(accounts_.size());
    for (uint32_t i = 0; i < accounts_.size(); ++i) {
        order.emplace_back(accounts_[i].gold, i);
    }
    // skip is below the number of accounts here and count is cut to that number, so even a huge
    // count cannot overflow the sum. With 12 accounts, skip 10 and count 5, end is 12 and two
    // entries come back.
    const size_t end = std::min(order.size(), skip + std::min(count, order.size()));
    // Richer first; the lower index (the older account) wins a tie.
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(end), order.end(),
                      [](const auto& x, const auto& y) {
                          return x.first != y.first ? x.first > y.first : x.second < y.second;
                      });
    for (size_t i = skip; i < end; ++i) {
        const Account& a = accounts_[order[i].second];
        // Only the rows that are returned count as seen.
        seenLocked(order[i].second);
        out.push_back({a.nickName, a.gold});
    }
    return out;
}

size_t AccountStore::size() const {
    std::lock_guard lock(mutex_);
    return accounts_.size();
}

AccountStore::Batch::Batch(AccountStore& store) : store_(store) {
    std::lock_guard lock(store_.mutex_);
    ++store_.batches_;
}

AccountStore::Batch::~Batch() {
    std::lock_guard lock(store_.mutex_);
    // Batches may nest or overlap between threads; the last one to end queues what has gathered.
    // While one is open, changes made by other threads wait as well, since the counter belongs to
    // the store.
    if (--store_.batches_ == 0) {
        store_.enqueueLocked();
    }
}

void AccountStore::changedLocked(std::initializer_list<uint32_t> userIds,
                                 const PrizeRecord* prize) {
    if (!db_) {
        return;
    }
    // The number the change gets when it is queued: only enqueueLocked
    // counts, and it waits for the outermost batch.
    const uint64_t seq = changes_.load() + 1;
    // Changes gathered in one batch get the same number, because the counter moves only when they
    // are queued. mutex_ is held throughout, so no other change can take that number in between.
    for (uint32_t id : userIds) {
        rowChange_[byUserId_.at(id)] = seq;
    }
    noteSeen(this, seq);
    batchRows_.insert(batchRows_.end(), userIds.begin(), userIds.end());
    if (prize) {
        batchPrizes_.push_back(*prize);
    }
    if (batches_ == 0) {
        enqueueLocked();
    }
}

void AccountStore::enqueueLocked() {
    if (!db_ || (batchRows_.empty() && batchPrizes_.empty())) {
        return;
    }
    Change change;
    // Removes repeated ids: 7, 5, 7 becomes 5, 7. An account changed several times in a batch is
    // written once.
    std::sort(batchRows_.begin(), batchRows_.end());
    batchRows_.erase(std::unique(batchRows_.begin(), batchRows_.end()), batchRows_.end());
    for (uint32_t id : batchRows_) {
        // Copies the row as it is now, after the last edit of the batch. The writer works on these
        // copies and does not need mutex_ while the disk is busy.
        change.rows.push_back(*byIdLocked(id));
    }
    change.prizes = std::move(batchPrizes_);
    batchRows_.clear();
    batchPrizes_.clear();
    const uint64_t seq = changes_.load() + 1;
    change.seq = seq;
    {
        std::lock_guard q(queueMutex_);
        queue_.push_back(std::move(change));
    }
    // Numbered once queued, so a journal reader never sees a number the
    // writer cannot reach.
    changes_.store(seq);
    queueCv_.notify_one();
}

void AccountStore::setOnDurable(std::function<void()> fn) {
    std::lock_guard q(queueMutex_);
    onDurable_ = std::move(fn);
}

bool AccountStore::waitDurable(std::chrono::milliseconds timeout) const {
    // Waits for what was queued before the call; later changes do not extend the wait. False means
    // that the time ran out.
    const uint64_t target = changes_.load();
    std::unique_lock q(queueMutex_);
    return durableCv_.wait_for(q, timeout, [&] { return durable_.load() >= target; });
}

bool AccountStore::waitSeenDurable(std::chrono::milliseconds timeout) const {
    // The note is cleared even if the wait times out. With nothing noted the target is 0 and the
    // call returns true at once.
    const uint64_t target = takeSeen();
    std::unique_lock q(queueMutex_);
    return durableCv_.wait_for(q, timeout, [&] { return durable_.load() >= target; });
}

void AccountStore::whenSeenDurable(std::function<void()> fn) {
    const uint64_t target = peekSeen();
    {
        std::lock_guard q(queueMutex_);
        // durable_ is raised under the same lock, so the writer cannot pass the target between
        // this test and the entry in waiting_. fn then runs on the writer thread; if the target is
        // already on disk, it runs here on the caller's thread, outside the lock.
        if (target > durable_.load()) {
            waiting_.push_back({target, std::move(fn)});
            return;
        }
    }
    fn();
}

void AccountStore::giveUpLocked(uint64_t lastSeq, size_t accounts, size_t prizes) {
    // Counts changes, not rows: with 12 as the last number and 9 on disk, 3 are lost, however many
    // accounts they touched.
    const uint64_t lost = lastSeq - durable_.load();
    lost_.store(lost);
    waiting_.clear();  // what they report never reached the disk
    eng::logPrint(eng::LogLevel::Error, kTag,
                  "changes lost at shutdown: %llu (not on disk: %zu accounts, %zu prize records)",
                  static_cast<unsigned long long>(lost), accounts, prizes);
}

void AccountStore::writerLoop() {
    // What is not on disk yet: accounts by id (a later copy replaces an
    // earlier one), prizes in order, and the last change they carry.
    std::vector<Account> rows;
    // Maps a user id to its place in rows, so a newer copy of an account takes the place of the
    // older one. Without it the list would grow with each change made while the disk refuses
    // writes.
    std::unordered_map<uint32_t, size_t> rowOf;
    std::vector<PrizeRecord> prizes;
    uint64_t seq = 0;
    int tries = 0;
    std::unique_lock q(queueMutex_);
    for (;;) {
        if (tries == 0) {
            // After a failure the loop must not wait for new work, since the unsaved rows are held
            // in this function and no longer in queue_.
            queueCv_.wait(q, [&] { return !queue_.empty() || stopping_; });
        } else {
            // The disk refused: try again in a second, or at once to shut down.
            queueCv_.wait_for(q, std::chrono::seconds(1), [&] { return stopping_; });
        }
        for (auto& c : queue_) {
            for (auto& r : c.rows) {
                const auto [it, added] = rowOf.emplace(r.userId, rows.size());
                if (added) {
                    rows.push_back(std::move(r));
                } else {
                    rows[it->second] = std::move(r);
                }
            }
            for (auto& p : c.prizes) {
                prizes.push_back(std::move(p));
            }
            // Changes are queued in number order, so the last one gives the number that rows and
            // prizes together reach.
            seq = c.seq;
        }
        queue_.clear();
        if (rows.empty() && prizes.empty()) {
            // Tested after the queue has been emptied, so changes queued before the stop are still
            // written.
            if (stopping_) {
                return;  // everything is written
            }
            continue;
        }
        // When stopping, the wait above returns at once and the tries follow without a pause. A
        // disk that starts failing only now gets three tries before the rest is given up.
        if (stopping_ && tries >= 3) {
            giveUpLocked(seq, rows.size(), prizes.size());
            return;
        }
        // The queue lock is released for the write, so changes can still be queued while the disk
        // works.
        q.unlock();
        std::string error;
        const auto started = std::chrono::steady_clock::now();
        const bool written = db_->write(rows, prizes, &error);
        const auto took = std::chrono::steady_clock::now() - started;
        if (!written) {
            eng::logPrint(eng::LogLevel::Error, kTag,
                          "changes not written (try %d; answers wait for them): %s", ++tries,
                          error.c_str());
        } else if (took > std::chrono::milliseconds(100)) {
            eng::logPrint(eng::LogLevel::Warn, kTag, "a slow disk: %zu rows took %lld ms to commit",
                          rows.size() + prizes.size(),
                          static_cast<long long>(
                              std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
        }
        q.lock();
        // Rows, prizes and seq are kept for the next try, and newer changes are merged into them.
        if (!written) {
            continue;
        }
        if (tries > 0) {
            eng::logPrint(eng::LogLevel::Info, kTag, "changes written again after %d failed tries",
                          tries);
        }
        tries = 0;
        rows.clear();
        rowOf.clear();
        prizes.clear();
        // Raised only after the commit and under the queue lock, so a waiter that sees the number
        // can rely on the rows being on disk.
        durable_.store(seq);
        durableCv_.notify_all();
        std::vector<std::function<void()>> ready;
        // Picks out the callbacks whose change is now on disk and leaves the others. They are
        // moved to a list of their own because they run without the lock, when waiting_ may
        // already be changing.
        std::erase_if(waiting_, [&](Waiting& w) {
            if (w.change > seq) {
                return false;
            }
            ready.push_back(std::move(w.fn));
            return true;
        });
        // Their log lines come before the answers that onDurable releases.
        q.unlock();
        for (auto& fn : ready) {
            fn();
        }
        q.lock();
        // Called with the queue lock held, so setOnDurable cannot replace the function while it
        // runs.
        if (onDurable_) {
            onDurable_();
        }
    }
}

bool AccountStore::open(const std::string& path, std::string* error) {
    if (db_) {
        *error = path + ": the store already has a file";
        return false;
    }
    if (AccountDatabase::kindOf(path) == AccountDatabase::FileKind::Json) {
        // An accounts file of earlier servers: into a new database, once.
        std::vector<Account> rows;
        if (!importJson(path, rows, error)) {
            return false;
        }
        // The new file is made beside the old one, so the renames stay within one file system.
        // mkstemp leaves it empty, which AccountDatabase accepts as a new database.
        std::string tmp = path + ".import-XXXXXX";
        const int fd = ::mkstemp(tmp.data());
        if (fd < 0) {
            *error = tmp + ": " + std::strerror(errno);
            return false;
        }
        ::close(fd);
        bool ok = false;
        // fresh is closed at the end of this block, before the renames. Closing the last
        // connection moves the WAL content into the main file, which is then complete under its
        // new name.
        if (auto fresh = AccountDatabase::open(tmp, error)) {
            ok = fresh->write(rows, {}, error);
        }
        const std::string kept = path + ".json-imported";
        if (!ok || ::rename(path.c_str(), kept.c_str()) != 0 ||
            ::rename(tmp.c_str(), path.c_str()) != 0) {
            if (ok) {
                *error = path + ": " + std::strerror(errno);
            }
            ::unlink(tmp.c_str());
            ::unlink((tmp + "-wal").c_str());
            ::unlink((tmp + "-journal").c_str());
            return false;
        }
        ::chmod(kept.c_str(), 0600);
        eng::logPrint(eng::LogLevel::Info, kTag, "imported %zu accounts from %s (kept as %s)",
                      rows.size(), path.c_str(), kept.c_str());
    }
    // The rows are loaded before any member is touched, so a file that cannot be read leaves the
    // store as it was.
    auto db = AccountDatabase::open(path, error);
    std::vector<Account> rows;
    std::vector<PrizeRecord> prizes;
    if (!db || !db->loadAll(rows, prizes, error)) {
        return false;
    }
    std::lock_guard lock(mutex_);
    accounts_.clear();
    byUserId_.clear();
    byGameId_.clear();
    byMachineId_.clear();
    byName_.clear();
    rowChange_.clear();
    nextUserId_ = 1001;
    // db_ is still unset here and addLocked queues nothing, so loaded rows are not written back.
    // Each one pushes nextUserId_ above its own id.
    for (auto& a : rows) {
        addLocked(std::move(a));
    }
    prizes_ = std::move(prizes);
    // The records come sorted by id, so the last one has the highest. Reusing an id would replace
    // that record in the database.
    nextPrizeId_ = prizes_.empty() ? 1 : prizes_.back().id + 1;
    db_ = std::move(db);
    stopping_ = false;
    writer_ = std::thread([this] { writerLoop(); });
    return true;
}

void AccountStore::close() {
    {
        // Queues what an open batch has gathered, before the writer is told to stop.
        std::lock_guard lock(mutex_);
        enqueueLocked();
    }
    {
        std::lock_guard q(queueMutex_);
        stopping_ = true;
    }
    queueCv_.notify_all();
    // mutex_ is not held while waiting, because a callback on the writer thread may need it. A
    // second call finds no thread to join, so closing twice does no harm.
    if (writer_.joinable()) {
        writer_.join();
    }
    std::lock_guard lock(mutex_);
    // The writer uses db_ without a lock, so it is released only after that thread has ended.
    db_.reset();
}

bool AccountStore::importJson(const std::string& path, std::vector<Account>& out,
                              std::string* error) const {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = path + ": cannot be read";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    rapidjson::Document doc;
    std::string why;
    if (!eng::parseJson(doc, text, &why)) {
        *error = path + ": not an accounts file: " + why;
        return false;
    }
    if (!doc.IsObject() || !doc.HasMember("accounts") || !doc["accounts"].IsArray()) {
        *error = path + ": not an accounts file ({\"accounts\": [...]})";
        return false;
    }
    // A missing text, or a value that is not a string, becomes empty and does not fail the import.
    auto str = [](const rapidjson::Value& o, const char* k) {
        return o.HasMember(k) && o[k].IsString() ? std::string(o[k].GetString()) : std::string();
    };
    // A number that does not fit its field fails the import, not cut to fit.
    bool fits = true;
    auto i64 = [&fits](const rapidjson::Value& o, const char* k, int64_t def,
                       int64_t lo = std::numeric_limits<int64_t>::min(),
                       int64_t hi = std::numeric_limits<int64_t>::max()) {
        // A missing number takes its default, while one of the wrong type or out of range clears
        // fits. The loop tests fits after reading the whole account, so the error can name it.
        if (!o.HasMember(k)) {
            return def;
        }
        if (!o[k].IsInt64() || o[k].GetInt64() < lo || o[k].GetInt64() > hi) {
            fits = false;
            return def;
        }
        return o[k].GetInt64();
    };
    const int64_t u32 = std::numeric_limits<uint32_t>::max();
    std::set<uint64_t> ids;  // user ids, and game ids above 2^32
    for (const auto& o : doc["accounts"].GetArray()) {
        if (!o.IsObject() || !o.HasMember("user_id") || !o["user_id"].IsUint() ||
            o["user_id"].GetUint() == 0) {
            *error = path + ": an account without a user_id";
            return false;
        }
        Account a;
        a.userId = o["user_id"].GetUint();
        a.gameId = static_cast<uint32_t>(i64(o, "game_id", gameIdOf(a.userId), 0, u32));
        a.visitor = o.HasMember("visitor") && o["visitor"].IsBool() && o["visitor"].GetBool();
        a.machineId = str(o, "machine_id");
        a.accounts = str(o, "accounts");
        a.nickName = str(o, "nickname");
        a.password = str(o, "password");
        a.bankPassword = str(o, "bank_password");
        a.faceId = static_cast<uint16_t>(i64(o, "face_id", 0, 0, 0xFFFF));
        a.gender = static_cast<uint8_t>(i64(o, "gender", 1, 0, 0xFF));
        a.experience = static_cast<uint32_t>(i64(o, "experience", 0, 0, u32));
        a.gold = i64(o, "gold", 0, 0);
        a.bankGold = i64(o, "bank_gold", 0, 0);
        a.checkInDays = static_cast<uint16_t>(i64(o, "check_in_days", 0, 0, 0xFFFF));
        a.lastCheckInDay = i64(o, "last_check_in_day", -1);
        a.reliefDay = i64(o, "relief_day", -1);
        a.reliefCount = static_cast<uint32_t>(i64(o, "relief_count", 0, 0, u32));
        if (o.HasMember("details") && o["details"].IsObject()) {
            for (int t = 1; t <= 9; ++t) {
                a.details[t] = str(o["details"], std::to_string(t).c_str());
            }
        }
        // The nickname wins over a detail 1 in the file, the same rule loadAll applies.
        a.details[1] = a.nickName;
        if (!fits) {
            *error = path + ": account " + std::to_string(a.userId) +
                     " has a value out of range (negative gold, say)";
            return false;
        }
        // One set serves both kinds of id. A game id gets bit 32 set, so user 1001 is stored as
        // 1001 and game id 1001 as 4294968297, and the two do not clash. A repeat of either kind
        // fails the import, because the insert would replace the earlier row.
        if (!ids.insert(a.userId).second || !ids.insert((uint64_t{1} << 32) | a.gameId).second) {
            *error = path + ": account " + std::to_string(a.userId) + " is listed twice";
            return false;
        }
        out.push_back(std::move(a));
    }
    return true;
}

}  // namespace kovi::server

#include "AccountStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "engine/Log.h"

namespace kovi::server {

namespace {

// Game ids are what players type: keep them apart from user ids.
uint32_t gameIdOf(uint32_t userId) {
    return 100000 + userId;
}

}  // namespace

bool addChecked(int64_t a, int64_t b, int64_t& out) {
    return !__builtin_add_overflow(a, b, &out);
}

AccountStore::AccountStore() = default;

Account* AccountStore::byIdLocked(uint32_t userId) {
    for (auto& a : accounts_) {
        if (a.userId == userId) {
            return &a;
        }
    }
    return nullptr;
}

std::optional<Account> AccountStore::findByUserId(uint32_t userId) const {
    std::lock_guard lock(mutex_);
    for (const auto& a : accounts_) {
        if (a.userId == userId) {
            return a;
        }
    }
    return std::nullopt;
}

std::optional<Account> AccountStore::findByGameId(uint32_t gameId) const {
    std::lock_guard lock(mutex_);
    for (const auto& a : accounts_) {
        if (a.gameId == gameId) {
            return a;
        }
    }
    return std::nullopt;
}

std::optional<Account> AccountStore::findByMachineId(const std::string& machineId) const {
    std::lock_guard lock(mutex_);
    for (const auto& a : accounts_) {
        if (a.visitor && a.machineId == machineId) {
            return a;
        }
    }
    return std::nullopt;
}

std::optional<Account> AccountStore::findByName(const std::string& name) const {
    std::lock_guard lock(mutex_);
    for (const auto& a : accounts_) {
        if (!a.visitor && a.accounts == name) {
            return a;
        }
    }
    return std::nullopt;
}

Account AccountStore::findOrCreateVisitor(const std::string& machineId, const std::string& nickName,
                                          const std::string& digest, bool* created) {
    std::lock_guard lock(mutex_);
    for (const auto& a : accounts_) {
        if (a.visitor && a.machineId == machineId) {
            if (created) {
                *created = false;
            }
            return a;
        }
    }
    Account a;
    a.userId = nextUserId_++;
    a.gameId = gameIdOf(a.userId);
    a.visitor = true;
    a.machineId = machineId;
    a.nickName = nickName.empty() ? "visitor" + std::to_string(a.gameId) : nickName;
    a.details[1] = a.nickName;
    a.password = digest;
    a.bankPassword = digest;
    a.gold = kStartGold;
    accounts_.push_back(a);
    changedLocked();
    if (created) {
        *created = true;
    }
    return a;
}

std::optional<Account> AccountStore::createAccount(const std::string& name,
                                                   const std::string& nickName,
                                                   const std::string& password,
                                                   const std::string& bankPassword, uint16_t faceId,
                                                   uint8_t gender) {
    std::lock_guard lock(mutex_);
    for (const auto& a : accounts_) {
        if (!a.visitor && a.accounts == name) {
            return std::nullopt;
        }
    }
    Account a;
    a.userId = nextUserId_++;
    a.gameId = gameIdOf(a.userId);
    a.accounts = name;
    a.nickName = nickName.empty() ? name : nickName;
    a.details[1] = a.nickName;
    a.password = password;
    a.bankPassword = bankPassword.empty() ? password : bankPassword;
    a.faceId = faceId;
    a.gender = gender;
    a.gold = kStartGold;
    accounts_.push_back(a);
    changedLocked();
    return a;
}

bool AccountStore::update(uint32_t userId, const std::function<bool(Account&)>& fn) {
    std::lock_guard lock(mutex_);
    Account* a = byIdLocked(userId);
    if (a == nullptr) {
        return false;
    }
    Account copy = *a;
    if (!fn(copy)) {
        return false;
    }
    *a = std::move(copy);
    changedLocked();
    return true;
}

bool AccountStore::update2(uint32_t ida, uint32_t idb,
                           const std::function<bool(Account&, Account&)>& fn) {
    std::lock_guard lock(mutex_);
    Account* a = byIdLocked(ida);
    Account* b = byIdLocked(idb);
    if (a == nullptr || b == nullptr || a == b) {
        return false;
    }
    Account ca = *a, cb = *b;
    if (!fn(ca, cb)) {
        return false;
    }
    *a = std::move(ca);
    *b = std::move(cb);
    changedLocked();
    return true;
}

std::optional<int64_t> AccountStore::gold(uint32_t userId) const {
    std::lock_guard lock(mutex_);
    for (const auto& a : accounts_) {
        if (a.userId == userId) {
            return a.gold;
        }
    }
    return std::nullopt;
}

bool AccountStore::addGold(uint32_t userId, int64_t delta, int64_t* newGold) {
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

bool AccountStore::exchangePrize(uint32_t userId, int64_t cost, const PrizeRecord& record) {
    std::lock_guard lock(mutex_);
    Account* a = byIdLocked(userId);
    if (a == nullptr || cost < 0 || a->gold < cost) {
        return false;
    }
    a->gold -= cost;
    prizes_.push_back(record);
    prizes_.back().userId = userId;
    changedLocked();
    return true;
}

std::vector<PrizeRecord> AccountStore::prizeRecords(uint32_t userId) const {
    std::lock_guard lock(mutex_);
    std::vector<PrizeRecord> out;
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
    const size_t end = std::min(order.size(), skip + std::min(count, order.size()));
    // Richer first; the lower index (the older account) wins a tie.
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(end), order.end(),
                      [](const auto& x, const auto& y) {
                          return x.first != y.first ? x.first > y.first : x.second < y.second;
                      });
    for (size_t i = skip; i < end; ++i) {
        const Account& a = accounts_[order[i].second];
        out.push_back({a.nickName, a.gold});
    }
    return out;
}

size_t AccountStore::size() const {
    std::lock_guard lock(mutex_);
    return accounts_.size();
}

void AccountStore::setAutosave(const std::string& path) {
    std::lock_guard lock(mutex_);
    autosave_ = path;
}

AccountStore::Batch::Batch(AccountStore& store) : store_(store) {
    std::lock_guard lock(store_.mutex_);
    ++store_.batches_;
}

AccountStore::Batch::~Batch() {
    std::lock_guard lock(store_.mutex_);
    if (--store_.batches_ == 0 && store_.unsaved_) {
        store_.changedLocked();
    }
}

void AccountStore::changedLocked() {
    if (autosave_.empty()) {
        return;
    }
    if (batches_ > 0) {
        unsaved_ = true;
        return;
    }
    unsaved_ = false;
    std::string error;
    if (!saveLocked(autosave_, &error)) {
        eng::logPrint(eng::LogLevel::Error, "kovi-server", "accounts not saved: %s", error.c_str());
    }
}

bool AccountStore::load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) {
            *error = path + ": cannot be read";
        }
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("accounts") ||
        !doc["accounts"].IsArray()) {
        if (error) {
            *error = path + ": not an accounts file ({\"accounts\": [...]})";
        }
        return false;
    }
    std::vector<Account> loaded;
    uint32_t next = 1001;
    auto str = [](const rapidjson::Value& o, const char* k) {
        return o.HasMember(k) && o[k].IsString() ? std::string(o[k].GetString()) : std::string();
    };
    auto i64 = [](const rapidjson::Value& o, const char* k, int64_t def) {
        return o.HasMember(k) && o[k].IsInt64() ? o[k].GetInt64() : def;
    };
    for (const auto& o : doc["accounts"].GetArray()) {
        if (!o.IsObject() || !o.HasMember("user_id") || !o["user_id"].IsUint()) {
            if (error) {
                *error = path + ": an account without a user_id";
            }
            return false;
        }
        Account a;
        a.userId = o["user_id"].GetUint();
        a.gameId = static_cast<uint32_t>(i64(o, "game_id", gameIdOf(a.userId)));
        a.visitor = o.HasMember("visitor") && o["visitor"].IsBool() && o["visitor"].GetBool();
        a.machineId = str(o, "machine_id");
        a.accounts = str(o, "accounts");
        a.nickName = str(o, "nickname");
        a.password = str(o, "password");
        a.bankPassword = str(o, "bank_password");
        a.faceId = static_cast<uint16_t>(i64(o, "face_id", 0));
        a.gender = static_cast<uint8_t>(i64(o, "gender", 1));
        a.experience = static_cast<uint32_t>(i64(o, "experience", 0));
        a.gold = i64(o, "gold", 0);
        a.bankGold = i64(o, "bank_gold", 0);
        a.checkInDays = static_cast<uint16_t>(i64(o, "check_in_days", 0));
        a.lastCheckInDay = i64(o, "last_check_in_day", -1);
        a.reliefDay = i64(o, "relief_day", -1);
        a.reliefCount = static_cast<uint32_t>(i64(o, "relief_count", 0));
        if (o.HasMember("details") && o["details"].IsObject()) {
            for (int t = 1; t <= 9; ++t) {
                a.details[t] = str(o["details"], std::to_string(t).c_str());
            }
        }
        a.details[1] = a.nickName;
        if (a.userId >= next) {
            next = a.userId + 1;
        }
        loaded.push_back(std::move(a));
    }
    std::lock_guard lock(mutex_);
    accounts_ = std::move(loaded);
    nextUserId_ = next;
    return true;
}

bool AccountStore::save(const std::string& path, std::string* error) const {
    std::lock_guard lock(mutex_);
    return saveLocked(path, error);
}

bool AccountStore::saveLocked(const std::string& path, std::string* error) const {
    rapidjson::StringBuffer sb;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(sb);
    w.StartObject();
    w.Key("accounts");
    w.StartArray();
    for (const auto& a : accounts_) {
        w.StartObject();
        w.Key("user_id");
        w.Uint(a.userId);
        w.Key("game_id");
        w.Uint(a.gameId);
        w.Key("visitor");
        w.Bool(a.visitor);
        w.Key("machine_id");
        w.String(a.machineId.c_str());
        w.Key("accounts");
        w.String(a.accounts.c_str());
        w.Key("nickname");
        w.String(a.nickName.c_str());
        w.Key("password");
        w.String(a.password.c_str());
        w.Key("bank_password");
        w.String(a.bankPassword.c_str());
        w.Key("face_id");
        w.Uint(a.faceId);
        w.Key("gender");
        w.Uint(a.gender);
        w.Key("experience");
        w.Uint(a.experience);
        w.Key("gold");
        w.Int64(a.gold);
        w.Key("bank_gold");
        w.Int64(a.bankGold);
        w.Key("check_in_days");
        w.Uint(a.checkInDays);
        w.Key("last_check_in_day");
        w.Int64(a.lastCheckInDay);
        w.Key("relief_day");
        w.Int64(a.reliefDay);
        w.Key("relief_count");
        w.Uint(a.reliefCount);
        w.Key("details");
        w.StartObject();
        for (int t = 2; t <= 9; ++t) {
            if (!a.details[t].empty()) {
                w.Key(std::to_string(t).c_str());
                w.String(a.details[t].c_str());
            }
        }
        w.EndObject();
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();

    // Digests live here: owner-only, written to a temporary file and renamed.
    const std::string tmp = path + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error) {
            *error = tmp + ": " + std::strerror(errno);
        }
        return false;
    }
    const char* p = sb.GetString();
    size_t left = sb.GetSize();
    bool ok = true;
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
        if (error) {
            *error = path + ": " + std::strerror(errno);
        }
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace kovi::server

/*
 * Keeps typed settings in memory and saves them as one JSON file. Getters and setters touch only
 * the map under mutex_; flush() takes a snapshot and does the slow file work under flushMutex_
 * alone, so settings stay usable during a write. Where both locks are needed, flushMutex_ comes
 * first; the reverse order could deadlock. dirty_ marks unsaved changes, and damagedInPlace_ marks
 * an unreadable file still lying at the settings path, which has to be moved away before anything
 * is written there.
 */
#include "engine/SettingsStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/JsonInput.h"
#include "engine/Log.h"

namespace eng {

namespace {

constexpr const char* kTag = "settings";
constexpr const char* kClientFolder = "kovi";
constexpr const char* kFormatKey = "kovi-settings";
constexpr int kFormatVersion = 1;
// These match the writer: full precision lets a double come back exactly, and NaN and infinity are
// accepted because writeValue() can produce them.
constexpr unsigned kParseFlags =
    rapidjson::kParseFullPrecisionFlag | rapidjson::kParseNanAndInfFlag;

std::string errnoText() {
    return std::strerror(errno);
}

// Two lower-case digits a byte, high half first: 0xA7 becomes "a7".
std::string toHex(const SettingsStore::Data& data) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(data.size() * 2);
    for (uint8_t b : data) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 0xF]);
    }
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Refuses an odd length or any foreign character as a whole, so a damaged digest is not returned
// in part. "a7" gives 10 << 4 | 7 = 167.
std::optional<SettingsStore::Data> fromHex(const char* text, size_t length) {
    if (length % 2 != 0) {
        return std::nullopt;
    }
    SettingsStore::Data out(length / 2);
    for (size_t i = 0; i < out.size(); ++i) {
        const int hi = hexDigit(text[2 * i]);
        const int lo = hexDigit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) {
            return std::nullopt;
        }
        out[i] = static_cast<uint8_t>(hi << 4 | lo);
    }
    return out;
}

bool isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates the parents with the usual mode and the client's own folder
// owner-only, since it holds password digests.
bool makeFolder(const std::string& dir) {
    if (isDirectory(dir)) {
        return true;
    }
    const size_t slash = dir.find_last_of('/');
    // Parents are made first, by recursion. The slash > 0 test ends it below the root, where the
    // parent would be an empty path.
    if (slash != std::string::npos && slash > 0 && !makeFolder(dir.substr(0, slash))) {
        return false;
    }
    // EEXIST is no failure, since another process may have made the folder after the check above.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        logPrint(LogLevel::Error, kTag, "cannot create folder %s: %s", dir.c_str(),
                 errnoText().c_str());
        return false;
    }
    return true;
}

// write() may take only part of the text, so the loop goes on from where it stopped; an
// interrupted call is repeated. On failure errno is left for the caller's message.
bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Reads the whole file; nullopt with errno set when it cannot be opened or read.
std::optional<std::string> readWholeFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    std::string out;
    char buf[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            // close() could overwrite errno, and loadLocked() tells a missing file from an
            // unreadable one by it.
            const int saved = errno;
            ::close(fd);
            errno = saved;
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

// Converts between the stored kinds, or gives nullopt when the target cannot hold the value. To
// bool, anything but zero is true; to int, 300.7 is cut to 300 and 3e9 is refused.
template <typename To, typename From>
std::optional<To> convertNumber(From v) {
    if constexpr (std::is_same_v<To, bool>) {
        return v != From{};
    } else if constexpr (std::is_integral_v<To> && std::is_floating_point_v<From>) {
        // Out of range or NaN would be undefined in a plain cast. -min is a
        // power of two, exact in every floating type, unlike max.
        constexpr From lo = static_cast<From>(std::numeric_limits<To>::min());
        // For int this accepts -2147483648 up to but not including 2147483648. The negated form
        // matters: NaN fails both comparisons and so is refused as well.
        if (!(v >= lo && v < -lo)) {
            return std::nullopt;
        }
        return static_cast<To>(v);
    } else if constexpr (std::is_same_v<To, float> && std::is_same_v<From, double>) {
        // A finite 1e39 is too large for a float and is refused, while infinity and NaN pass
        // through, since a float can hold them.
        if (std::isfinite(v) && std::fabs(v) > std::numeric_limits<float>::max()) {
            return std::nullopt;
        }
        return static_cast<float>(v);
    } else {
        return static_cast<To>(v);
    }
}

}  // namespace

// The file's shape, for people who read it:
// { "kovi-settings": 1, "values": { "<key>": { "type": "<kind>", "value": <v> } } }
// with kinds bool, int, float, double, string and data (lower-case hex).
namespace {

using Value = std::variant<bool, int, float, double, std::string, SettingsStore::Data>;
// Indexed by Value::index() when writing, so the order must stay that of the variant's
// alternatives; decodeEntry() compares against the same words.
constexpr const char* kTypeNames[] = {"bool", "int", "float", "double", "string", "data"};

// The JSON value must fit its declared type: 3.5 under "int" is refused, while "float" and
// "double" take any number, whole ones included.
std::optional<Value> decodeEntry(const rapidjson::Value& entry) {
    // Checked first because rapidjson's FindMember may only be called on an object.
    if (!entry.IsObject()) {
        return std::nullopt;
    }
    const auto type = entry.FindMember("type");
    const auto value = entry.FindMember("value");
    if (type == entry.MemberEnd() || value == entry.MemberEnd() || !type->value.IsString()) {
        return std::nullopt;
    }
    const std::string kind(type->value.GetString(), type->value.GetStringLength());
    const rapidjson::Value& v = value->value;
    if (kind == "bool" && v.IsBool()) {
        return Value(v.GetBool());
    }
    if (kind == "int" && v.IsInt()) {
        return Value(v.GetInt());
    }
    if (kind == "float" && v.IsNumber()) {
        if (auto f = convertNumber<float>(v.GetDouble())) {
            return Value(*f);
        }
    }
    if (kind == "double" && v.IsNumber()) {
        return Value(v.GetDouble());
    }
    if (kind == "string" && v.IsString()) {
        // Built with the explicit length, so a string containing a zero byte comes back whole.
        return Value(std::string(v.GetString(), v.GetStringLength()));
    }
    if (kind == "data" && v.IsString()) {
        if (auto bytes = fromHex(v.GetString(), v.GetStringLength())) {
            return Value(std::move(*bytes));
        }
    }
    return std::nullopt;
}

// Why the text is not a settings file, or empty when it is one. A value
// that does not read as its type is left out and its key named in `badKeys`:
// one such value never costs the others (the visitor's identity among them).
std::string decodeFile(const std::string& text, std::map<std::string, Value>& out,
                       std::vector<std::string>& badKeys) {
    rapidjson::Document doc;
    std::string why;
    if (!parseJson<kParseFlags>(doc, text.data(), text.size(), &why)) {
        return why;
    }
    const rapidjson::Value& root = doc;
    if (!root.IsObject()) {
        return "the top level is not an object";
    }
    const auto values = root.FindMember("values");
    if (values == root.MemberEnd() || !values->value.IsObject()) {
        return "no \"values\" object";
    }
    for (const auto& member : values->value.GetObject()) {
        std::string key(member.name.GetString(), member.name.GetStringLength());
        auto value = decodeEntry(member.value);
        if (!value) {
            badKeys.push_back(std::move(key));
            continue;
        }
        // If a key occurs twice in the file, the later readable value wins.
        out.insert_or_assign(std::move(key), std::move(*value));
    }
    return {};
}

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>,
                                     rapidjson::CrtAllocator, rapidjson::kWriteNanAndInfFlag>;

void writeValue(JsonWriter& w, const Value& value) {
    std::visit(
        [&w](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>) {
                w.Bool(v);
            } else if constexpr (std::is_same_v<T, int>) {
                w.Int(v);
            } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
                // Widening a float is exact, so it reads back unchanged: 0.1f is written as about
                // 0.10000000149 and narrows to the same float.
                w.Double(static_cast<double>(v));
            } else if constexpr (std::is_same_v<T, std::string>) {
                w.String(v.data(), static_cast<rapidjson::SizeType>(v.size()));
            } else {
                const std::string hex = toHex(v);
                w.String(hex.data(), static_cast<rapidjson::SizeType>(hex.size()));
            }
        },
        value);
}

// One key per line, so the file reads (and diffs) well.
std::string encodeFile(const std::map<std::string, Value>& values) {
    std::string out = "{\n  \"" + std::string(kFormatKey) +
                      "\": " + std::to_string(kFormatVersion) + ",\n  \"values\": {";
    const char* separator = "\n";
    for (const auto& [key, value] : values) {
        rapidjson::StringBuffer buffer;
        JsonWriter w(buffer);
        w.String(key.data(), static_cast<rapidjson::SizeType>(key.size()));
        out += separator;
        out += "    ";
        out.append(buffer.GetString(), buffer.GetSize());
        // A rapidjson writer takes one root value, and the key was that; both buffer and writer
        // are reset before the entry's object is written.
        buffer.Clear();
        w.Reset(buffer);
        w.StartObject();
        w.Key("type");
        w.String(kTypeNames[value.index()]);
        w.Key("value");
        writeValue(w, value);
        w.EndObject();
        out += ": ";
        out.append(buffer.GetString(), buffer.GetSize());
        separator = ",\n";
    }
    // The closing brace depends on whether any key was written, so an empty store gives "values":
    // {} on one line.
    out += values.empty() ? "}\n}\n" : "\n  }\n}\n";
    return out;
}

// Renames a damaged file to the first free "<name>.damaged-N".
std::string setAside(const std::string& path) {
    for (int n = 1; n < 10000; ++n) {
        const std::string candidate = path + ".damaged-" + std::to_string(n);
        struct stat st {};
        // lstat does not follow links, so even a dangling link counts as a name in use and is not
        // replaced by the rename.
        if (::lstat(candidate.c_str(), &st) == 0) {
            continue;
        }
        if (::rename(path.c_str(), candidate.c_str()) == 0) {
            return candidate;
        }
        // A failed rename would fail under the next number too. flush() looks at the errno it
        // leaves.
        break;
    }
    return {};
}

// Writes `text` to the first free "<name>.damaged-N", owner-only; the copy's
// path, or empty when none could be written.
std::string keepCopy(const std::string& path, const std::string& text) {
    for (int n = 1; n < 10000; ++n) {
        const std::string candidate = path + ".damaged-" + std::to_string(n);
        // O_EXCL makes testing and creating one step, so an existing copy is not overwritten even
        // if another process picks the same number.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return {};
        }
        const bool written = writeAll(fd, text) && ::fsync(fd) == 0;
        // close() stands first so that the descriptor is released whether or not the write
        // succeeded. An incomplete copy is deleted, and the empty result tells the caller that the
        // original is still the only one.
        if (::close(fd) != 0 || !written) {
            ::unlink(candidate.c_str());
            return {};
        }
        return candidate;
    }
    return {};
}

}  // namespace

SettingsStore& SettingsStore::instance() {
    static SettingsStore store(defaultDirectory());
    return store;
}

// Loads at once, under the lock that loadLocked() expects its caller to hold.
SettingsStore::SettingsStore(std::string directory) : directory_(std::move(directory)) {
    std::lock_guard lock(mutex_);
    loadLocked();
}

// Tries XDG_CONFIG_HOME, then HOME, then the password database. XDG_CONFIG_HOME "/x" gives
// "/x/kovi", while HOME "/x" gives "/x/.config/kovi".
std::string SettingsStore::defaultDirectory() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // Relative values are to be ignored, so a stray setting cannot scatter
    // the file into whatever folder the client was started in.
    if (xdg && xdg[0] == '/') {
        return std::string(xdg) + "/" + kClientFolder;
    }
    std::string home;
    if (const char* h = std::getenv("HOME"); h && h[0] == '/') {
        home = h;
    } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
        home = pw->pw_dir;
    }
    return home + "/.config/" + kClientFolder;
}

// Values not yet flushed are dropped, not carried over to the new folder. Taking flushMutex_ first
// waits for a running flush, which would otherwise have its state changed midway.
void SettingsStore::setDirectory(std::string directory) {
    std::lock_guard flushLock(flushMutex_);
    std::lock_guard lock(mutex_);
    directory_ = std::move(directory);
    loadLocked();
}

std::string SettingsStore::directory() const {
    std::lock_guard lock(mutex_);
    return directory_;
}

std::string SettingsStore::filePath() const {
    std::lock_guard lock(mutex_);
    return directory_ + "/" + kFileName;
}

// Unsaved changes are lost here as well, since loading starts by clearing the map.
void SettingsStore::reload() {
    std::lock_guard flushLock(flushMutex_);
    std::lock_guard lock(mutex_);
    loadLocked();
}

// Replaces the whole state from disk. A missing file gives an empty store, a readable one its good
// values, and any other is moved aside so that the next flush cannot destroy it. Needs mutex_
// held.
void SettingsStore::loadLocked() {
    values_.clear();
    dirty_ = false;
    damagedInPlace_ = false;
    const std::string path = directory_ + "/" + kFileName;
    std::string problem;
    if (auto text = readWholeFile(path)) {
        // Decoded into a local map first, so a file refused as a whole leaves values_ empty.
        std::map<std::string, Value> loaded;
        std::vector<std::string> badKeys;
        problem = decodeFile(*text, loaded, badKeys);
        if (problem.empty()) {
            values_ = std::move(loaded);
            if (!badKeys.empty()) {
                keepGoodValuesOf(path, *text, badKeys);
            }
            return;
        }
    } else if (errno == ENOENT) {
        return;  // first start
    } else {
        problem = "cannot be read: " + errnoText();
    }
    const std::string kept = setAside(path);
    damagedInPlace_ = kept.empty();
    if (kept.empty()) {
        logPrint(LogLevel::Error, kTag,
                 "settings file %s is damaged (%s) and could not be set aside: %s; starting empty",
                 path.c_str(), problem.c_str(), errnoText().c_str());
    } else {
        logPrint(LogLevel::Error, kTag,
                 "settings file %s is damaged (%s); kept as %s, starting empty", path.c_str(),
                 problem.c_str(), kept.c_str());
    }
}

// Runs from loadLocked() with mutex_ held, after the good values are in place. With a copy made,
// the original may be replaced by the next flush. Without one the store stays clean, so a flush
// does nothing until a value changes, and then must first move the file aside.
void SettingsStore::keepGoodValuesOf(const std::string& path, const std::string& text,
                                     const std::vector<std::string>& badKeys) {
    const std::string copy = keepCopy(path, text);
    for (const std::string& key : badKeys) {
        logPrint(LogLevel::Error, kTag,
                 "settings file %s: the value of \"%s\" is not a typed value and is dropped; "
                 "the file is kept as %s",
                 path.c_str(), key.c_str(),
                 copy.empty() ? "(no copy could be written)" : copy.c_str());
    }
    // The next flush writes the values that read correctly. Without a copy
    // the file itself must stay as it is.
    dirty_ = !copy.empty();
    damagedInPlace_ = copy.empty();
}

// Any stored number or bool answers for any numeric type: setInt(1) reads as true through
// getBool(). A string is not parsed, so "12" read as an int gives the default, as does a number
// out of range.
template <typename T>
T SettingsStore::getNumber(const std::string& key, T defaultValue) const {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    if (it == values_.end()) {
        return defaultValue;
    }
    return std::visit(
        [defaultValue](const auto& v) -> T {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_arithmetic_v<V>) {
                return convertNumber<T>(v).value_or(defaultValue);
            } else {
                return defaultValue;
            }
        },
        it->second);
}

bool SettingsStore::getBool(const std::string& key, bool defaultValue) const {
    return getNumber<bool>(key, defaultValue);
}

int SettingsStore::getInt(const std::string& key, int defaultValue) const {
    return getNumber<int>(key, defaultValue);
}

float SettingsStore::getFloat(const std::string& key, float defaultValue) const {
    return getNumber<float>(key, defaultValue);
}

double SettingsStore::getDouble(const std::string& key, double defaultValue) const {
    return getNumber<double>(key, defaultValue);
}

std::string SettingsStore::getString(const std::string& key,
                                     const std::string& defaultValue) const {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    if (it == values_.end()) {
        return defaultValue;
    }
    // Only a stored string answers; numbers are not turned into text.
    const auto* s = std::get_if<std::string>(&it->second);
    return s ? *s : defaultValue;
}

// A missing key, a value of another kind and stored empty data all give an empty result;
// contains() tells whether the key exists.
SettingsStore::Data SettingsStore::getData(const std::string& key) const {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    if (it == values_.end()) {
        return {};
    }
    const auto* d = std::get_if<Data>(&it->second);
    return d ? *d : Data{};
}

// The common path of all setters. It replaces the old value together with its type, and only in
// memory: without a later flush() the change is lost when the process ends.
void SettingsStore::put(const std::string& key, Value value) {
    std::lock_guard lock(mutex_);
    values_.insert_or_assign(key, std::move(value));
    dirty_ = true;
}

void SettingsStore::setBool(const std::string& key, bool value) {
    put(key, value);
}

void SettingsStore::setInt(const std::string& key, int value) {
    put(key, value);
}

void SettingsStore::setFloat(const std::string& key, float value) {
    put(key, value);
}

void SettingsStore::setDouble(const std::string& key, double value) {
    put(key, value);
}

void SettingsStore::setString(const std::string& key, const std::string& value) {
    put(key, value);
}

void SettingsStore::setData(const std::string& key, const void* bytes, size_t length) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    // A null pointer stores empty data, whatever the length says.
    put(key, p ? Data(p, p + length) : Data{});
}

bool SettingsStore::contains(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return values_.count(key) != 0;
}

void SettingsStore::remove(const std::string& key) {
    std::lock_guard lock(mutex_);
    // Removing an absent key leaves the store clean, so the next flush is spared a needless write.
    if (values_.erase(key) != 0) {
        dirty_ = true;
    }
}

void SettingsStore::setBeforeRenameHook(BeforeRenameHook hook) {
    std::lock_guard flushLock(flushMutex_);
    beforeRename_ = std::move(hook);
}

// Writes a complete temporary file, syncs it and renames it over the old one, so a crash leaves
// either the old settings or the new. Returns true when nothing needed saving. On each failure
// dirty_ is set again, so a later flush retries.
bool SettingsStore::flush() {
    std::lock_guard flushLock(flushMutex_);
    std::string dir;
    std::string text;
    {
        std::lock_guard lock(mutex_);
        if (!dirty_) {
            return true;
        }
        dir = directory_;
        text = encodeFile(values_);
        // Cleared together with the snapshot, not after the write: a value put while the file is
        // being written marks the store dirty again and goes out with the next flush.
        dirty_ = false;
    }
    const std::string path = dir + "/" + kFileName;
    // The file may have become movable since the load, so moving it is tried again. ENOENT means
    // it is gone, and then nothing is left to protect.
    if (damagedInPlace_) {
        // Never write over a damaged file that could not be set aside at load.
        if (setAside(path).empty() && errno != ENOENT) {
            std::lock_guard lock(mutex_);
            dirty_ = true;
            logPrint(LogLevel::Error, kTag, "not writing %s: the damaged file is still there",
                     path.c_str());
            return false;
        }
        damagedInPlace_ = false;
    }
    // Logs before anything else, because unlink() could overwrite the errno that the message
    // reports. Callers must therefore come here straight after the failed step.
    auto fail = [&](const char* step, const std::string& temp) {
        logPrint(LogLevel::Error, kTag, "cannot write %s (%s): %s", path.c_str(), step,
                 errnoText().c_str());
        if (!temp.empty()) {
            ::unlink(temp.c_str());
        }
        std::lock_guard lock(mutex_);
        dirty_ = true;
        return false;
    };
    if (!makeFolder(dir)) {
        return fail("folder", {});
    }
    // Made in the settings folder itself, since rename() cannot move a file across file systems.
    std::string temp = dir + "/." + kFileName + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        return fail("temporary file", {});
    }
    // mkostemp already gives 0600; say it anyway, whatever the umask.
    const bool written = ::fchmod(fd, 0600) == 0 && writeAll(fd, text) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written) {
        return fail("write", temp);
    }
    if (beforeRename_ && !beforeRename_(temp)) {
        std::lock_guard lock(mutex_);
        dirty_ = true;
        return false;  // the test's crash: the temporary file stays behind
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        return fail("rename", temp);
    }
    // Failing to open the folder does not fail the flush, since the new file is already in place
    // under its final name.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        // The rename only lasts through a power cut once the folder is on disk.
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

}  // namespace eng

#pragma once
// The client's key-value settings: typed values by key, a default when a key
// is absent, kept in memory and written to one JSON file by `flush`. The file
// holds password digests, so it is owner-only and replaced atomically; a file
// that cannot be read back is set aside (never overwritten) and the store
// starts empty; a file whose only fault is a value that does not read as its
// type keeps every other value, and a copy of it is set aside. Thread-safe:
// the network thread saves trumpet messages here.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

namespace eng {

class SettingsStore {
public:
    using Data = std::vector<uint8_t>;

    // The process-wide store, loaded from defaultDirectory() on first use.
    static SettingsStore& instance();

    // A store of its own, loaded from `directory` (tests).
    explicit SettingsStore(std::string directory);
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // $XDG_CONFIG_HOME/kovi, else ~/.config/kovi.
    static std::string defaultDirectory();
    static constexpr const char* kFileName = "settings.json";

    // Points the store at another folder and loads its file; values not yet
    // flushed are dropped. The client's --settings-dir option calls it.
    void setDirectory(std::string directory);
    std::string directory() const;
    std::string filePath() const;
    // Drops the values in memory and loads the file again.
    void reload();

    // Numbers and booleans convert into each other on reading; a string or
    // data value read as another kind gives the default.
    bool getBool(const std::string& key, bool defaultValue = false) const;
    int getInt(const std::string& key, int defaultValue = 0) const;
    float getFloat(const std::string& key, float defaultValue = 0) const;
    double getDouble(const std::string& key, double defaultValue = 0) const;
    std::string getString(const std::string& key, const std::string& defaultValue = {}) const;
    // The stored bytes; empty when absent.
    Data getData(const std::string& key) const;

    void setBool(const std::string& key, bool value);
    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    void setDouble(const std::string& key, double value);
    void setString(const std::string& key, const std::string& value);
    void setData(const std::string& key, const void* bytes, size_t length);

    bool contains(const std::string& key) const;
    void remove(const std::string& key);

    // Writes the values to the file if anything changed since the last flush:
    // a temporary file in the same folder, fsync, rename over the old file,
    // fsync of the folder. False (and one log line) when the file could not be
    // written; the previous file is then left as it was.
    bool flush();

    // Tests: runs between writing the temporary file and renaming it; when it
    // returns false the flush stops there, as if the process had died.
    using BeforeRenameHook = std::function<bool(const std::string& tempPath)>;
    void setBeforeRenameHook(BeforeRenameHook hook);

private:
    using Value = std::variant<bool, int, float, double, std::string, Data>;

    void loadLocked();
    void keepGoodValuesOf(const std::string& path, const std::string& text,
                          const std::vector<std::string>& badKeys);
    template <typename T>
    T getNumber(const std::string& key, T defaultValue) const;
    void put(const std::string& key, Value value);

    // Lock order: flushMutex_ before mutex_. flushMutex_ keeps two flushes
    // from renaming their files out of order.
    mutable std::mutex flushMutex_;
    mutable std::mutex mutex_;
    std::string directory_;
    std::map<std::string, Value> values_;
    bool dirty_ = false;
    bool damagedInPlace_ = false;  // guarded by flushMutex_ after load
    BeforeRenameHook beforeRename_;
};

}  // namespace eng

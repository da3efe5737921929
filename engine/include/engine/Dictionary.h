#pragma once
// Values of property-list XML files (the string files and frame lists) and a
// dictionary to look them up by key. A missing file or key gives an empty
// value and one log line: a screen with a missing text shows nothing instead
// of stopping.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace eng {

class PlistValue;
using PlistArray = std::vector<PlistValue>;
using PlistDict = std::map<std::string, PlistValue>;

class PlistValue {
public:
    enum class Type { None, String, Integer, Real, Boolean, Array, Dictionary };

    PlistValue() = default;
    PlistValue(std::string s) : v_(std::move(s)) {}
    PlistValue(const char* s) : v_(std::string(s)) {}
    PlistValue(int64_t i) : v_(i) {}
    PlistValue(int i) : v_(int64_t{i}) {}
    PlistValue(double d) : v_(d) {}
    PlistValue(bool b) : v_(b) {}
    PlistValue(PlistArray a) : v_(std::move(a)) {}
    PlistValue(PlistDict d) : v_(std::move(d)) {}

    Type type() const { return static_cast<Type>(v_.index()); }
    bool isNone() const { return type() == Type::None; }

    // Conversions never fail: strings and numbers convert into each other
    // where the text is a number, anything else gives the empty value.
    std::string asString() const;
    int64_t asInt() const;
    double asDouble() const;
    bool asBool() const;
    // Empty for values of another type.
    const PlistArray& asArray() const;
    const PlistDict& asDict() const;

    // Member of a dictionary value, or the none value (no log line).
    const PlistValue& operator[](const std::string& key) const;
    // Element of an array value, or the none value.
    const PlistValue& operator[](size_t index) const;

    bool operator==(const PlistValue&) const = default;

    static const PlistValue& none();

private:
    std::variant<std::monostate, std::string, int64_t, double, bool, PlistArray, PlistDict> v_;
};

// Parses a property list. nullopt, with the reason in `error`, when the text
// is not well-formed XML or holds an element that a property list cannot.
std::optional<PlistValue> parsePlist(const std::string& xml, std::string* error = nullptr);
// The XML text of a property list with `root` as its top value.
std::string plistToXml(const PlistValue& root);
// Writes `root` to `path` (a full path). False, with one log line, on failure.
bool writePlistFile(const PlistValue& root, const std::string& path);

class Dictionary {
public:
    Dictionary() = default;
    explicit Dictionary(PlistDict entries, std::string source = {})
        : entries_(std::move(entries)), source_(std::move(source)) {}

    // The top dictionary of a property-list file, found through the asset
    // search paths. Empty, with one log line, when the file is missing, is no
    // property list or its top value is no dictionary.
    static Dictionary createWithContentsOfFile(const std::string& path);

    // The text under `key` (numbers and booleans as their text). Empty, with
    // one log line, when the key is absent or holds an array or dictionary.
    std::string valueForKey(const std::string& key) const;
    // The value under `key`; the none value, with one log line, when absent.
    const PlistValue& objectForKey(const std::string& key) const;
    // No log line: for optional keys.
    bool containsKey(const std::string& key) const { return entries_.count(key) != 0; }

    void setObject(PlistValue value, const std::string& key) {
        entries_.insert_or_assign(key, std::move(value));
    }
    void removeObjectForKey(const std::string& key) { entries_.erase(key); }

    size_t count() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const PlistDict& entries() const { return entries_; }
    // Where it was read from, for log lines; empty when built in code.
    const std::string& source() const { return source_; }

    bool writeToFile(const std::string& path) const { return writePlistFile(entries_, path); }

private:
    PlistDict entries_;
    std::string source_;
};

}  // namespace eng

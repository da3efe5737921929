/*
 * Reads XML property lists into a tree of PlistValue and writes such trees back as XML. pugixml
 * parses the text first; parseNode then turns elements into values recursively, and the first
 * failure abandons the whole tree with one message, which parsePlist hands to its caller. The
 * typed accessors convert where they can and otherwise return empty or zero results, so lookups
 * can be chained without checks. Dictionary holds the top level of a loaded file, keeps the path
 * for log messages and turns a failed load into an empty dictionary.
 */
#include "engine/Dictionary.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <pugixml.hpp>
#include <sstream>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace eng {

namespace {

constexpr const char* kTag = "plist";
// Deeper nesting than any frame list needs; keeps a hostile file from
// exhausting the stack.
constexpr int kMaxDepth = 128;

// asArray and asDict return references, so for a value of another type they need an empty object
// that outlives the call.
const PlistArray kEmptyArray;
const PlistDict kEmptyDict;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string trimmed(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && isSpace(s[b])) {
        ++b;
    }
    while (e > b && isSpace(s[e - 1])) {
        --e;
    }
    return s.substr(b, e - b);
}

// The number must fill the trimmed text: " 42 " gives 42, while "42px", "4.5" and numbers beyond
// 64 bits give nullopt.
std::optional<int64_t> parseInteger(const std::string& text) {
    const std::string t = trimmed(text);
    if (t.empty()) {
        return std::nullopt;
    }
    int64_t v = 0;
    const char* begin = t.data();
    // from_chars takes a minus sign but no plus sign, so a leading plus is stepped over first.
    if (*begin == '+') {
        ++begin;
    }
    const auto [end, ec] = std::from_chars(begin, t.data() + t.size(), v);
    // from_chars reports success even when it stops early, as at the p of "42px", so the end
    // pointer has to be checked as well.
    if (ec != std::errc() || end != t.data() + t.size()) {
        return std::nullopt;
    }
    return v;
}

std::optional<double> parseReal(const std::string& text) {
    const std::string t = trimmed(text);
    if (t.empty()) {
        return std::nullopt;
    }
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old ERANGE could
    // otherwise be taken for this call's.
    errno = 0;
    const double v = std::strtod(t.c_str(), &end);
    // Only overflow is refused. "1e999" gives infinity with ERANGE and fails, while "1e-999" ends
    // at or near zero and is kept.
    if (end != t.c_str() + t.size() || (errno == ERANGE && std::isinf(v))) {
        return std::nullopt;
    }
    return v;
}

std::string realText(double d) {
    char buf[32];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // at most 24 characters. It adds no terminating zero, hence the string built from the pointer
    // range.
    const auto r = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
}

// All text and CDATA children, so "a<![CDATA[b]]>c" reads as "abc".
std::string textOf(const pugi::xml_node& node) {
    std::string out;
    for (const auto& child : node.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            out += child.value();
        }
    }
    return out;
}

// Converts one element and everything inside it. A failure fills error and returns nullopt, which
// each level passes up at once, so the message describes the innermost problem. The top value has
// depth 0.
std::optional<PlistValue> parseNode(const pugi::xml_node& node, int depth, std::string& error) {
    if (depth > kMaxDepth) {
        error = "nested deeper than " + std::to_string(kMaxDepth);
        return std::nullopt;
    }
    const std::string name = node.name();
    const auto where = [&node] { return " at byte " + std::to_string(node.offset_debug()); };
    if (name == "string" || name == "date") {
        // Text is kept untrimmed here, unlike in the numeric elements, and a date stays plain
        // text.
        return PlistValue(textOf(node));
    }
    if (name == "integer") {
        if (auto v = parseInteger(textOf(node))) {
            return PlistValue(*v);
        }
        error = "bad integer \"" + textOf(node) + "\"" + where();
        return std::nullopt;
    }
    if (name == "real") {
        if (auto v = parseReal(textOf(node))) {
            return PlistValue(*v);
        }
        error = "bad real \"" + textOf(node) + "\"" + where();
        return std::nullopt;
    }
    if (name == "true" || name == "false") {
        return PlistValue(name == "true");
    }
    if (name == "array") {
        PlistArray items;
        for (const auto& child : node.children()) {
            // Stray text between the items is skipped, not reported.
            if (child.type() != pugi::node_element) {
                continue;
            }
            auto item = parseNode(child, depth + 1, error);
            if (!item) {
                return std::nullopt;
            }
            items.push_back(std::move(*item));
        }
        return PlistValue(std::move(items));
    }
    if (name == "dict") {
        PlistDict entries;
        // Remembers the pending key from one pass to the next: empty means a key must follow, set
        // means a value must. For key "a" and then integer 1, the first pass stores "a", the
        // second files 1 under it and empties this again.
        std::optional<std::string> key;
        for (const auto& child : node.children()) {
            if (child.type() != pugi::node_element) {
                continue;
            }
            if (!key) {
                if (std::strcmp(child.name(), "key") != 0) {
                    error = std::string("<") + child.name() + "> where a <key> belongs" +
                            " at byte " + std::to_string(child.offset_debug());
                    return std::nullopt;
                }
                key = textOf(child);
                continue;
            }
            auto value = parseNode(child, depth + 1, error);
            if (!value) {
                return std::nullopt;
            }
            // A repeated key replaces the earlier value, so the last one wins. Moving the string
            // out leaves the optional set, so only the reset below makes the loop expect a key
            // again.
            entries.insert_or_assign(std::move(*key), std::move(*value));
            key.reset();
        }
        // The loop ended between a key and its value.
        if (key) {
            error = "key \"" + *key + "\" has no value" + where();
            return std::nullopt;
        }
        return PlistValue(std::move(entries));
    }
    error = "unsupported element <" + name + ">" + where();
    return std::nullopt;
}

// A pugixml node is a light handle into its document, so passing parent by value still adds to the
// same tree.
void writeNode(pugi::xml_node parent, const PlistValue& value) {
    switch (value.type()) {
        case PlistValue::Type::None:
            return;
        case PlistValue::Type::String:
            parent.append_child("string").text().set(value.asString().c_str());
            return;
        case PlistValue::Type::Integer:
            parent.append_child("integer").text().set(value.asString().c_str());
            return;
        case PlistValue::Type::Real:
            parent.append_child("real").text().set(value.asString().c_str());
            return;
        case PlistValue::Type::Boolean:
            // The element's name carries the value; it has no text.
            parent.append_child(value.asBool() ? "true" : "false");
            return;
        case PlistValue::Type::Array: {
            auto array = parent.append_child("array");
            for (const auto& item : value.asArray()) {
                writeNode(array, item);
            }
            return;
        }
        case PlistValue::Type::Dictionary: {
            auto dict = parent.append_child("dict");
            for (const auto& [key, item] : value.asDict()) {
                if (item.isNone()) {
                    continue;  // a key without a value would not read back
                }
                dict.append_child("key").text().set(key.c_str());
                writeNode(dict, item);
            }
            return;
        }
    }
}

pugi::xml_document plistDocument(const PlistValue& root) {
    pugi::xml_document doc;
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    auto plist = doc.append_child("plist");
    plist.append_attribute("version") = "1.0";
    writeNode(plist, root);
    return doc;
}

}  // namespace

// One shared empty value stands for every failed lookup, so operator[] and objectForKey can return
// a reference in that case too.
const PlistValue& PlistValue::none() {
    static const PlistValue kNone;
    return kNone;
}

std::string PlistValue::asString() const {
    switch (type()) {
        case Type::String:
            return std::get<std::string>(v_);
        case Type::Integer:
            return std::to_string(std::get<int64_t>(v_));
        case Type::Real:
            return realText(std::get<double>(v_));
        case Type::Boolean:
            return std::get<bool>(v_) ? "true" : "false";
        default:
            return {};
    }
}

int64_t PlistValue::asInt() const {
    switch (type()) {
        case Type::String: {
            const auto& s = std::get<std::string>(v_);
            // The integer reading comes first because a double holds whole numbers exactly only up
            // to 2^53. "3.7" fails it, is read as a real and gives 3.
            if (auto i = parseInteger(s)) {
                return *i;
            }
            if (auto d = parseReal(s)) {
                return PlistValue(*d).asInt();
            }
            return 0;
        }
        case Type::Integer:
            return std::get<int64_t>(v_);
        case Type::Real: {
            const double d = std::get<double>(v_);
            // 2^63 as a double; casting what lies outside is undefined.
            constexpr double kLimit = 9223372036854775808.0;
            // NaN fails both comparisons and so gives 0, as values out of range do. The cast cuts
            // toward zero: -2.9 becomes -2.
            return (d > -kLimit && d < kLimit) ? static_cast<int64_t>(d) : 0;
        }
        case Type::Boolean:
            return std::get<bool>(v_) ? 1 : 0;
        default:
            return 0;
    }
}

double PlistValue::asDouble() const {
    switch (type()) {
        case Type::String:
            return parseReal(std::get<std::string>(v_)).value_or(0.0);
        case Type::Integer:
            return static_cast<double>(std::get<int64_t>(v_));
        case Type::Real:
            return std::get<double>(v_);
        case Type::Boolean:
            return std::get<bool>(v_) ? 1.0 : 0.0;
        default:
            return 0.0;
    }
}

bool PlistValue::asBool() const {
    switch (type()) {
        case Type::String: {
            const std::string s = trimmed(std::get<std::string>(v_));
            // Besides the three words, text that reads as a non-zero number is true: "1" and "0.5"
            // are, while "0", "no" and empty text are not.
            return s == "true" || s == "YES" || s == "yes" || parseReal(s).value_or(0.0) != 0.0;
        }
        case Type::Integer:
            return std::get<int64_t>(v_) != 0;
        case Type::Real:
            return std::get<double>(v_) != 0.0;
        case Type::Boolean:
            return std::get<bool>(v_);
        default:
            return false;
    }
}

const PlistArray& PlistValue::asArray() const {
    const auto* a = std::get_if<PlistArray>(&v_);
    return a ? *a : kEmptyArray;
}

const PlistDict& PlistValue::asDict() const {
    const auto* d = std::get_if<PlistDict>(&v_);
    return d ? *d : kEmptyDict;
}

// A missing key and a value that is no dictionary look the same: both give none(), which can be
// indexed again, so root["a"]["b"] works even when "a" is absent. The reference points into this
// value and must not outlive the entry.
const PlistValue& PlistValue::operator[](const std::string& key) const {
    const auto& dict = asDict();
    const auto it = dict.find(key);
    return it == dict.end() ? none() : it->second;
}

const PlistValue& PlistValue::operator[](size_t index) const {
    const auto& array = asArray();
    return index < array.size() ? array[index] : none();
}

// error may be null, and it is written only on failure.
std::optional<PlistValue> parsePlist(const std::string& xml, std::string* error) {
    std::string problem;
    pugi::xml_document doc;
    // The extra flag keeps whitespace that is an element's only content, so a string of one space
    // survives. Default parsing would drop it.
    const auto result =
        doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
    std::optional<PlistValue> value;
    if (!result) {
        problem = std::string("not well-formed XML: ") + result.description() + " at byte " +
                  std::to_string(result.offset);
    } else {
        pugi::xml_node top = doc.document_element();
        // The plist wrapper is optional: a document whose root is itself a value, such as a dict,
        // is read as it stands. Inside a wrapper only the first child element counts.
        if (std::strcmp(top.name(), "plist") == 0) {
            top = top.find_child(
                [](const pugi::xml_node& n) { return n.type() == pugi::node_element; });
        }
        if (!top) {
            problem = "no value in the property list";
        } else {
            value = parseNode(top, 0, problem);
        }
    }
    if (!value && error) {
        *error = problem;
    }
    return value;
}

std::string plistToXml(const PlistValue& root) {
    std::ostringstream out;
    plistDocument(root).save(out, "\t", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

bool writePlistFile(const PlistValue& root, const std::string& path) {
    if (!plistDocument(root).save_file(path.c_str(), "\t", pugi::format_default,
                                       pugi::encoding_utf8)) {
        logPrint(LogLevel::Error, kTag, "cannot write %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

// Does not report failure through its result: the caller gets an empty dictionary that still
// carries the path, and the reason is in the log.
Dictionary Dictionary::createWithContentsOfFile(const std::string& path) {
    const auto text = FileUtils::instance().readFile(path);
    if (!text) {
        logPrint(LogLevel::Error, kTag, "cannot read %s", path.c_str());
        return Dictionary({}, path);
    }
    std::string error;
    const auto value = parsePlist(*text, &error);
    if (!value) {
        logPrint(LogLevel::Error, kTag, "%s is no property list: %s", path.c_str(), error.c_str());
        return Dictionary({}, path);
    }
    // asDict would quietly return an empty dictionary for another type, so the type is tested here
    // to get the problem logged.
    if (value->type() != PlistValue::Type::Dictionary) {
        logPrint(LogLevel::Error, kTag, "%s does not hold a dictionary", path.c_str());
        return Dictionary({}, path);
    }
    return Dictionary(value->asDict(), path);
}

// The result refers into entries_ on a hit and to the shared none() on a miss, which is also
// logged.
const PlistValue& Dictionary::objectForKey(const std::string& key) const {
    const auto it = entries_.find(key);
    if (it == entries_.end()) {
        logPrint(LogLevel::Warn, kTag, "no key \"%s\" in %s", key.c_str(),
                 source_.empty() ? "the dictionary" : source_.c_str());
        return PlistValue::none();
    }
    return it->second;
}

std::string Dictionary::valueForKey(const std::string& key) const {
    const PlistValue& value = objectForKey(key);
    const auto type = value.type();
    // A missing key passes this test, since its type is None; it ends as empty text with just the
    // warning from objectForKey.
    if (type == PlistValue::Type::Array || type == PlistValue::Type::Dictionary) {
        logPrint(LogLevel::Warn, kTag, "key \"%s\" in %s holds no text", key.c_str(),
                 source_.empty() ? "the dictionary" : source_.c_str());
        return {};
    }
    return value.asString();
}

}  // namespace eng

#pragma once
// JSON that comes from outside (web answers, the settings file, an imported
// accounts file), read without recursion and to a bounded depth. RapidJSON's
// ordinary parse recurses once per level: a text of 100,000 '[' overflows the
// stack. Callers walk the result only a few levels down.
#include <cstddef>
#include <string>

#include <rapidjson/document.h>
#include <rapidjson/encodedstream.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

namespace eng {

// Far deeper than any of our formats (three or four levels).
inline constexpr unsigned kMaxJsonDepth = 64;

namespace json_detail {

// Passes SAX events on to the document and stops at an array or object
// opened deeper than the bound.
class DepthBound {
public:
    DepthBound(rapidjson::Document& doc, unsigned maxDepth) : doc_(doc), max_(maxDepth) {}
    bool tooDeep() const { return tooDeep_; }

    bool Null() { return doc_.Null(); }
    bool Bool(bool b) { return doc_.Bool(b); }
    bool Int(int i) { return doc_.Int(i); }
    bool Uint(unsigned u) { return doc_.Uint(u); }
    bool Int64(int64_t i) { return doc_.Int64(i); }
    bool Uint64(uint64_t u) { return doc_.Uint64(u); }
    bool Double(double d) { return doc_.Double(d); }
    bool RawNumber(const char* s, rapidjson::SizeType n, bool copy) {
        return doc_.RawNumber(s, n, copy);
    }
    bool String(const char* s, rapidjson::SizeType n, bool copy) { return doc_.String(s, n, copy); }
    bool Key(const char* s, rapidjson::SizeType n, bool copy) { return doc_.Key(s, n, copy); }
    bool StartObject() { return enter() && doc_.StartObject(); }
    bool EndObject(rapidjson::SizeType n) { return leave() && doc_.EndObject(n); }
    bool StartArray() { return enter() && doc_.StartArray(); }
    bool EndArray(rapidjson::SizeType n) { return leave() && doc_.EndArray(n); }

private:
    bool enter() {
        tooDeep_ = ++depth_ > max_;
        return !tooDeep_;
    }
    bool leave() {
        --depth_;
        return true;
    }

    rapidjson::Document& doc_;
    unsigned max_;
    unsigned depth_ = 0;
    bool tooDeep_ = false;
};

}  // namespace json_detail

// Parses `size` bytes of `text` into `doc`. False when they are not one JSON
// value or nest arrays and objects deeper than `maxDepth`; `why` (when given)
// then says which, with the byte where reading stopped.
template <unsigned Flags = rapidjson::kParseDefaultFlags>
bool parseJson(rapidjson::Document& doc, const char* text, size_t size, std::string* why = nullptr,
               unsigned maxDepth = kMaxJsonDepth) {
    rapidjson::MemoryStream bytes(text, size);
    rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> in(bytes);
    rapidjson::Reader reader;
    json_detail::DepthBound bound(doc, maxDepth);
    bool parsed = false;
    auto generate = [&](rapidjson::Document&) {
        parsed = !reader.Parse<Flags | rapidjson::kParseIterativeFlag>(in, bound).IsError();
        return parsed;
    };
    doc.Populate(generate);
    if (!parsed && why != nullptr) {
        *why = bound.tooDeep() ? "nested deeper than " + std::to_string(maxDepth) + " levels"
                               : std::string("not JSON: ") +
                                     rapidjson::GetParseError_En(reader.GetParseErrorCode());
        *why += " at byte " + std::to_string(reader.GetErrorOffset());
    }
    return parsed;
}

inline bool parseJson(rapidjson::Document& doc, const std::string& text,
                      std::string* why = nullptr) {
    return parseJson(doc, text.data(), text.size(), why);
}

}  // namespace eng

/*
 * Turns the text of an asset list into a flat vector of records, and reads "key = text" files with
 * the same line reader. A list line is cut at " | " into a head of four fields and a tail of
 * options; the kind decides how the size is read and which options must be present. Only then does
 * an ids range multiply the line into one record per number. A malformed line throws and ends the
 * parse, so a caller gets the whole list or nothing.
 */
#include "AssetList.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace assets {
namespace {

// Carriage returns count as blanks, so lists with CRLF line ends parse the same although the files
// are read in binary.
std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) {
        return "";
    }
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

[[noreturn]] void fail(int line, const std::string& what) {
    throw std::runtime_error("assets line " + std::to_string(line) + ": " + what);
}

// "AxB" with positive numbers.
bool parsePair(const std::string& s, char sep, int& a, int& b) {
    // Splits at the first separator. The sign is not checked here: "-4x5" parses, and the size and
    // grid callers refuse values below 1. With '-' as separator a leading minus leaves an empty
    // first part, which stoi rejects. On false, a and b may already be changed.
    const auto at = s.find(sep);
    if (at == std::string::npos) {
        return false;
    }
    try {
        size_t used = 0;
        a = std::stoi(s.substr(0, at), &used);
        // stoi stops quietly at the first non-digit, so the count of used characters must match:
        // in "12px34" the first part is "12p", of which only 2 of 3 characters are used.
        if (used != at) {
            return false;
        }
        const std::string rest = s.substr(at + 1);
        b = std::stoi(rest, &used);
        return used == rest.size();
    } catch (const std::exception&) {
        return false;
    }
}

// stod reads the number and leaves the unit: "1.5s" gives 1.5 and "s", so 1500 ms. Fractions of a
// millisecond are cut off.
int parseDuration(const std::string& s, int line) {
    try {
        size_t used = 0;
        const double v = std::stod(s, &used);
        const std::string unit = s.substr(used);
        if (unit == "ms") {
            return static_cast<int>(v);
        }
        if (unit == "s") {
            return static_cast<int>(v * 1000);
        }
    } catch (const std::exception&) {
    }
    // Both an unknown unit and text that is no number end up here.
    fail(line, "bad duration '" + s + "'");
}

Kind parseKind(const std::string& s, int line) {
    if (s == "picture") {
        return Kind::Picture;
    }
    if (s == "frames") {
        return Kind::Frames;
    }
    if (s == "sound") {
        return Kind::Sound;
    }
    if (s == "strings") {
        return Kind::Strings;
    }
    if (s == "file") {
        return Kind::File;
    }
    fail(line, "unknown kind '" + s + "'");
}

// The search resumes behind the inserted text, so a replacement that contains the pattern is not
// replaced again. The pattern must not be empty.
std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    for (auto at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) {
        s.replace(at, from.size(), to);
    }
    return s;
}

// Needs kind and line set beforehand. Strings and files ignore whatever stands in the size column.
void parseSize(Asset& a, const std::string& size) {
    switch (a.kind) {
        case Kind::Picture:
        case Kind::Frames:
            if (!parsePair(size, 'x', a.width, a.height) || a.width <= 0 || a.height <= 0) {
                fail(a.line, "bad size '" + size + "'");
            }
            break;
        case Kind::Sound:
            a.durationMs = parseDuration(size, a.line);
            break;
        case Kind::Strings:
        case Kind::File:
            break;
    }
}

// Needs the options filled in. A missing grid reads as an empty string, which has no 'x' and so
// fails like a malformed one.
void checkOptions(Asset& a) {
    if (a.kind == Kind::Frames) {
        if (!parsePair(a.option("grid"), 'x', a.cols, a.rows) || a.cols <= 0 || a.rows <= 0) {
            fail(a.line, "frames need grid=CxR");
        }
    }
    if ((a.kind == Kind::Strings || a.kind == Kind::File) && a.option("from").empty()) {
        fail(a.line, "strings and files need from=FILE");
    }
}

// Calls `take(line, number)` for every line that is neither blank nor a '#' comment.
template <typename Take>
void forEachLine(const std::string& text, Take take) {
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        // Skipped lines are counted too, so the numbers in messages match the file.
        ++lineNo;
        const std::string line = trim(raw);
        if (!line.empty() && line[0] != '#') {
            take(line, lineNo);
        }
    }
}

}  // namespace

// A key given with an empty value returns that empty value, not the fallback.
std::string Asset::option(const std::string& key, const std::string& fallback) const {
    const auto it = options.find(key);
    return it == options.end() ? fallback : it->second;
}

// "ui/a.b.png" gives "a.b". Without a slash npos + 1 wraps to 0, and without a dot the whole name
// is kept. An empty label= stays empty.
std::string Asset::label() const {
    if (const auto it = options.find("label"); it != options.end()) {
        return it->second;
    }
    std::string name = path.substr(path.find_last_of('/') + 1);
    return trim(name.substr(0, name.find_last_of('.')));
}

std::vector<Asset> parseList(const std::string& text) {
    std::vector<Asset> out;
    forEachLine(text, [&out](const std::string& line, int lineNo) {
        const auto bar = line.find(" | ");
        std::istringstream head(line.substr(0, bar));
        std::string kind, size, group;
        head >> kind >> size >> group;
        std::string path;
        // The rest of the head is the path, so it may hold blanks. A line with too few fields
        // leaves it empty, which makes the one check below enough.
        std::getline(head, path);
        path = trim(path);
        if (path.empty()) {
            fail(lineNo, "expected: kind size group path");
        }
        Asset a;
        a.line = lineNo;
        a.kind = parseKind(kind, lineNo);
        a.group = group;
        parseSize(a, size);
        if (bar != std::string::npos) {
            std::string opts = line.substr(bar + 3);
            // label= may hold blanks, so it comes last and runs to the end of the line.
            if (const auto at = opts.find("label="); at != std::string::npos) {
                a.options["label"] = trim(opts.substr(at + 6));
                // The label is cut off before the split at blanks, which would otherwise take its
                // words for options.
                opts.erase(at);
            }
            std::istringstream words(opts);
            std::string opt;
            while (words >> opt) {
                const auto eq = opt.find('=');
                if (eq == std::string::npos) {
                    fail(lineNo, "option without '=': " + opt);
                }
                // Only the first '=' splits, so a value may contain more of them. A repeated key
                // keeps its last value.
                a.options[opt.substr(0, eq)] = opt.substr(eq + 1);
            }
        }
        // Checked before the ids are filled in, so a grid must be plain numbers, without %d.
        checkOptions(a);

        const std::string ids = a.option("ids");
        if (ids.empty()) {
            a.path = path;
            out.push_back(a);
            return;
        }
        int first = 0, last = 0;
        if (!parsePair(ids, '-', first, last) || first > last) {
            fail(lineNo, "bad ids '" + ids + "'");
        }
        if (path.find("%d") == std::string::npos) {
            fail(lineNo, "ids without %d in the path");
        }
        // Both ends are included: ids=3-5 with "n%d.png" gives n3.png, n4.png and n5.png. The
        // label is an option as well, so its %d is replaced too.
        for (int id = first; id <= last; ++id) {
            Asset one = a;
            one.path = replaceAll(path, "%d", std::to_string(id));
            for (auto& [key, value] : one.options) {
                value = replaceAll(value, "%d", std::to_string(id));
            }
            out.push_back(one);
        }
    });
    return out;
}

// An empty file gives an empty string and no error.
std::string readFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + file);
    }
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<Asset> loadList(const std::string& file) {
    return parseList(readFile(file));
}

std::vector<Entry> loadStrings(const std::string& file) {
    std::vector<Entry> out;
    forEachLine(readFile(file), [&](const std::string& line, int lineNo) {
        const auto eq = line.find(" =");
        if (eq == std::string::npos || eq == 0) {
            throw std::runtime_error(file + " line " + std::to_string(lineNo) +
                                     ": expected 'key = text'");
        }
        // Line breaks are put in after trimming, so a "\n" at either end of the text survives. A
        // line ending in " =" gives an empty text.
        out.push_back(
            {trim(line.substr(0, eq)), replaceAll(trim(line.substr(eq + 2)), "\\n", "\n")});
    });
    return out;
}

}  // namespace assets

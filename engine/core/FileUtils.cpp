/*
 * Finds files through an ordered list of search folders and reads them whole. readFile() resolves
 * its path with fullPathFor(), so both see the same file.
 */
#include "engine/FileUtils.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

namespace eng {

namespace fs = std::filesystem;

FileUtils& FileUtils::instance() {
    static FileUtils utils;
    return utils;
}

void FileUtils::setSearchPaths(std::vector<std::string> paths) {
    searchPaths_ = std::move(paths);
}

// The first folder holding a regular file wins, and absolute paths bypass the list. The error_code
// overload makes an unreadable folder count as a miss instead of throwing.
std::string FileUtils::fullPathFor(const std::string& path) const {
    if (path.empty()) {
        return {};
    }
    std::error_code ec;
    if (fs::path(path).is_absolute()) {
        return fs::is_regular_file(path, ec) ? path : std::string{};
    }
    for (const auto& dir : searchPaths_) {
        fs::path candidate = fs::path(dir) / path;
        if (fs::is_regular_file(candidate, ec)) {
            return candidate.string();
        }
    }
    return {};
}

std::optional<std::string> FileUtils::readFile(const std::string& path) const {
    const std::string full = fullPathFor(path);
    if (full.empty()) {
        return std::nullopt;
    }
    std::ifstream in(full, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream out;
    // An empty file still yields an empty string, not nullopt.
    out << in.rdbuf();
    return std::move(out).str();
}

}  // namespace eng

#pragma once
// Finds assets by relative path (case-sensitive) under a list of search
// folders, and reads whole files.
#include <optional>
#include <string>
#include <vector>

namespace eng {

class FileUtils {
public:
    static FileUtils& instance();

    // Folders tried in order for a relative path. Defaults to the build's
    // Resources folder. Main thread.
    void setSearchPaths(std::vector<std::string> paths);
    const std::vector<std::string>& searchPaths() const { return searchPaths_; }

    // The full path of an existing file, or empty. An absolute path is
    // returned as it is when the file exists.
    std::string fullPathFor(const std::string& path) const;
    bool exists(const std::string& path) const { return !fullPathFor(path).empty(); }

    // Whole file contents by relative or absolute path; nullopt when it cannot be read.
    std::optional<std::string> readFile(const std::string& path) const;

private:
    std::vector<std::string> searchPaths_;
};

}  // namespace eng

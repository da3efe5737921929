/*
 * Writes trace lines to a file that init() opens and destroyInstance() closes. The public methods
 * take mutex_ themselves, while closeFile() expects it to be held already.
 */
#include "NetLog.h"

#include <cstdarg>
#include <filesystem>
#include <system_error>

#include "LocalTime.h"

NetLog* NetLog::getInstance() {
    // Never freed, so a late line from a connection thread finds a live object.
    static NetLog* const instance = new NetLog();
    return instance;
}

void NetLog::destroyInstance() {
    NetLog* log = getInstance();
    std::lock_guard lock(log->mutex_);
    log->closeFile();
}

void NetLog::closeFile() {
    if (file_ == nullptr) {
        return;
    }
    std::fflush(file_);
    std::fclose(file_);
    file_ = nullptr;
    eng::logPrint(eng::LogLevel::Error, "Kovi.C", "Close log file:%s", path_.c_str());
}

void NetLog::setLogFolder(const std::string& folder) {
    std::lock_guard lock(mutex_);
    folder_ = folder;
}

bool NetLog::isOpen() {
    std::lock_guard lock(mutex_);
    return file_ != nullptr;
}

bool NetLog::init(const char* name) {
    std::lock_guard lock(mutex_);
    // The default is looked up once and stays in folder_ for later calls.
    if (folder_.empty()) {
        std::error_code ec;
        folder_ = std::filesystem::temp_directory_path(ec).string();
    }
    std::string folder = folder_;
    if (!folder.empty() && folder.back() != '/') {
        folder += '/';
    }
    // Has to come before path_ changes, since closeFile() prints the path of the file it closes.
    closeFile();
    path_ = folder + (name ? name : "") + GetTime() + ".txt";
    file_ = std::fopen(path_.c_str(), "a+");
    if (file_ == nullptr) {
        return false;
    }
    eng::logPrint(eng::LogLevel::Error, "Kovi.C", "Open log file:%s", path_.c_str());
    return true;
}

void NetLog::log(const char* format, ...) {
    std::lock_guard lock(mutex_);
    // The client opens no file: its lines on every packet cost no formatting then.
    if (file_ == nullptr) {
        return;
    }
    char text[kLineCapacity];
    va_list args;
    va_start(args, format);
    // Text beyond kLineCapacity - 1 characters is cut off, and the result is still terminated.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::fprintf(file_, "%s: %s\n", GetTime().c_str(), text);
    // Flushing each line hands it to the system at once, so it is not lost if the process crashes
    // later.
    std::fflush(file_);
}

#pragma once
// The network layer's trace lines, each stamped with the local time and
// appended to a log file while one is open (the client opens none, so lines
// are dropped). Thread-safe; the mutex is innermost: it is taken while the
// net-thread, lobby or game-room mutex is held and never calls out.
//
// The one instance is never freed: destroyInstance() only closes the file, so
// a connection thread that still logs during shutdown never touches freed memory.
#include <cstdio>
#include <mutex>
#include <string>

#include "engine/Log.h"

class NetLog {
public:
    static constexpr size_t kLineCapacity = 16384;

    static NetLog* getInstance();
    // Closes the open file; later lines are dropped.
    static void destroyInstance();

    // Opens <log folder><name><GetTime()>.txt for appending.
    bool init(const char* name);
    void log(const char* format, ...) ENG_PRINTF(2, 3);

    // The folder init() puts files in (default: the system's temporary folder).
    void setLogFolder(const std::string& folder);
    bool isOpen();

    void NETLOG_LOCK() { mutex_.lock(); }
    void NETLOG_UNLOCK() { mutex_.unlock(); }

private:
    NetLog() = default;
    void closeFile();

    std::mutex mutex_;
    std::string folder_;
    std::string path_;
    FILE* file_ = nullptr;
};

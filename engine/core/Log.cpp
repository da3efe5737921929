/*
 * Formats printf-style log lines and hands them to an installed sink, or to stderr when there is
 * none. The level is checked first through an atomic, without the lock; a mutex guards the sink
 * and keeps lines from mixing.
 */
#include "engine/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace eng {

namespace {
std::mutex gSinkMutex;
LogSink gSink;
std::atomic<LogLevel> gMinimum{LogLevel::Debug};

const char* levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "D";
        case LogLevel::Info:
            return "I";
        case LogLevel::Warn:
            return "W";
        case LogLevel::Error:
            return "E";
    }
    return "?";
}

std::string vformat(const char* fmt, va_list args) {
    // The first vsnprintf call uses up its argument list, so measuring works on a copy and the
    // original is left for the real formatting.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n <= 0) {
        return {};
    }
    std::string out(static_cast<size_t>(n), '\0');
    // The extra byte is the terminator, written over the string's own: "%d" with 42 measures 2 and
    // writes 3.
    std::vsnprintf(out.data(), out.size() + 1, fmt, args);
    return out;
}

bool wanted(LogLevel level) {
    return level >= gMinimum.load(std::memory_order_relaxed);
}

void emit(LogLevel level, const char* tag, const std::string& text) {
    // The lock is held while the sink runs, so a sink must not log or replace itself.
    std::lock_guard lock(gSinkMutex);
    if (gSink) {
        gSink(level, tag, text);
        return;
    }
    std::fprintf(stderr, "%s/%s: %s\n", levelName(level), tag, text.c_str());
}
}  // namespace

void logPrint(LogLevel level, const char* tag, const char* fmt, ...) {
    // A line below the level costs no formatting (servers log every request).
    if (!wanted(level)) {
        return;
    }
    va_list args;
    va_start(args, fmt);
    std::string text = vformat(fmt, args);
    va_end(args);
    emit(level, tag ? tag : "", text);
}

void debugLog(const char* fmt, ...) {
    if (!wanted(LogLevel::Debug)) {
        return;
    }
    va_list args;
    va_start(args, fmt);
    std::string text = vformat(fmt, args);
    va_end(args);
    emit(LogLevel::Debug, "debug", text);
}

void setLogSink(LogSink sink) {
    std::lock_guard lock(gSinkMutex);
    gSink = std::move(sink);
}

void setLogLevel(LogLevel minimum) {
    gMinimum.store(minimum, std::memory_order_relaxed);
}

}  // namespace eng

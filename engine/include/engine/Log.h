#pragma once
// The platform log (tag and level, to standard error) and the engine's debug
// log. Both are printf-style and checked by the compiler, so a 64-bit amount
// cannot be printed with a format for a smaller type.
#include <functional>
#include <string>

namespace eng {

enum class LogLevel { Debug, Info, Warn, Error };

#if defined(__GNUC__)
#define ENG_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define ENG_PRINTF(fmt, args)
#endif

// Platform log: "LEVEL/tag: text".
void logPrint(LogLevel level, const char* tag, const char* fmt, ...) ENG_PRINTF(3, 4);
// The engine's debug log, for the screens' trace lines.
void debugLog(const char* fmt, ...) ENG_PRINTF(1, 2);

// Receives every line (level, tag, text) instead of standard error while set;
// tests use it to see what was logged. Thread-safe; pass {} to restore.
using LogSink = std::function<void(LogLevel, const std::string& tag, const std::string& text)>;
void setLogSink(LogSink sink);

// Lines below this level are dropped (default Debug). Thread-safe.
void setLogLevel(LogLevel minimum);

}  // namespace eng

#pragma once
// The local time, as text for log lines and file names and as a record.
#include <cstdint>
#include <ctime>
#include <string>

// Fields in the order of the C library's broken-down time.
struct LocalTime {
    int32_t seconds = 0;
    int32_t minutes = 0;
    int32_t hours = 0;
    int32_t monthDay = 0;
    int32_t month = 0;  // 0 to 11
    int32_t year = 0;   // full, such as 2014
    int32_t weekDay = 0;
    int32_t yearDay = 0;
    int32_t isDst = 0;
};

// "%04d_%02d_%02d_%02d_%02d_%02d": year, month 1-12, day, hour, minute, second.
std::string GetTime();
LocalTime GetLocalTime();
// The same for a given moment (tests).
std::string GetTime(std::time_t when);
LocalTime GetLocalTime(std::time_t when);

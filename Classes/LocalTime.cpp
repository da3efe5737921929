/*
 * Turns a moment into local calendar fields or zero-padded text; the overloads without an argument
 * pass the current time on to the others.
 */
#include "LocalTime.h"

#include <cstdio>

LocalTime GetLocalTime(std::time_t when) {
    std::tm tm{};
    // localtime_r fills the tm given here, so calls from several threads share no buffer.
    localtime_r(&when, &tm);
    LocalTime out;
    out.seconds = tm.tm_sec;
    out.minutes = tm.tm_min;
    out.hours = tm.tm_hour;
    out.monthDay = tm.tm_mday;
    out.month = tm.tm_mon;
    // tm_year counts from 1900, so 114 becomes 2014.
    out.year = tm.tm_year + 1900;
    out.weekDay = tm.tm_wday;
    out.yearDay = tm.tm_yday;
    out.isDst = tm.tm_isdst;
    return out;
}

LocalTime GetLocalTime() {
    return GetLocalTime(std::time(nullptr));
}

std::string GetTime(std::time_t when) {
    const LocalTime t = GetLocalTime(when);
    char text[40];
    std::snprintf(text, sizeof text, "%04d_%02d_%02d_%02d_%02d_%02d", t.year, t.month + 1,
                  t.monthDay, t.hours, t.minutes, t.seconds);
    return text;
}

std::string GetTime() {
    return GetTime(std::time(nullptr));
}

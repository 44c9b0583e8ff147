#pragma once
// Points in time written as calendar dates in tests.

#include <ctime>

// The broken-down time of a date; the daylight saving of a local time is left to the library.
inline struct tm CalendarFields(int year, int month, int day, int hour, int minute, int second = 0)
{
    struct tm fields {};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    fields.tm_isdst = -1;
    return fields;
}

// The date read in the time zone in force (TZ).
inline time_t LocalTime(int year, int month, int day, int hour, int minute, int second = 0)
{
    struct tm fields = CalendarFields(year, month, day, hour, minute, second);
    return mktime(&fields);
}

// The date read as UTC.
inline time_t UtcTime(int year, int month, int day, int hour, int minute, int second = 0)
{
    struct tm fields = CalendarFields(year, month, day, hour, minute, second);
    return timegm(&fields);
}

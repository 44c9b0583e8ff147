#pragma once
// Calendar arithmetic on 64-bit times (seconds since 1970-01-01 00:00 UTC) and conversion of local
// date and time fields in the process's time zone (TZ, as tzset reads it).

#include <cstdint>
#include <optional>

struct CivilTime {
    int64_t year = 1970;  // full year
    int64_t month = 0;    // 0..11; other values roll over into the neighbouring years
    int64_t day = 1;      // day of month; out-of-range days roll over into the neighbouring months
    int64_t hour = 0;
    int64_t minute = 0;
    int64_t second = 0;
    int weekday = 4;      // 0 = Sunday; filled by UtcFields only
};

constexpr int64_t SECONDS_PER_MINUTE = 60;
constexpr int64_t SECONDS_PER_HOUR = 3600;
constexpr int64_t SECONDS_PER_DAY = 86400;
constexpr int64_t SECONDS_PER_WEEK = 604800;

int64_t FloorDiv(int64_t value, int64_t divisor);
int64_t FloorMod(int64_t value, int64_t divisor);
inline int64_t DayNumber(int64_t time) { return FloorDiv(time, SECONDS_PER_DAY); }
inline int64_t SecondOfDay(int64_t time) { return FloorMod(time, SECONDS_PER_DAY); }
inline int WeekdayOfDay(int64_t dayNumber) { return int(FloorMod(dayNumber + 4, 7)); }  // 1970-01-01 was a Thursday

// The calendar breakdown of a time in UTC.
CivilTime UtcFields(int64_t time);
// The fields taken as UTC, out-of-range fields rolled over as calendar arithmetic gives.
int64_t UtcFieldsToTime(const CivilTime& fields);
// Days since 1970-01-01 of the fields' date (time of day ignored).
int64_t CivilDayNumber(const CivilTime& fields);
// The fields as local time, daylight saving as the zone's rules give for that moment; none when
// the zone cannot convert them.
std::optional<int64_t> LocalToTime(const CivilTime& fields);
// The fields as the zone's standard time, never daylight saving.
int64_t StandardLocalToTime(const CivilTime& fields);
// Two-digit years of the files: taken modulo 100, below 70 mean 2000 to 2069, else 1970 to 1999.
int64_t ExpandTwoDigitYear(int64_t year);

/*
 * Converts between 64-bit second counts and calendar fields. Days and civil dates are exchanged by
 * arithmetic on 400-year eras of 146097 days. FloorDiv and FloorMod keep negative times on the
 * right day. Local times go either through mktime or through a standard offset that is cached
 * until TZ changes.
 */
#include "CalendarTime.h"

#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>

namespace {

// Days from 1970-01-01 to the given proleptic Gregorian date (month 1..12).
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day)
{
    // Years are counted from March, so the leap day falls at a year's end; January and February
    // belong to the year before.
    year -= month <= 2;
    const int64_t era = FloorDiv(year, 400);
    const int64_t yearOfEra = year - era * 400;
    // Day of the March-based year: (153*m+2)/5 is the number of days before month m, counted from
    // March. For 1 March m is 0 and the day is 0; for 1 January m is 10 and the day is 306.
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 719468 is the day number of 1970-01-01 counted from 0000-03-01, so 1970-01-01 gives 0.
    return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(int64_t days, int64_t& year, int64_t& month, int64_t& day)
{
    days += 719468;
    const int64_t era = FloorDiv(days, 146097);
    const int64_t dayOfEra = days - era * 146097;
    // Year within the era; the divisions correct for the leap days of every 4, 100 and 400 years.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    // The March-based month index goes back to 1..12, and January and February move into the
    // following year.
    month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    year = yearOfEra + era * 400 + (month <= 2);
}

// Seconds west of UTC of the zone's standard time. tzset checks the zone file on every call (a
// file-system call each time), so the offset is taken again only when TZ changed.
int64_t StandardOffsetWest()
{
    static std::mutex lock;
    static bool known = false;
    static std::string knownZone;
    static int64_t offset = 0;
    const char* tz = getenv("TZ");
    // An unset TZ is kept as an empty string, so unsetting it also counts as a change.
    const std::string zone = tz ? std::string("TZ=") + tz : std::string();
    std::lock_guard<std::mutex> guard(lock);
    if (!known || zone != knownZone) {
        tzset();
        // timezone is the POSIX variable that tzset fills: the seconds west of UTC of standard
        // time.
        offset = int64_t(timezone);
        knownZone = zone;
        known = true;
    }
    return offset;
}

}  // namespace

int64_t FloorDiv(int64_t value, int64_t divisor)
{
    int64_t quotient = value / divisor;
    // C++ division truncates toward zero, so one is taken off when there is a remainder and the
    // signs differ. FloorDiv(-1, 86400) is -1, so the last second before 1970 lies on day -1.
    if ((value % divisor != 0) && ((value < 0) != (divisor < 0)))
        --quotient;
    return quotient;
}

// FloorMod(-1, 86400) is 86399: never negative for a positive divisor.
int64_t FloorMod(int64_t value, int64_t divisor) { return value - FloorDiv(value, divisor) * divisor; }

CivilTime UtcFields(int64_t time)
{
    CivilTime fields;
    const int64_t days = DayNumber(time);
    int64_t second = SecondOfDay(time);
    CivilFromDays(days, fields.year, fields.month, fields.day);
    // CivilTime months run 0..11.
    fields.month -= 1;
    fields.hour = second / SECONDS_PER_HOUR;
    second %= SECONDS_PER_HOUR;
    fields.minute = second / SECONDS_PER_MINUTE;
    fields.second = second % SECONDS_PER_MINUTE;
    fields.weekday = WeekdayOfDay(days);
    return fields;
}

int64_t CivilDayNumber(const CivilTime& fields)
{
    // Month overflow rolls into the year: month 12 of 2023 becomes month 0 of 2024, and month -1
    // becomes month 11 of 2022. The day is then added as a count, so day 0 is the last day of the
    // month before.
    const int64_t year = fields.year + FloorDiv(fields.month, 12);
    const int64_t month = FloorMod(fields.month, 12);
    return DaysFromCivil(year, month + 1, 1) + fields.day - 1;
}

int64_t UtcFieldsToTime(const CivilTime& fields)
{
    return CivilDayNumber(fields) * SECONDS_PER_DAY + fields.hour * SECONDS_PER_HOUR +
           fields.minute * SECONDS_PER_MINUTE + fields.second;
}

std::optional<int64_t> LocalToTime(const CivilTime& fields)
{
    // mktime takes int fields: normalise the date first so large day counts stay in range.
    const int64_t days = CivilDayNumber(fields);
    int64_t year = 0, month = 0, day = 0;
    CivilFromDays(days, year, month, day);
    // Hour, minute and second go into tm_sec as one count, and mktime rolls them into the date.
    const int64_t seconds = fields.hour * SECONDS_PER_HOUR + fields.minute * SECONDS_PER_MINUTE + fields.second;
    // Outside these bounds the int fields of tm could overflow, so such fields give none.
    if (year < -1000000 || year > 1000000 || seconds < -10 * SECONDS_PER_DAY || seconds > 10 * SECONDS_PER_DAY)
        return std::nullopt;
    std::tm tm{};
    tm.tm_year = int(year - 1900);
    tm.tm_mon = int(month - 1);
    tm.tm_mday = int(day);
    tm.tm_sec = int(seconds);
    // -1 lets mktime decide daylight saving from the zone's rules.
    tm.tm_isdst = -1;
    tm.tm_wday = -1;  // stays -1 only when mktime fails
    const std::time_t time = std::mktime(&tm);
    if (tm.tm_wday == -1)
        return std::nullopt;
    return int64_t(time);
}

int64_t StandardLocalToTime(const CivilTime& fields)
{
    // Adds the seconds west: 12:00 standard time in a zone one hour east of UTC (timezone -3600)
    // is 11:00 UTC.
    return UtcFieldsToTime(fields) + StandardOffsetWest();
}

int64_t ExpandTwoDigitYear(int64_t year)
{
    const int64_t twoDigits = FloorMod(year, 100);
    // 69 gives 2069, 70 gives 1970, and 123 gives 2023 (123 mod 100 is 23).
    return twoDigits < 70 ? 2000 + twoDigits : 1900 + twoDigits;
}

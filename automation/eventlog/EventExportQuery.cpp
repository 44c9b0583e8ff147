/*
 * Turns the export's command-line texts into query values. ParseExportTime runs ReadDate, ReadTime
 * and ReadZone in that order over one shared position `at`, each moving it past what it read, and
 * fails unless the whole text was used. An end bound is moved to the last second the text names.
 * ParseExportLevels turns names or numbers into a bit set, and ExportLevelName maps a level back
 * to its name.
 */
#include "EventExportQuery.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <strings.h>

namespace {

// The names of the levels; a level's number is its bit in a filter.
constexpr std::array<const char*, 4> kLevelNames = {"MESSAGE", "INFO", "WARNING", "ERROR"};

// Reads exactly `count` digits at `at`, moving past them.
bool Digits(const std::string& text, size_t& at, size_t count, int& value)
{
    // A text too short for `count` digits fails before any character is read.
    if (at + count > text.size())
        return false;
    value = 0;
    for (size_t i = 0; i < count; ++i) {
        const char c = text[at + i];
        if (!isdigit(static_cast<unsigned char>(c)))
            return false;
        value = value * 10 + (c - '0');
    }
    at += count;
    return true;
}

bool Literal(const std::string& text, size_t& at, char c)
{
    if (at >= text.size() || text[at] != c)
        return false;
    ++at;
    return true;
}

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static constexpr std::array<int, 12> days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[size_t(month - 1)];
}

// The fields of a moment and how far the text named it.
struct Moment {
    std::tm fields{};
    enum Precision { Day, Minute, Second } precision = Day;
    bool local = true;
    int offsetSeconds = 0;  // east of UTC, when not local
};

bool ReadDate(const std::string& text, size_t& at, Moment& moment)
{
    int year = 0, month = 0, day = 0;
    if (!Digits(text, at, 4, year) || !Literal(text, at, '-') || !Digits(text, at, 2, month) ||
        !Literal(text, at, '-') || !Digits(text, at, 2, day))
        return false;
    // The month is checked before DaysInMonth indexes its table, so that index stays in range; for
    // example, 2023-02-29 fails because that month has 28 days.
    if (year < 1970 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    moment.fields.tm_year = year - 1900;
    moment.fields.tm_mon = month - 1;
    moment.fields.tm_mday = day;
    return true;
}

bool ReadTime(const std::string& text, size_t& at, Moment& moment)
{
    // With no 'T' or space after the date, the date stands alone at Day precision and `at` does
    // not move.
    if (at == text.size() || (text[at] != 'T' && text[at] != ' '))
        return true;
    ++at;
    int hour = 0, minute = 0, second = 0;
    if (!Digits(text, at, 2, hour) || !Literal(text, at, ':') || !Digits(text, at, 2, minute))
        return false;
    moment.precision = Moment::Minute;
    if (at < text.size() && text[at] == ':') {
        ++at;
        if (!Digits(text, at, 2, second))
            return false;
        moment.precision = Moment::Second;
    }
    // Seconds stay 0 when the text gives only hours and minutes.
    if (hour > 23 || minute > 59 || second > 59)
        return false;
    moment.fields.tm_hour = hour;
    moment.fields.tm_min = minute;
    moment.fields.tm_sec = second;
    return true;
}

bool ReadZone(const std::string& text, size_t& at, Moment& moment)
{
    if (at == text.size())
        return true;
    // Anything left after the time must be a zone; 'Z' keeps the offset at 0, meaning UTC.
    moment.local = false;
    if (text[at] == 'Z' || text[at] == 'z') {
        ++at;
        return true;
    }
    if (text[at] != '+' && text[at] != '-')
        return false;
    const int sign = text[at++] == '-' ? -1 : 1;
    int hours = 0, minutes = 0;
    if (!Digits(text, at, 2, hours) || !Literal(text, at, ':') || !Digits(text, at, 2, minutes))
        return false;
    if (hours > 23 || minutes > 59)
        return false;
    // For "+02:00" this is 7200, and SecondsOf subtracts it, so 12:00+02:00 becomes 10:00 UTC.
    moment.offsetSeconds = sign * (hours * 3600 + minutes * 60);
    return true;
}

// The first second after the one the moment names, at its precision.
void StepPastEnd(Moment& moment)
{
    // A field pushed past its range, such as day 32, is normalised by timegm or mktime into the
    // next month.
    switch (moment.precision) {
    case Moment::Day:
        ++moment.fields.tm_mday;
        break;
    case Moment::Minute:
        ++moment.fields.tm_min;
        break;
    case Moment::Second:
        ++moment.fields.tm_sec;
        break;
    }
}

int64_t SecondsOf(Moment moment)
{
    if (!moment.local)
        return int64_t(timegm(&moment.fields)) - moment.offsetSeconds;
    // A value of -1 lets mktime decide daylight saving time from the local rules for that date.
    moment.fields.tm_isdst = -1;
    return int64_t(mktime(&moment.fields));
}

}  // namespace

bool ParseExportTime(const std::string& text, bool end, int64_t& seconds)
{
    Moment moment;
    size_t at = 0;
    if (!ReadDate(text, at, moment) || !ReadTime(text, at, moment) || !ReadZone(text, at, moment) ||
        at != text.size())
        return false;
    if (end)
        StepPastEnd(moment);
    // For the end bound "2024-03-31", the step gives 2024-04-01 00:00 and minus one second gives
    // 23:59:59 on the 31st, so the whole day falls within the export's BETWEEN.
    seconds = SecondsOf(moment) - (end ? 1 : 0);
    return true;
}

bool ParseExportLevels(const std::string& text, uint32_t& levels)
{
    uint32_t bits = 0;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        const std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        int level = -1;
        for (size_t i = 0; i < kLevelNames.size(); ++i)
            if (strcasecmp(piece.c_str(), kLevelNames[i]) == 0)
                level = int(i);
        size_t at = 0;
        int number = 0;
        // Names match without regard to case. A number of one or two digits below 32 is taken as
        // its own bit, so "5" sets bit 5. An empty piece, as from a trailing comma, fails.
        if (level < 0 && !piece.empty() && piece.size() <= 2 && Digits(piece, at, piece.size(), number) && number < 32)
            level = number;
        if (level < 0)
            return false;
        bits |= 1u << level;
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    levels = bits;
    return true;
}

std::string ExportLevelName(uint32_t level)
{
    // Levels without a name are written as their number.
    return level < kLevelNames.size() ? kLevelNames[level] : std::to_string(level);
}

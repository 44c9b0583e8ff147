/*
 * Parses the lines of the holiday file into a fixed table of thirty slots and decides which
 * holiday applies to a date. ParseHolidayLine turns each line into a kind, a UTC-normalized date
 * and a day program name. ReadHolidayFile fills slots in file order through ReadCalendarLines.
 * FindHoliday then returns the first slot for which HolidayApplies holds.
 */
#include "Holiday.h"

#include "CalendarLines.h"
#include "TextScanner.h"
#include "basalt.h"

#include <strings.h>

namespace {

struct KindWord {
    const char* word;
    int kind;
};

constexpr KindWord KIND_WORDS[] = {
    {"ANNUAL", HOLIDAY_ANNUAL},
    {"MONTHLY", HOLIDAY_MONTHLY},
    {"WEEKLY", HOLIDAY_WEEKLY},
    {"ONETIME", HOLIDAY_ONETIME},
};

constexpr char RANGE_WORD[] = "RANGE";
constexpr size_t KIND_WORD_LIMIT = 24;
constexpr size_t NAME_LIMIT = 15;

// Accepts RANGE, with an optional colon, followed by a count and nothing else. The case of RANGE
// is ignored.
int RangeKind(const std::string& word)
{
    const size_t prefix = sizeof RANGE_WORD - 1;
    if (word.size() <= prefix || strncasecmp(word.c_str(), RANGE_WORD, prefix) != 0)
        return HOLIDAY_NONE;
    TextScanner scanner(std::string_view(word).substr(prefix));
    scanner.Literal(':');
    uint32_t count = 0;
    if (!scanner.Unsigned(count) || !scanner.AtEnd())
        return HOLIDAY_NONE;
    // Count 1 maps to ONETIME. Counts 2 to 252 give kinds 5 to 255, which lie above every fixed
    // kind because the base 3 plus at least 2 exceeds ONETIME (4). For example, RANGE:5 gives 3 +
    // 5 = 8.
    if (count == 1)
        return HOLIDAY_ONETIME;
    if (count < HOLIDAY_RANGE_MIN || count > HOLIDAY_RANGE_MAX)
        return HOLIDAY_NONE;
    return HOLIDAY_RANGE_BASE + int(count);
}

// The name becomes part of a file name: no separators, no parent references.
bool IsSafeDayProgramName(const std::string& name)
{
    return name.find_first_of("/\\") == std::string::npos && name.find("..") == std::string::npos;
}

CivilTime DateOf(const HolidayEntry& holiday)
{
    CivilTime date;
    date.year = holiday.year;
    date.month = holiday.month;
    date.day = holiday.day;
    return date;
}

}  // namespace

// The fixed words are tried first; any other word goes to the RANGE test, which yields
// HOLIDAY_NONE for anything it does not match.
int FindHolidayKind(const std::string& word)
{
    for (const KindWord& entry : KIND_WORDS)
        if (strcasecmp(word.c_str(), entry.word) == 0)
            return entry.kind;
    return RangeKind(word);
}

bool ParseHolidayLine(const std::string& line, HolidayEntry& holiday)
{
    TextScanner scanner(line);
    std::string word, name;
    uint32_t day = 0, month = 0, year = 0;
    // The fields must come in this order: kind word (up to 24 characters), day, dot, month, dot,
    // year, then the name (up to 15 characters).
    if (!scanner.Word(word, KIND_WORD_LIMIT) || !scanner.Unsigned(day) || !scanner.Literal('.') ||
        !scanner.Unsigned(month) || !scanner.Literal('.') || !scanner.Unsigned(year) ||
        !scanner.Word(name, NAME_LIMIT))
        return false;
    const int kind = FindHolidayKind(word);
    if (kind == HOLIDAY_NONE)
        return false;
    if (!IsSafeDayProgramName(name)) {
        TRACE("holiday day program '%s' is no plain name\n", name.c_str());
        return false;
    }
    CivilTime written;
    written.year = ExpandTwoDigitYear(year);
    written.month = int64_t(month) - 1;  // a month 0 reads as December
    written.day = day;
    // A date that the local zone cannot turn into a time rejects the line.
    if (!LocalToTime(written))
        return false;
    // The scheduler's days are UTC days, so the holiday keeps the date as written (out-of-range
    // days rolled over); a local midnight taken as a UTC date would move it back a day east of UTC.
    const CivilTime date = UtcFields(UtcFieldsToTime(written));
    holiday.kind = kind;
    holiday.day = int(date.day);
    holiday.month = int(date.month);
    holiday.year = date.year;
    // Names longer than DAYPROGRAM_NAME_SIZE (8) are cut to their first 8 characters.
    holiday.dayProgram = name.substr(0, DAYPROGRAM_NAME_SIZE);
    return true;
}

bool HolidayApplies(const HolidayEntry& holiday, const CivilTime& date)
{
    switch (holiday.kind) {
    case HOLIDAY_NONE:
        return false;
    case HOLIDAY_ANNUAL:
        return date.month == holiday.month && date.day == holiday.day;
    case HOLIDAY_MONTHLY:
        return date.day == holiday.day;
    case HOLIDAY_WEEKLY:
        // Any date whose day-number difference from the holiday is a multiple of 7 applies, so
        // dates before the holiday's own date match too. FloorMod keeps negative differences at 0
        // to 6; for example, 93 - 100 = -7 gives 0.
        return FloorMod(CivilDayNumber(date) - CivilDayNumber(DateOf(holiday)), 7) == 0;
    case HOLIDAY_ONETIME:
        return date.year == holiday.year && date.month == holiday.month && date.day == holiday.day;
    default: {
        const int64_t first = CivilDayNumber(DateOf(holiday));
        const int64_t dayNumber = CivilDayNumber(date);
        // The kind carries the length of the range, and the range is half-open from its first day.
        // For example, RANGE3 is kind 6, which covers first, first + 1 and first + 2.
        return dayNumber >= first && dayNumber < first + (holiday.kind - HOLIDAY_RANGE_BASE);
    }
    }
}

const HolidayEntry* FindHoliday(const HolidaySlots& table, const CivilTime& date)
{
    // Cleared slots have kind HOLIDAY_NONE and never match, so the earliest line that applies
    // wins.
    for (const HolidayEntry& holiday : table)
        if (HolidayApplies(holiday, date))
            return &holiday;
    return nullptr;
}

void ReadHolidayFile(const std::string& relativeName, HolidaySlots& table, FileStamp& stamp)
{
    // Every slot is cleared first, so slots left over from an earlier reading cannot stay in
    // effect.
    table.fill(HolidayEntry{});
    size_t used = 0;
    ReadCalendarLines(relativeName, "holiday", stamp, [&](const std::string& text) {
        // Once all thirty slots are taken, every further line is answered with Full and is not
        // parsed.
        if (used == table.size())
            return CalendarLine::Full;
        HolidayEntry holiday;
        // A line that fails to parse takes no slot, so the lines taken stay packed at the front of
        // the table.
        if (!ParseHolidayLine(text, holiday))
            return CalendarLine::Erratic;
        table[used++] = std::move(holiday);
        return CalendarLine::Taken;
    });
}

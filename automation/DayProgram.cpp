/*
 * Reads a day program file into a fixed table of thirty slots. Each line is parsed into a UTC
 * second of day and a macro number and taken in file order. SortDayProgram then orders the table
 * by second.
 */
#include "DayProgram.h"

#include "CalendarLines.h"
#include "Holiday.h"
#include "TextScanner.h"
#include "basalt.h"

#include <algorithm>

DayProgramLine ParseDayProgramLine(const std::string& line, DayProgramEntry& entry)
{
    TextScanner scanner(line);
    uint32_t hour = 0, minute = 0, second = 0, macro = 0;
    // A missing or malformed field, or a macro beyond int's range, makes the line Erratic. The
    // macro check keeps the int cast below exact.
    if (!scanner.Unsigned(hour) || !scanner.Literal(':') || !scanner.Unsigned(minute) || !scanner.Literal(':') ||
        !scanner.Unsigned(second) || !scanner.Unsigned(macro) || macro > uint32_t(INT32_MAX))
        return DayProgramLine::Erratic;
    if (hour >= 24 || minute >= 60 || second >= 60)
        return DayProgramLine::BadTime;
    // Example: 07:30:15 gives 7*3600 + 30*60 + 15 = 27015. The range check keeps every result
    // below 86400, so it can never equal NO_SECOND.
    entry.second = hour * 3600 + minute * 60 + second;
    entry.valid = true;
    entry.macro = int(macro);
    return DayProgramLine::Entry;
}

void ReadDayProgramFile(const std::string& relativeName, DayProgramSlots& table, FileStamp& stamp)
{
    // Every slot is reset first, so slots the file does not reach stay empty and sort last.
    table.fill(DayProgramEntry{});
    size_t used = 0;
    ReadCalendarLines(relativeName, "dayprog", stamp, [&](const std::string& text) {
        // Once all slots are used, each further line is answered Full instead of overwriting.
        if (used == table.size())
            return CalendarLine::Full;
        DayProgramEntry entry;
        switch (ParseDayProgramLine(text, entry)) {
        case DayProgramLine::Entry:
            table[used++] = entry;
            return CalendarLine::Taken;
        case DayProgramLine::BadTime:
            TRACE("time out of range in dayprog file '%s': %s\n", relativeName.c_str(), text.c_str());
            return CalendarLine::Skipped;
        default:
            return CalendarLine::Erratic;
        }
    });
}

void SortDayProgram(DayProgramSlots& table)
{
    // The sort is stable, so equal seconds keep their file order. Empty slots hold NO_SECOND and
    // so end up last.
    std::stable_sort(table.begin(), table.end(),
                     [](const DayProgramEntry& a, const DayProgramEntry& b) { return a.second < b.second; });
}

std::string DayProgramFileName(const std::string& name)
{
    return "timeschedule\\dayprog_" + name.substr(0, DAYPROGRAM_NAME_SIZE) + ".asc";
}

#pragma once
// Holidays of "timeschedule\holiday.asc": dates on which another day program than "std" runs.

#include "CalendarTime.h"
#include "FileStamp.h"

#include <array>
#include <string>

enum HolidayKind : int {
    HOLIDAY_NONE = 0,
    HOLIDAY_ANNUAL = 1,
    HOLIDAY_MONTHLY = 2,
    HOLIDAY_WEEKLY = 3,
    HOLIDAY_ONETIME = 4,
    HOLIDAY_RANGE_BASE = 3,  // plus the number of days, 2 to 252
};

constexpr int HOLIDAY_RANGE_MIN = 2;
constexpr int HOLIDAY_RANGE_MAX = 252;
constexpr size_t DAYPROGRAM_NAME_SIZE = 8;

struct HolidayEntry {
    int kind = HOLIDAY_NONE;
    int day = 0;       // day of month
    int month = 0;     // 0..11
    int64_t year = 0;  // full year
    std::string dayProgram;  // at most 8 characters
};

constexpr size_t HOLIDAY_SLOTS = 30;
using HolidaySlots = std::array<HolidayEntry, HOLIDAY_SLOTS>;

// Kind of a word of the file, without regard to case: ANNUAL, MONTHLY, WEEKLY, ONETIME, or RANGE
// followed by the count ("RANGE3" or "RANGE:3"; RANGE1 is ONETIME). 0 for anything else.
int FindHolidayKind(const std::string& word);
// One line: kind dd.mm.yy name. False when erratic.
bool ParseHolidayLine(const std::string& line, HolidayEntry& holiday);
// Whether the holiday applies to the date (year, month and day of `date`).
bool HolidayApplies(const HolidayEntry& holiday, const CivilTime& date);
// The first slot, in file order, that applies to the date; null when none does.
const HolidayEntry* FindHoliday(const HolidaySlots& table, const CivilTime& date);
void ReadHolidayFile(const std::string& relativeName, HolidaySlots& table, FileStamp& stamp);

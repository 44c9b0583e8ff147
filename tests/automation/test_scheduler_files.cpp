// The calendar files of "timeschedule": appointments, holidays and day programs, their line
// rules, and what each kind of entry applies to.
#include "Appointment.h"
#include "AutomationTestSupport.h"
#include "DayProgram.h"
#include "Holiday.h"
#include "PeakMemory.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// ---- appointments ------------------------------------------------------------------------------

TEST(AppointmentKind, WordsIgnoreCaseAndTheWeekdayFormCarriesItsDays)
{
    // The seven word kinds are matched without regard to case. WD: must be followed by exactly
    // seven letters in the pattern SMTWTFS, where an uppercase letter marks a day. 128 flags the
    // weekday form and the low seven bits hold the marked days: Monday to Friday is 0x3E, all days
    // 0x7F, and no days 0. A wrong length, a wrong letter or an unknown word gives 0.
    struct Case {
        const char* word;
        int kind;
    } cases[] = {
        {"ANNUAL", 1}, {"monthly", 2}, {"Weekly", 3}, {"DAILY", 4}, {"hourly", 5}, {"MINUTELY", 6}, {"onetime", 7},
        {"WD:sMTWTFs", 128 + 0x3E}, {"wd:SMTWTFS", 128 + 0x7F}, {"WD:smtwtfs", 128}, {"WD:sMTWTF", 0},
        {"WD:sMTWTFsX", 0}, {"WD:xMTWTFs", 0}, {"YEARLY", 0}, {"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(FindAppointmentKind(c.word), c.kind);
    }
}

// The date and clock are read in the current zone, so one line gives different UTC instants under
// UTC and under Berlin.
struct AppointmentLineCase {
    const char* line;
    bool valid;
    int kind;
    int64_t utc;     // time under UTC
    int64_t berlin;  // time under Europe/Berlin
    int macro;
};

// Berlin is UTC+1 in January and UTC+2 in July, so 08:00 local is 07:00 or 06:00 UTC. A two-digit
// year 24 means 2024 and 70 means 1970. Month 0 of 2025 is December 2024, and midnight there in
// Berlin is 23:00 UTC on 30 November. Macro 300 is larger than one byte can hold.
const AppointmentLineCase APPOINTMENT_LINES[] = {
    {"DAILY 08:00:00 1.1.24 5", true, 4, Utc(2024, 1, 1, 8), Utc(2024, 1, 1, 7), 5},
    {"daily 08:00:00 1.7.24 5", true, 4, Utc(2024, 7, 1, 8), Utc(2024, 7, 1, 6), 5},
    {"ONETIME 12:30:15 24.12.2024 300", true, 7, Utc(2024, 12, 24, 12, 30, 15), Utc(2024, 12, 24, 11, 30, 15), 300},
    {"ANNUAL 00:00:00 1.0.25 1", true, 1, Utc(2024, 12, 1), Utc(2024, 11, 30, 23), 1},  // month 0 is December
    {"WD:sMTWTFs  7:05:00  6.1.70  2", true, 128 + 0x3E, Utc(1970, 1, 6, 7, 5), Utc(1970, 1, 6, 6, 5), 2},
    {"DAILY 08:00:00 1.1.24", false, 0, 0, 0, 0},          // no macro
    {"DAILY 08:00 1.1.24 5", false, 0, 0, 0, 0},           // no seconds
    {"SOMETIMES 08:00:00 1.1.24 5", false, 0, 0, 0, 0},
    {"DAILY 08:00:00 1.1.24 -5", false, 0, 0, 0, 0},
    {"DAILY 08:00:00 1.1.24 99999999999", false, 0, 0, 0, 0},
    {"AAAAAAAAAAAAAAAAAAAAAAAAAAAA 08:00:00 1.1.24 5", false, 0, 0, 0, 0},  // word over 24 characters
};

// One table serves both zones, and berlin chooses which expected time applies.
void CheckAppointmentLines(bool berlin)
{
    for (const auto& c : APPOINTMENT_LINES) {
        SCOPED_TRACE(c.line);
        Appointment appointment;
        ASSERT_EQ(ParseAppointmentLine(c.line, appointment), c.valid);
        if (!c.valid)
            continue;
        EXPECT_EQ(appointment.kind, c.kind);
        EXPECT_EQ(appointment.time, berlin ? c.berlin : c.utc);
        EXPECT_EQ(appointment.macro, c.macro) << "macro numbers keep all their bits";
    }
}

TEST(AppointmentLine, FieldsUnderUtc)
{
    ScopedTimeZone zone(UTC_ZONE);
    CheckAppointmentLines(false);
}

TEST(AppointmentLine, FieldsUnderBerlin)
{
    ScopedTimeZone zone(BERLIN);
    CheckAppointmentLines(true);
}

// first is Friday 15 March 2024 08:30:10 UTC. Annual matches day, month and time of day; monthly
// matches day and time; weekly matches weekday and time; daily matches the time, even before its
// first day; hourly matches minute and second; minutely matches the second; onetime matches only
// the exact instant. The weekday form matches the time on a marked day, and kinds 0 and 8 never
// fire.
TEST(AppointmentFires, EachKindComparesItsUtcFields)
{
    const int64_t first = Utc(2024, 3, 15, 8, 30, 10);  // a Friday
    struct Case {
        const char* label;
        int kind;
        int64_t now;
        bool fires;
    } cases[] = {
        {"annual, same date", 1, Utc(2026, 3, 15, 8, 30, 10), true},
        {"annual, other day", 1, Utc(2026, 3, 16, 8, 30, 10), false},
        {"annual, other second", 1, Utc(2026, 3, 15, 8, 30, 11), false},
        {"monthly", 2, Utc(2024, 7, 15, 8, 30, 10), true},
        {"monthly, other day", 2, Utc(2024, 7, 14, 8, 30, 10), false},
        {"weekly, a Friday", 3, Utc(2024, 3, 22, 8, 30, 10), true},
        {"weekly, a Saturday", 3, Utc(2024, 3, 23, 8, 30, 10), false},
        {"daily", 4, Utc(2024, 3, 16, 8, 30, 10), true},
        {"daily, before its first day too", 4, Utc(2024, 3, 1, 8, 30, 10), true},
        {"daily, a second late", 4, Utc(2024, 3, 16, 8, 30, 11), false},
        {"hourly", 5, Utc(2024, 3, 16, 13, 30, 10), true},
        {"hourly, other minute", 5, Utc(2024, 3, 16, 13, 31, 10), false},
        {"minutely", 6, Utc(2024, 3, 16, 13, 1, 10), true},
        {"minutely, other second", 6, Utc(2024, 3, 16, 13, 1, 11), false},
        {"onetime", 7, first, true},
        {"onetime, a day later", 7, first + 86400, false},
        {"Monday to Friday on a Monday", 128 + 0x3E, Utc(2024, 3, 18, 8, 30, 10), true},
        {"Monday to Friday on a Sunday", 128 + 0x3E, Utc(2024, 3, 17, 8, 30, 10), false},
        {"Sunday only on a Sunday", 128 + 0x40, Utc(2024, 3, 17, 8, 30, 10), true},
        {"kind 8 never fires", 8, first, false},
        {"empty slot", 0, first, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The appointment is built from its time, its kind and macro 9.
        EXPECT_EQ(AppointmentFires(Appointment{first, c.kind, 9}, c.now), c.fires);
    }
}

class CalendarFiles : public ::testing::Test {
protected:
    void Write(const std::string& name, const std::string& content)
    {
        m_folder.write("Temp/timeschedule/" + name, content);
    }

    TempProgramFolder m_folder;
    TraceCollector m_trace;
    // m_stamp records whether the file last read existed.
    FileStamp m_stamp;
};

TEST_F(CalendarFiles, AppointFileSkipsCommentsAndTracesErraticLinesByNumber)
{
    ScopedTimeZone zone(UTC_ZONE);
    Write("appoint.asc", "# appointments\r\n"
                         "DAILY 08:00:00 1.1.24 5   # morning\r\n"
                         "\r\n"
                         "   \t\r\n"
                         "DAILY 8.00.00 1.1.24 6\r\n"
                         "HOURLY 00:15:00 1.1.24 7 \t \r\n"
                         "ONETIME 00:00:00 1.1.24 " + std::string(260, '1') + "\r\n");
    AppointmentSlots table;
    // Slot 10 is filled beforehand to check that a read empties the slots it does not fill.
    table[10].kind = APPOINT_DAILY;  // left over from an earlier read
    ReadAppointFile("timeschedule\\appoint.asc", table, m_stamp);
    EXPECT_EQ(table[0].macro, 5);
    EXPECT_EQ(table[1].kind, APPOINT_HOURLY);
    EXPECT_EQ(table[2].kind, APPOINT_NONE);
    EXPECT_EQ(table[10].kind, APPOINT_NONE) << "the rest of the table is emptied";
    EXPECT_TRUE(m_trace.contains("erratic line 5 in appoint file 'timeschedule\\appoint.asc'"));
    EXPECT_TRUE(m_trace.contains("erratic line 7 in appoint file")) << "an overlong line is erratic";
    EXPECT_FALSE(m_trace.contains("erratic line 6"));
    EXPECT_TRUE(m_stamp.exists);
}

// An overlong line is skipped as it is read, never held whole: 32 MiB of it leave the memory
// as it was, and the line after it is read.
TEST_F(CalendarFiles, AnOverlongLineIsSkippedWithoutBeingHeld)
{
    ScopedTimeZone zone(UTC_ZONE);
    // One line of 32 MiB of digits comes first, followed by one valid line.
    Write("appoint.asc", std::string(32 << 20, '1') + "\r\nDAILY 08:00:00 1.1.24 5\r\n");
    AppointmentSlots table;
    ResetPeak();
    const long before = PeakKiB();
    ReadAppointFile("timeschedule\\appoint.asc", table, m_stamp);
    // The peak may grow by less than 8 MiB, a quarter of the line's size.
    EXPECT_LT(PeakKiB() - before, 8 * 1024);
    EXPECT_TRUE(m_trace.contains("erratic line 1 in appoint file"));
    EXPECT_EQ(table[0].macro, 5);
}

TEST_F(CalendarFiles, AtMostFiftyAppointmentsAndAMissingFileEmptiesAll)
{
    std::string lines;
    // Sixty valid lines are written, but the table holds fifty, so slot 49 holds the fiftieth
    // line.
    for (int i = 1; i <= 60; ++i)
        lines += "DAILY 08:00:00 1.1.24 " + std::to_string(i) + "\n";
    Write("appoint.asc", lines);
    AppointmentSlots table;
    ReadAppointFile("timeschedule\\appoint.asc", table, m_stamp);
    EXPECT_EQ(table[49].macro, 50);

    // A missing file empties the table, clears exists and leaves a trace.
    ReadAppointFile("timeschedule\\nothere.asc", table, m_stamp);
    EXPECT_EQ(table[0].kind, APPOINT_NONE);
    EXPECT_FALSE(m_stamp.exists);
    EXPECT_TRUE(m_trace.contains("can't read appoint file 'timeschedule\\nothere.asc'"));
}

// ---- holidays -----------------------------------------------------------------------------------

TEST(HolidayKind, RangeCarriesItsCount)
{
    // RANGEn gives 3 + n for n from 1 to 252, so RANGE1 equals ONETIME's 4 and RANGE252 gives 255.
    // A colon after RANGE is accepted. A count of 0 or 253, no digits, or trailing letters give 0,
    // and DAILY is no holiday kind.
    struct Case {
        const char* word;
        int kind;
    } cases[] = {{"ANNUAL", 1},  {"monthly", 2},  {"Weekly", 3},   {"ONETIME", 4},   {"RANGE1", 4},
                 {"range2", 5},  {"RANGE3", 6},   {"RANGE:3", 6},  {"RANGE252", 255}, {"RANGE253", 0},
                 {"RANGE0", 0},  {"RANGE", 0},    {"RANGE3x", 0},  {"DAILY", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(FindHolidayKind(c.word), c.kind);
    }
}

TEST(HolidayLine, NamesAndDates)
{
    for (const char* zoneName : {UTC_ZONE, BERLIN}) {
        ScopedTimeZone zone(zoneName);
        // Month is stored from 0, so December is 11, and the year is stored in full. Program names
        // are cut to eight characters. 31 February 2024 rolls over to 2 March, and month 0 is
        // December of the year before. A missing name or year is rejected, and so is a name
        // containing a slash, a backslash or two dots.
        struct Case {
            const char* line;
            bool valid;
            int day, month;
            int64_t year;
            const char* program;
        } cases[] = {
            // the date as written in every zone: the scheduler's days are UTC days
            {"ANNUAL 24.12.24 xmas", true, 24, 11, 2024, "xmas"},
            {"RANGE3 24.12.24 christmasdays", true, 24, 11, 2024, "christma"},
            {"ONETIME 31.2.24 late", true, 2, 2, 2024, "late"},  // rolled over into March
            {"ONETIME 1.0.24 dec", true, 1, 11, 2023, "dec"},
            {"ANNUAL 24.12.24", false, 0, 0, 0, ""},
            {"ANNUAL 24.12 xmas", false, 0, 0, 0, ""},
            {"RANGE253 24.12.24 xmas", false, 0, 0, 0, ""},
            {"ANNUAL 24.12.24 ../etc", false, 0, 0, 0, ""},
            {"ANNUAL 24.12.24 a/b", false, 0, 0, 0, ""},
            {"ANNUAL 24.12.24 a\\b", false, 0, 0, 0, ""},
            {"ANNUAL 24.12.24 x..y", false, 0, 0, 0, ""},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(zoneName) + ": " + c.line);
            HolidayEntry holiday;
            ASSERT_EQ(ParseHolidayLine(c.line, holiday), c.valid);
            if (!c.valid)
                continue;
            EXPECT_EQ(holiday.day, c.day);
            EXPECT_EQ(holiday.month, c.month);
            EXPECT_EQ(holiday.year, c.year);
            EXPECT_EQ(holiday.dayProgram, c.program);
        }
    }
}

// Gives the UTC calendar fields for midnight of the given date.
CivilTime Date(int year, int month, int day) { return UtcFields(Utc(year, month, day)); }

// Annual matches day and month in any year, monthly matches the day, and weekly matches the
// weekday, before its date as well. Onetime matches only its date, and RANGEn covers n days
// starting at its date.
TEST(HolidayApplies, EachKindToItsDates)
{
    auto holiday = [](const char* line) {
        HolidayEntry entry;
        EXPECT_TRUE(ParseHolidayLine(line, entry)) << line;
        return entry;
    };
    const HolidayEntry annual = holiday("ANNUAL 24.12.24 x");
    const HolidayEntry monthly = holiday("MONTHLY 15.1.24 x");
    const HolidayEntry weekly = holiday("WEEKLY 6.1.24 x");  // a Saturday
    const HolidayEntry onetime = holiday("ONETIME 24.12.24 x");
    const HolidayEntry range1 = holiday("RANGE1 24.12.24 x");
    const HolidayEntry range3 = holiday("RANGE3 24.12.24 x");
    // Each case refers to one of the named entries above, which outlive the array.
    struct Case {
        const char* label;
        const HolidayEntry& holiday;
        CivilTime date;
        bool applies;
    } cases[] = {
        {"annual", annual, Date(2031, 12, 24), true},
        {"annual, other day", annual, Date(2031, 12, 25), false},
        {"monthly", monthly, Date(2025, 6, 15), true},
        {"monthly, other day", monthly, Date(2025, 6, 16), false},
        {"weekly, a Saturday", weekly, Date(2024, 3, 2), true},
        {"weekly, a Saturday before", weekly, Date(2023, 12, 30), true},
        {"weekly, a Friday", weekly, Date(2024, 3, 1), false},
        {"onetime", onetime, Date(2024, 12, 24), true},
        {"onetime, next year", onetime, Date(2025, 12, 24), false},
        {"range 1 is onetime", range1, Date(2024, 12, 24), true},
        {"range 1, next day", range1, Date(2024, 12, 25), false},
        {"range 3, day before", range3, Date(2024, 12, 23), false},
        {"range 3, first day", range3, Date(2024, 12, 24), true},
        {"range 3, third day", range3, Date(2024, 12, 26), true},
        {"range 3, fourth day", range3, Date(2024, 12, 27), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(HolidayApplies(c.holiday, c.date), c.applies);
    }
}

TEST_F(CalendarFiles, HolidayFileKeepsFileOrderForTheFirstMatch)
{
    Write("holiday.asc", "ANNUAL 24.12.24 first\n"
                         "BOGUS 24.12.24 x\n"
                         "RANGE3 24.12.24 second\n"
                         "ANNUAL 24.12.24 ../../x\n");
    HolidaySlots table;
    ReadHolidayFile("timeschedule\\holiday.asc", table, m_stamp);
    const HolidayEntry* found = FindHoliday(table, Date(2024, 12, 24));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->dayProgram, "first");
    found = FindHoliday(table, Date(2024, 12, 25));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->dayProgram, "second");
    EXPECT_EQ(FindHoliday(table, Date(2024, 12, 27)), nullptr);
    EXPECT_TRUE(m_trace.contains("erratic line 2 in holiday file"));
    EXPECT_TRUE(m_trace.contains("erratic line 4 in holiday file")) << "a name that leaves the folder";
    // Only two lines are valid, so they fill slots 0 and 1 and slot 2 stays empty.
    EXPECT_EQ(table[2].kind, HOLIDAY_NONE);
}

// ---- day programs ------------------------------------------------------------------------------

TEST(DayProgramLine, TimesAndMacros)
{
    // A parse gives a usable entry, a well-formed line whose time is out of range (hours 0 to 23,
    // minutes and seconds 0 to 59), or an erratic line. second is h * 3600 + m * 60 + s, so
    // 23:59:59 gives 86399.
    struct Case {
        const char* line;
        DayProgramLine result;
        uint32_t second;
        int macro;
    } cases[] = {
        {"08:00:00 5", DayProgramLine::Entry, 8 * 3600, 5},
        {"0:0:0 1", DayProgramLine::Entry, 0, 1},
        {"23:59:59 300", DayProgramLine::Entry, 86399, 300},  // all bits of the macro number
        {"24:00:00 5", DayProgramLine::BadTime, 0, 0},
        {"08:60:00 5", DayProgramLine::BadTime, 0, 0},
        {"08:00:60 5", DayProgramLine::BadTime, 0, 0},
        {"08:00 5", DayProgramLine::Erratic, 0, 0},
        {"08:00:00", DayProgramLine::Erratic, 0, 0},
        {"eight 5", DayProgramLine::Erratic, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        DayProgramEntry entry;
        ASSERT_EQ(ParseDayProgramLine(c.line, entry), c.result);
        if (c.result != DayProgramLine::Entry)
            continue;
        EXPECT_TRUE(entry.valid);
        EXPECT_EQ(entry.second, c.second);
        EXPECT_EQ(entry.macro, c.macro);
    }
}

TEST_F(CalendarFiles, DayProgramSortsByTimeAndKeepsFileOrderForEqualTimes)
{
    // There are three valid lines, one with hour 25, one bad line, and forty lines at 20:00
    // numbered 100 to 139. With 30 slots, the three valid lines leave room for 27 of the forty, so
    // macros 100 to 126 are kept.
    std::string lines = "12:00:00 3\n08:00:00 1\n25:00:00 9\n08:00:00 2\nbad\n";
    for (int i = 0; i < 40; ++i)
        lines += "20:00:00 " + std::to_string(100 + i) + "\n";
    Write("dayprog_std.asc", lines);
    DayProgramSlots table;
    ReadDayProgramFile("timeschedule\\dayprog_std.asc", table, m_stamp);
    // The sort keeps file order for equal times, so macro 1 comes before macro 2 at 08:00 and 100
    // comes first at 20:00.
    SortDayProgram(table);
    EXPECT_EQ(table[0].macro, 1);
    EXPECT_EQ(table[1].macro, 2);
    EXPECT_EQ(table[2].macro, 3);
    EXPECT_EQ(table[3].macro, 100);
    EXPECT_EQ(table[29].macro, 126) << "30 entries at most";
    EXPECT_TRUE(m_trace.contains("time out of range in dayprog file"));
    EXPECT_TRUE(m_trace.contains("erratic line 5 in dayprog file 'timeschedule\\dayprog_std.asc'"));
}

TEST_F(CalendarFiles, EmptySlotsSortLast)
{
    // The two entries swap places when sorted by time, and the empty slots, whose second is
    // NO_SECOND, stay at the end.
    Write("dayprog_x.asc", "10:00:00 2\n09:00:00 1\n");
    DayProgramSlots table;
    ReadDayProgramFile(DayProgramFileName("x"), table, m_stamp);
    SortDayProgram(table);
    EXPECT_EQ(table[1].macro, 2);
    EXPECT_FALSE(table[2].valid);
    EXPECT_EQ(table[29].second, DayProgramEntry::NO_SECOND);
    // The file name is built as timeschedule\dayprog_<name>.asc with the name cut to eight
    // characters.
    EXPECT_EQ(DayProgramFileName("christmasdays"), "timeschedule\\dayprog_christma.asc");
}

}  // namespace

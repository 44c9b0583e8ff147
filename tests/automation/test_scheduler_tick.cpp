// The scheduler's pass on a clock stepped by hand: day programs at UTC seconds of day, holidays
// choosing the day program, appointments, clock jumps and edited files.
#include "AutomationTestSupport.h"
#include "CalendarScheduler.h"
#include "ScopedStopCheck.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

// One callback the scheduler made: the second of the pass that made it, the macro and the origin;
// the defaulted == lets whole vectors of them be compared by EXPECT_EQ.
struct Fired {
    int64_t time;
    int macro;
    int origin;
    bool operator==(const Fired&) const = default;
};

// Lets gtest print a failing Fired as its UTC date and time; it shares Fired's namespace, so
// argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& out, const Fired& f)
{
    const CivilTime t = UtcFields(f.time);
    return out << "{" << t.month + 1 << "-" << t.day << " " << t.hour << ":" << t.minute << ":" << t.second
               << " macro " << f.macro << " origin " << f.origin << "}";
}

class SchedulerPass : public ::testing::Test {
protected:
    void Write(const std::string& name, const std::string& content)
    {
        m_folder.write("Temp/timeschedule/" + name, content);
    }

    void Tick(int64_t now)
    {
        // now is captured by value, so each recorded Fired holds the second of the pass that fired
        // it.
        m_scheduler.Tick(now, [this, now](int macro, int origin) { m_fired.push_back({now, macro, origin}); });
    }

    // A pass per step from `from` up to and including `to`.
    void Run(int64_t from, int64_t to, int64_t step = 1)
    {
        for (int64_t now = from; now <= to; now += step)
            Tick(now);
    }

    std::vector<int> Macros() const
    {
        std::vector<int> macros;
        for (const Fired& f : m_fired)
            macros.push_back(f.macro);
        return macros;
    }

    TempProgramFolder m_folder;
    TraceCollector m_trace;
    CalendarScheduler m_scheduler;
    std::vector<Fired> m_fired;
};

TEST_F(SchedulerPass, ADayProgramEntryFiresOnceAtItsUtcSecondOfDay)
{
    for (const char* zoneName : {UTC_ZONE, BERLIN}) {
        SCOPED_TRACE(zoneName);
        ScopedTimeZone zone(zoneName);
        // A scheduler per zone, so nothing fired or loaded in the first zone's run carries into
        // the second.
        CalendarScheduler scheduler;
        std::vector<Fired> fired;
        Write("dayprog_std.asc", "08:00:00 5\n");
        // 20 s steps: no clock jump, and both 08:00:00 are passes.
        for (int64_t now = Utc(2024, 3, 4, 7, 59); now <= Utc(2024, 3, 5, 8, 1); now += 20)
            scheduler.Tick(now, [&](int macro, int origin) { fired.push_back({now, macro, origin}); });
        // 08:00 UTC under both zones: entries are UTC seconds of day, not local time.
        EXPECT_EQ(fired, (std::vector<Fired>{{Utc(2024, 3, 4, 8), 5, 1}, {Utc(2024, 3, 5, 8), 5, 1}}));
    }
}

TEST_F(SchedulerPass, StartingAfterTheEntryWaitsForTheNextDay)
{
    Write("dayprog_std.asc", "08:00:00 5\n");
    // The 7 s run starts an hour after the entry and ends at 07:59:56, 82796 s later, so the entry
    // is never due in it; the single pass at 08:00:00 then fires it.
    Run(Utc(2024, 3, 4, 9), Utc(2024, 3, 5, 7, 59, 59), 7);
    EXPECT_TRUE(m_fired.empty());
    Run(Utc(2024, 3, 5, 8), Utc(2024, 3, 5, 8));
    EXPECT_EQ(Macros(), std::vector<int>({5}));
}

TEST_F(SchedulerPass, APassOnTheEntrysSecondAtStartFiresIt)
{
    Write("dayprog_std.asc", "08:00:00 5\n");
    Tick(Utc(2024, 3, 4, 8));
    Tick(Utc(2024, 3, 4, 8));  // a second pass in the same second does no time work
    EXPECT_EQ(Macros(), std::vector<int>({5}));
}

TEST_F(SchedulerPass, ALateTickWithinAMinuteStillFiresEqualTimesInFileOrder)
{
    Write("dayprog_std.asc", "08:00:00 3\n07:00:00 1\n08:00:00 2\n08:00:00 0\n09:00:00 4\n");
    Tick(Utc(2024, 3, 4, 7, 59, 50));
    EXPECT_EQ(Macros(), std::vector<int>());
    // This pass comes 40 s after the one at 07:59:50 and fires the 08:00 entries in file order, 3
    // then 2. The 07:00 entry, already past at the first pass, does not fire, and neither does the
    // 09:00 one.
    Tick(Utc(2024, 3, 4, 8, 0, 30));
    EXPECT_EQ(Macros(), std::vector<int>({3, 2})) << "macro 0 is none";
}

TEST_F(SchedulerPass, ClockForwardSkipsAndClockBackFiresAgain)
{
    Write("dayprog_std.asc", "10:01:00 1\n10:02:00 2\n10:03:00 3\n");
    Run(Utc(2024, 3, 4, 10), Utc(2024, 3, 4, 10, 0, 30));
    Run(Utc(2024, 3, 4, 10, 2, 30), Utc(2024, 3, 4, 10, 3, 10));  // two minutes forward
    // The jump from 10:00:30 to 10:02:30 fires neither 10:01 nor 10:02, although 10:02 lies only
    // 30 s before the pass after it.
    EXPECT_EQ(Macros(), std::vector<int>({3}));
    Run(Utc(2024, 3, 4, 10, 1, 10), Utc(2024, 3, 4, 10, 3, 10));  // two minutes back
    // Going back to 10:01:10 lets one-second passes reach 10:02 and 10:03 again, so both fire a
    // second time.
    EXPECT_EQ(Macros(), std::vector<int>({3, 2, 3}));
}

TEST_F(SchedulerPass, AtMidnightEveryEntryOfTheNewDayFiresWhenDue)
{
    Write("dayprog_std.asc", "00:00:00 1\n00:00:05 2\n23:59:59 3\n");
    Run(Utc(2024, 3, 4, 23, 59, 50), Utc(2024, 3, 5, 0, 0, 10));
    EXPECT_EQ(m_fired, (std::vector<Fired>{{Utc(2024, 3, 4, 23, 59, 59), 3, 1},
                                           {Utc(2024, 3, 5), 1, 1},
                                           {Utc(2024, 3, 5, 0, 0, 5), 2, 1}}));
}

TEST_F(SchedulerPass, ARangeHolidaySelectsItsDayProgramForItsDays)
{
    for (const char* zoneName : {UTC_ZONE, BERLIN}) {
        SCOPED_TRACE(zoneName);
        ScopedTimeZone zone(zoneName);
        CalendarScheduler scheduler;
        std::vector<std::string> programs;
        // RANGE3 from 24.12.24 covers 24 to 26 December; the name christmasdays is kept as its
        // first eight letters, christma, which also names the day-program file loaded.
        Write("holiday.asc", "RANGE3 24.12.24 christmasdays\n");
        for (int64_t day = Utc(2024, 12, 23, 12); day <= Utc(2024, 12, 28, 12); day += 86400) {
            scheduler.Tick(day, [](int, int) {});
            programs.push_back(scheduler.DayProgramName());
        }
        EXPECT_EQ(programs, (std::vector<std::string>{"std", "christma", "christma", "christma", "std", "std"}));
    }
    EXPECT_TRUE(m_trace.contains("loading dayprog file 'timeschedule\\dayprog_christma.asc'"));
}

TEST_F(SchedulerPass, DailyAppointmentFiresExactlyAtItsSecondAndALateTickMissesIt)
{
    ScopedTimeZone zone(UTC_ZONE);
    Write("appoint.asc", "DAILY 08:00:00 1.1.24 7\n");
    Run(Utc(2024, 3, 4, 7, 59), Utc(2024, 3, 4, 8, 1));
    EXPECT_EQ(m_fired, (std::vector<Fired>{{Utc(2024, 3, 4, 8), 7, 2}}));
    Tick(Utc(2024, 3, 5, 7, 59, 59));
    Tick(Utc(2024, 3, 5, 8, 0, 2));
    // The next day's passes at 07:59:59 and 08:00:02 have none at 08:00:00, so the appointment
    // (origin 2) does not fire, unlike a day-program entry reached by a late pass.
    EXPECT_EQ(m_fired.size(), 1u);
}

TEST_F(SchedulerPass, WeekdayAppointmentFiresMondayToFridayOnly)
{
    ScopedTimeZone zone(UTC_ZONE);
    // Lowercase s selects no day; 06:30:00 lies on the run's minute grid, so each chosen day has a
    // pass at it.
    Write("appoint.asc", "WD:sMTWTFs 06:30:00 1.1.24 4\n");
    // 3 March 2024 is a Sunday; one pass a minute for a week.
    Run(Utc(2024, 3, 3), Utc(2024, 3, 9, 23, 59), 60);
    std::vector<int> days;
    for (const Fired& f : m_fired)
        days.push_back(int(UtcFields(f.time).day));
    EXPECT_EQ(days, std::vector<int>({4, 5, 6, 7, 8}));
}

TEST_F(SchedulerPass, EditedFilesAreReadAgainAtTheirCheck)
{
    ScopedTimeZone zone(UTC_ZONE);
    Write("dayprog_std.asc", "10:00:00 1\n");
    int64_t now = Utc(2024, 3, 4, 9, 59);
    Tick(now);
    Write("dayprog_std.asc", "10:00:00 1\n09:59:30 2\n");  // the size tells the change
    Write("appoint.asc", "MINUTELY 00:00:40 1.1.24 8\n");
    for (int i = 0; i < 50; ++i)
        Tick(++now);
    // 2 fires at 09:59:30 from the edited day program and 8 at 09:59:40 from the new appointment
    // file, so both files were read again within 30 passes after the edits.
    EXPECT_EQ(Macros(), std::vector<int>({2, 8}));
    EXPECT_TRUE(m_trace.contains("loading appoint file 'timeschedule\\appoint.asc'"));
}

// A read that ends before the end of its file (here the stop; a read error and the bound end it
// the same way) is no read of the file: the unchanged files are read again at their next checks.
TEST_F(SchedulerPass, FilesWhoseReadEndedEarlyAreReadAgain)
{
    ScopedTimeZone zone(UTC_ZONE);
    Write("dayprog_std.asc", "10:00:00 1\n");
    Write("appoint.asc", "MINUTELY 00:00:40 1.1.24 8\n");
    Write("holiday.asc", "ONETIME 4.3.24 xmas\n");
    Write("dayprog_xmas.asc", "10:00:00 2\n");
    int64_t now = Utc(2024, 3, 4, 9, 59);
    {
        // ScopedStopCheck(0) ends the first pass's reads early, so the day program stays std with
        // no valid entry, although the holiday file names xmas for this day.
        ScopedStopCheck stop(0);
        Tick(now);
    }
    EXPECT_EQ(m_scheduler.DayProgramName(), "std");
    EXPECT_FALSE(m_scheduler.DayProgram()[0].valid);
    Run(now + 1, Utc(2024, 3, 4, 10, 0, 40));
    EXPECT_EQ(m_scheduler.DayProgramName(), "xmas");
    // Later passes read the unchanged files again: 8 at 09:59:40, 2 at 10:00:00 from xmas instead
    // of std's 1, and 8 again at 10:00:40.
    EXPECT_EQ(Macros(), std::vector<int>({8, 2, 8}));
}

TEST_F(SchedulerPass, AHolidayFileWrittenLaterSwitchesTheDayProgram)
{
    Write("dayprog_xmas.asc", "12:00:30 9\n");
    int64_t now = Utc(2024, 12, 24, 12);
    Tick(now);
    EXPECT_EQ(m_scheduler.DayProgramName(), "std");
    Write("holiday.asc", "ONETIME 24.12.24 xmas\n");
    for (int i = 0; i < 40; ++i)
        Tick(++now);
    EXPECT_EQ(m_scheduler.DayProgramName(), "xmas");
    // Within 30 passes of holiday.asc appearing, xmas replaces std and its 12:00:30 entry fires 9.
    EXPECT_EQ(Macros(), std::vector<int>({9}));
}

TEST_F(SchedulerPass, AReloadRequestReadsTheFilesAgain)
{
    Write("dayprog_std.asc", "10:00:00 1\n");
    Tick(Utc(2024, 3, 4, 9));
    m_trace.clear();
    m_scheduler.RequestReload();
    Tick(Utc(2024, 3, 4, 9, 0, 1));
    // No file changed, yet the pass after the request loads all three again.
    EXPECT_TRUE(m_trace.contains("loading appoint file"));
    EXPECT_TRUE(m_trace.contains("loading holiday file"));
    EXPECT_TRUE(m_trace.contains("loading dayprog file 'timeschedule\\dayprog_std.asc'"));
}

TEST_F(SchedulerPass, MissingFilesLeaveEverythingEmpty)
{
    Run(Utc(2024, 3, 4), Utc(2024, 3, 4, 0, 0, 5));
    EXPECT_TRUE(m_fired.empty());
    EXPECT_EQ(m_scheduler.DayProgramName(), "std");
    // Missing files still leave std as the name, with no valid entry, and each unreadable file is
    // named in the trace.
    EXPECT_FALSE(m_scheduler.DayProgram()[0].valid);
    EXPECT_TRUE(m_trace.contains("can't read appoint file 'timeschedule\\appoint.asc'"));
    EXPECT_TRUE(m_trace.contains("can't read holiday file 'timeschedule\\holiday.asc'"));
    EXPECT_TRUE(m_trace.contains("can't read dayprog file 'timeschedule\\dayprog_std.asc'"));
}

}  // namespace

/*
 * Runs the calendar scheduler's pass. Tick loads any file that a reload or a change check asked
 * for. Then, once per new clock second, it decides whether the day changed or the clock was set,
 * reloads today's day program, places the next entry and pushes the macros that are due. The flags
 * for loading, day change and clock jump carry requests from one step to a later one, often to the
 * next pass. The change checks rotate over the three files, one file per pass.
 */
#include "CalendarScheduler.h"

#include "CalendarTime.h"
#include "basalt.h"

namespace {

constexpr int64_t JUMP_LIMIT = 60;  // seconds of difference that count as a set clock
constexpr int FILE_CHECKS = 3;

// True only when the file exists now and its stamp differs from the one noted at the last read; a
// file that vanished keeps what was loaded from it.
bool StampChanged(TempFileStamp& file, const FileStamp& known)
{
    const FileStamp now = file.Read();
    return now.exists && !(now == known);
}

}  // namespace

void CalendarScheduler::Tick(int64_t now, const Push& push)
{
    // The first pass, and the first pass after RequestReload cleared the flag, loads appointments
    // and holidays; exchange lets a reload asked by another thread be seen exactly once.
    if (!m_initialised.exchange(true))
        m_loadAppointments = m_loadHolidays = true;
    LoadRequestedFiles();
    if (!m_lastSecond || now != *m_lastSecond)
        HandleSecond(now, push);
    SchedulerCheckFiles();
}

void CalendarScheduler::LoadRequestedFiles()
{
    if (m_loadAppointments) {
        m_loadAppointments = false;
        TRACE("loading appoint file '%s'\n", APPOINT_FILE);
        ReadAppointFile(APPOINT_FILE, m_appointments, m_appointStamp);
    }
    if (m_loadHolidays) {
        m_loadHolidays = false;
        TRACE("loading holiday file '%s'\n", HOLIDAY_FILE);
        ReadHolidayFile(HOLIDAY_FILE, m_holidays, m_holidayStamp);
        // New holidays may change which day program applies today, so the next new second reloads
        // it and places the next entry anew.
        m_dayChanged = m_clockJumped = true;
    }
}

void CalendarScheduler::HandleSecond(int64_t now, const Push& push)
{
    const int64_t secondOfDay = SecondOfDay(now);
    if (m_lastSecond) {
        if (DayNumber(now) != DayNumber(*m_lastSecond))
            m_dayChanged = true;
        // The step between seconds of day, taken around the clock and folded to 0..43200. A normal
        // step from 86399 to 0 gives 1. Setting the clock from 10:00 (36000) to 09:58 (35880)
        // gives 86280, folded to 120, which is above the 60-second limit.
        int64_t difference = FloorMod(secondOfDay - SecondOfDay(*m_lastSecond), SECONDS_PER_DAY);
        if (difference > SECONDS_PER_DAY / 2)
            difference = SECONDS_PER_DAY - difference;
        if (difference > JUMP_LIMIT)
            m_clockJumped = true;
    } else {
        // The first second seen has no predecessor, so it counts as both a new day and a set
        // clock.
        m_dayChanged = m_clockJumped = true;
    }
    if (m_dayChanged) {
        m_dayChanged = false;
        LoadTodaysDayProgram(now);
        // On an ordinary midnight the program starts again from its first entry; entries before
        // the current second are skipped only when a jump is seen below.
        m_nextEntry = 0;
    }
    if (m_clockJumped) {
        m_clockJumped = false;
        // After a set clock the entries before the current second are skipped rather than fired;
        // an entry at exactly this second still fires.
        m_nextEntry = FirstEntryFrom(secondOfDay);
    }
    FireDayProgram(secondOfDay, push);
    FireAppointments(now, push);
    m_lastSecond = now;
}

size_t CalendarScheduler::FirstEntryFrom(int64_t secondOfDay) const
{
    // The first valid entry at or after the given second, or the size when there is none, so that
    // no more entries fire today.
    for (size_t i = 0; i < m_dayProgram.size(); ++i)
        if (m_dayProgram[i].valid && int64_t(m_dayProgram[i].second) >= secondOfDay)
            return i;
    return m_dayProgram.size();
}

void CalendarScheduler::FireDayProgram(int64_t secondOfDay, const Push& push)
{
    while (m_nextEntry < m_dayProgram.size()) {
        const DayProgramEntry& entry = m_dayProgram[m_nextEntry];
        // An invalid entry ends the program for the day: no later entry fires until the program is
        // reloaded.
        if (!entry.valid) {
            m_nextEntry = m_dayProgram.size();
            return;
        }
        // Stops at the first entry still in the future. Every entry up to and including this
        // second fires, so a late pass fires several.
        if (int64_t(entry.second) > secondOfDay)
            return;
        // An entry with macro 0 pushes nothing but is still passed.
        if (entry.macro != 0)
            push(entry.macro, MACRO_FROM_DAYPROGRAM);
        ++m_nextEntry;
    }
}

void CalendarScheduler::FireAppointments(int64_t now, const Push& push)
{
    // Every appointment is checked once per new second, and AppointmentFires decides.
    for (const Appointment& appointment : m_appointments)
        if (appointment.macro != 0 && AppointmentFires(appointment, now))
            push(appointment.macro, MACRO_FROM_APPOINTMENT);
}

void CalendarScheduler::LoadTodaysDayProgram(int64_t now)
{
    const HolidayEntry* holiday = FindHoliday(m_holidays, UtcFields(now));
    // A holiday names its own day program, and other days use the standard one; the name is cut to
    // DAYPROGRAM_NAME_SIZE characters.
    m_dayProgramName = (holiday ? holiday->dayProgram : std::string(STANDARD_DAYPROGRAM)).substr(0, DAYPROGRAM_NAME_SIZE);
    const std::string fileName = DayProgramFileName(m_dayProgramName);
    // Points the change check at the file just chosen.
    m_dayProgramFile.SetRelativeName(fileName);
    TRACE("loading dayprog file '%s'\n", fileName.c_str());
    ReadDayProgramFile(fileName, m_dayProgram, m_dayProgramStamp);
    SortDayProgram(m_dayProgram);
}

void CalendarScheduler::SchedulerCheckFiles()
{
    // Cycles 1, 2, 3, 1 and on, so each file is checked every third pass.
    m_checkCounter = m_checkCounter % FILE_CHECKS + 1;
    switch (m_checkCounter) {
    case 1:
        if (StampChanged(m_appointFile, m_appointStamp))
            m_loadAppointments = true;
        break;
    case 2:
        if (StampChanged(m_holidayFile, m_holidayStamp))
            m_loadHolidays = true;
        break;
    default:
        // A changed day program is reloaded and its next entry is placed anew at the next new
        // second; no check is made before a day program has been loaded.
        if (!m_dayProgramName.empty() && StampChanged(m_dayProgramFile, m_dayProgramStamp))
            m_dayChanged = m_clockJumped = true;
        break;
    }
}

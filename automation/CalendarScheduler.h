#pragma once
// The calendar state of the scheduler and its pass: appointments, holidays, today's day program,
// which day-program entry is next, and which file is checked for changes next. Only the thread
// that runs the passes touches it, except the reload request.

#include "Appointment.h"
#include "DayProgram.h"
#include "FileStamp.h"
#include "Holiday.h"
#include "MacroQueueEntry.h"
#include "TempFileStamp.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>

class CalendarScheduler {
public:
    using Push = std::function<void(int macro, int origin)>;

    static constexpr const char* APPOINT_FILE = "timeschedule\\appoint.asc";
    static constexpr const char* HOLIDAY_FILE = "timeschedule\\holiday.asc";
    static constexpr const char* STANDARD_DAYPROGRAM = "std";

    // One pass at time `now`: loads what is requested, does the time work once per second of the
    // clock, then checks one file for changes.
    void Tick(int64_t now, const Push& push);
    // Any thread: read appointments and holidays (and with them today's day program) again.
    void RequestReload() { m_initialised.store(false); }

    const AppointmentSlots& Appointments() const { return m_appointments; }
    const HolidaySlots& Holidays() const { return m_holidays; }
    const DayProgramSlots& DayProgram() const { return m_dayProgram; }
    const std::string& DayProgramName() const { return m_dayProgramName; }
    size_t NextEntry() const { return m_nextEntry; }

private:
    void LoadRequestedFiles();
    void HandleSecond(int64_t now, const Push& push);
    void FireDayProgram(int64_t secondOfDay, const Push& push);
    void FireAppointments(int64_t now, const Push& push);
    void LoadTodaysDayProgram(int64_t now);
    void SchedulerCheckFiles();
    size_t FirstEntryFrom(int64_t secondOfDay) const;

    AppointmentSlots m_appointments{};
    HolidaySlots m_holidays{};
    DayProgramSlots m_dayProgram{};
    std::string m_dayProgramName;
    FileStamp m_appointStamp, m_holidayStamp, m_dayProgramStamp;  // as last read
    TempFileStamp m_appointFile{APPOINT_FILE};
    TempFileStamp m_holidayFile{HOLIDAY_FILE};
    TempFileStamp m_dayProgramFile;

    std::atomic<bool> m_initialised{false};
    bool m_loadAppointments = false;
    bool m_loadHolidays = false;
    bool m_dayChanged = false;
    bool m_clockJumped = false;
    size_t m_nextEntry = 0;
    std::optional<int64_t> m_lastSecond;
    int m_checkCounter = 0;
};

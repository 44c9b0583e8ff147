#pragma once
// Appointments of "timeschedule\appoint.asc": a first moment, a recurrence kind and a macro.

#include "FileStamp.h"

#include <array>
#include <cstdint>
#include <string>

enum AppointmentKind : int {
    APPOINT_NONE = 0,
    APPOINT_ANNUAL = 1,
    APPOINT_MONTHLY = 2,
    APPOINT_WEEKLY = 3,
    APPOINT_DAILY = 4,
    APPOINT_HOURLY = 5,
    APPOINT_MINUTELY = 6,
    APPOINT_ONETIME = 7,
    APPOINT_WEEKDAYS = 128,  // plus the weekday mask (Sunday 0x40 .. Saturday 0x01)
};

struct Appointment {
    int64_t time = 0;  // the appointment's first moment
    int kind = APPOINT_NONE;
    int macro = 0;     // 0 = none
};

constexpr size_t APPOINTMENT_SLOTS = 50;
using AppointmentSlots = std::array<Appointment, APPOINTMENT_SLOTS>;

// Kind of a word of the file, compared without regard to case; "WD:sMTWTFs" gives 128 plus the
// days written in upper case. 0 for a word that is no kind.
int FindAppointmentKind(const std::string& word);
// One line: kind hh:mm:ss dd.mm.yy macro, the date and time as local time. False when erratic.
bool ParseAppointmentLine(const std::string& line, Appointment& appointment);
// True when the appointment fires at `now` (compared in UTC).
bool AppointmentFires(const Appointment& appointment, int64_t now);
// Fills the table in file order and empties the rest; all empty when the file cannot be read.
void ReadAppointFile(const std::string& relativeName, AppointmentSlots& table, FileStamp& stamp);

/*
 * Reads the appointment file into a fixed table of slots and decides whether an appointment fires
 * at a given second. ParseAppointmentLine reads the kind word, time, date and macro of one line
 * and turns the date and time into a moment through LocalToTime. AppointmentFires later matches
 * that moment against `now` by its recurrence kind, using UTC fields. ReadAppointFile empties the
 * table, then hands each line of the file to the parser through ReadCalendarLines and answers
 * whether the line was taken, erratic, or met a full table.
 */
#include "Appointment.h"

#include "CalendarLines.h"
#include "CalendarTime.h"
#include "TextScanner.h"

#include <strings.h>

namespace {

// Pairs a kind word of the file with its kind; FindAppointmentKind tries the entries in this
// order.
struct KindWord {
    const char* word;
    int kind;
};

constexpr KindWord KIND_WORDS[] = {
    {"ANNUAL", APPOINT_ANNUAL}, {"MONTHLY", APPOINT_MONTHLY},   {"WEEKLY", APPOINT_WEEKLY},   {"DAILY", APPOINT_DAILY},
    {"HOURLY", APPOINT_HOURLY}, {"MINUTELY", APPOINT_MINUTELY}, {"ONETIME", APPOINT_ONETIME},
};

// The weekday form is matched whole and without regard to case, so only the case of the seven day
// letters carries information.
constexpr char WEEKDAY_FORM[] = "WD:SMTWTFS";
constexpr size_t WEEKDAY_FORM_DAYS = 3;  // index of the first day letter
// The limit handed to TextScanner::Word for the kind word.
constexpr size_t KIND_WORD_LIMIT = 24;

// Each upper-case day letter sets its bit, from 0x40 for the first letter down to 0x01 for the
// last. For example, "WD:sMTWTFs" has upper-case letters at indices 4 to 8, giving
// 0x20|0x10|0x08|0x04|0x02 = 0x3E and kind 128 + 62 = 190. All lower case gives kind 128 with an
// empty mask, and that kind never fires.
int WeekdayFormKind(const std::string& word)
{
    if (word.size() != sizeof WEEKDAY_FORM - 1 || strcasecmp(word.c_str(), WEEKDAY_FORM) != 0)
        return APPOINT_NONE;
    int mask = 0;
    for (size_t i = WEEKDAY_FORM_DAYS; i < word.size(); ++i)
        if (word[i] >= 'A' && word[i] <= 'Z')
            mask |= 0x40 >> (i - WEEKDAY_FORM_DAYS);
    return APPOINT_WEEKDAYS + mask;
}

}  // namespace

// The named kinds are tried first, then the weekday form; APPOINT_NONE comes back when neither
// matches.
int FindAppointmentKind(const std::string& word)
{
    for (const KindWord& entry : KIND_WORDS)
        if (strcasecmp(word.c_str(), entry.word) == 0)
            return entry.kind;
    return WeekdayFormKind(word);
}

// The fields must appear in this order, for example "DAILY 07:30:00 15.03.24 12". A missing field,
// a macro above INT32_MAX, an unknown kind, or a time that LocalToTime refuses rejects the line.
// No field is range-checked here, and `appointment` is written only on success.
bool ParseAppointmentLine(const std::string& line, Appointment& appointment)
{
    TextScanner scanner(line);
    std::string word;
    uint32_t hour = 0, minute = 0, second = 0, day = 0, month = 0, year = 0, macro = 0;
    if (!scanner.Word(word, KIND_WORD_LIMIT) || !scanner.Unsigned(hour) || !scanner.Literal(':') ||
        !scanner.Unsigned(minute) || !scanner.Literal(':') || !scanner.Unsigned(second) || !scanner.Unsigned(day) ||
        !scanner.Literal('.') || !scanner.Unsigned(month) || !scanner.Literal('.') || !scanner.Unsigned(year) ||
        !scanner.Unsigned(macro) || macro > uint32_t(INT32_MAX))
        return false;
    const int kind = FindAppointmentKind(word);
    if (kind == APPOINT_NONE)
        return false;
    CivilTime fields;
    fields.year = ExpandTwoDigitYear(year);
    fields.month = int64_t(month) - 1;  // a month 0 reads as December
    fields.day = day;
    fields.hour = hour;
    fields.minute = minute;
    fields.second = second;
    const auto time = LocalToTime(fields);
    if (!time)
        return false;
    appointment = Appointment{*time, kind, int(macro)};
    return true;
}

// The moment was built from local fields, but every calendar comparison here takes UTC fields of
// both moments.
bool AppointmentFires(const Appointment& appointment, int64_t now)
{
    const int kind = appointment.kind;
    if (kind == APPOINT_NONE)
        return false;
    const bool sameSecondOfDay = SecondOfDay(now) == SecondOfDay(appointment.time);
    if (kind >= APPOINT_WEEKDAYS) {
        const int mask = kind - APPOINT_WEEKDAYS;
        // The weekday index is shifted against 0x40 as in WeekdayFormKind, so weekday 0 tests the
        // first day letter's bit.
        return sameSecondOfDay && (mask & (0x40 >> WeekdayOfDay(DayNumber(now))));
    }
    switch (kind) {
    case APPOINT_ANNUAL: {
        // Month and day must both match, so an appointment first set on 29 February fires only in
        // years that have that day.
        const CivilTime at = UtcFields(now), first = UtcFields(appointment.time);
        return sameSecondOfDay && at.month == first.month && at.day == first.day;
    }
    case APPOINT_MONTHLY:
        // Only the day of the month is compared, so a first day of 31 fires only in months with 31
        // days.
        return sameSecondOfDay && UtcFields(now).day == UtcFields(appointment.time).day;
    case APPOINT_WEEKLY:
        return sameSecondOfDay && WeekdayOfDay(DayNumber(now)) == WeekdayOfDay(DayNumber(appointment.time));
    case APPOINT_DAILY:
        return sameSecondOfDay;
    case APPOINT_HOURLY:
        // For example, a first moment at 01:02:05 UTC leaves 125 after FloorMod by 3600; it fires
        // every hour at minute 2, second 5.
        return FloorMod(now, SECONDS_PER_HOUR) == FloorMod(appointment.time, SECONDS_PER_HOUR);
    case APPOINT_MINUTELY:
        return FloorMod(now, SECONDS_PER_MINUTE) == FloorMod(appointment.time, SECONDS_PER_MINUTE);
    case APPOINT_ONETIME:
        // Only the exact second matches, so a check that skips that second misses the appointment.
        return now == appointment.time;
    default:
        return false;  // kinds 8 to 127 never fire
    }
}

// The table is emptied first, so slots from an earlier read do not survive. Lines fill the slots
// in order; a line that does not parse takes no slot and is answered Erratic. After the 50th slot
// is taken, every further line is answered Full.
void ReadAppointFile(const std::string& relativeName, AppointmentSlots& table, FileStamp& stamp)
{
    table.fill(Appointment{});
    size_t used = 0;
    ReadCalendarLines(relativeName, "appoint", stamp, [&](const std::string& text) {
        if (used == table.size())
            return CalendarLine::Full;
        Appointment appointment;
        if (!ParseAppointmentLine(text, appointment))
            return CalendarLine::Erratic;
        table[used++] = appointment;
        return CalendarLine::Taken;
    });
}

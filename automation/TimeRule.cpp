/*
 * Tests whether a moment lies inside a TimeRule's windows. EvaluateTimeRule first keeps now within
 * start..end and then picks the test for the kind. Every test finds the latest window opening at
 * or before now and checks that now lies less than duration seconds after it. Minute to week
 * periods use FloorMod on the seconds since start. Month and year rebuild the occurrence from
 * calendar fields. The weekday kinds walk day by day with WeekdayScan over the mask bits.
 */
#include "TimeRule.h"

#include "CalendarTime.h"

#include <strings.h>

namespace {

// The order matches the TimeRuleKind values, so an index is a kind.
constexpr const char* KIND_KEYWORDS[] = {
    "ONETIME", "MINUTE", "HOUR", "DAY", "WEEK", "WEEKDAY", "MONTH", "YEAR", "WD_IN_MON", "LST_WD_IN_MON",
};
// Covers kinds 0 to 4 only; ONETIME's 0 means no repetition.
constexpr int64_t PERIOD_UNITS[] = {0, SECONDS_PER_MINUTE, SECONDS_PER_HOUR, SECONDS_PER_DAY, SECONDS_PER_WEEK};

// Index 0 gives 0x40, the Sunday bit, and index 6 gives 0x01.
uint8_t DayBit(int weekday) { return uint8_t(WEEKDAY_SUNDAY >> weekday); }

// Walks day by day from an offset into a span that begins on weekday `weekday`: true when an
// enabled day's window (opened at the day's start, `duration` long) covers the offset. A window
// longer than a day reaches into the following days.
bool WeekdayScan(int64_t offset, int weekday, int64_t days, uint8_t mask, uint32_t duration)
{
    uint8_t bit = DayBit(weekday);
    for (int64_t pass = 0; pass < days; ++pass) {
        if ((mask & bit) && offset < int64_t(duration))
            return true;
        // Later days open after offset, so once the offset lies within this day nothing further
        // can cover it.
        if (offset < SECONDS_PER_DAY)
            return false;
        offset -= SECONDS_PER_DAY;
        // Wraps from the last bit, 0x01, back to 0x40. For example, with mask 0x20, weekday 0,
        // offset 1 day plus 1 h and duration 2 h, the second pass is true.
        bit = bit == 1 ? WEEKDAY_SUNDAY : uint8_t(bit >> 1);
    }
    return false;
}

// True when the latest occurrence t (before now) opens a window that still covers now.
bool InsideWindowFrom(int64_t occurrence, int64_t now, uint32_t duration)
{
    // At exactly the occurrence moment this is false.
    return occurrence < now && now - occurrence < int64_t(duration);
}

CivilTime FirstOfMonth(CivilTime fields)
{
    fields.day = 1;
    fields.hour = fields.minute = fields.second = 0;
    return fields;
}

int WeekdayOfFields(const CivilTime& fields) { return WeekdayOfDay(CivilDayNumber(fields)); }

}  // namespace

int DaysInMonth(int month, int64_t year)
{
    static constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // FloorMod maps -1 to 11, so -1 gives December's 31.
    const int m = int(FloorMod(month, 12));
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // m 1 is February, which has 29 days in Gregorian leap years.
    return DAYS[m] + (m == 1 && leap ? 1 : 0);
}

uint8_t FindTimeRuleKind(const char* keyword)
{
    if (!keyword)
        return RULE_ONETIME;
    for (uint8_t kind = 0; kind < sizeof KIND_KEYWORDS / sizeof KIND_KEYWORDS[0]; ++kind)
        if (strcasecmp(keyword, KIND_KEYWORDS[kind]) == 0)
            return kind;
    // Both a null keyword and an unknown keyword give ONETIME.
    return RULE_ONETIME;
}

bool RulePeriodic(int64_t now, int64_t start, uint32_t duration, uint8_t kind, uint8_t n)
{
    // Kinds above 4, or n 0, give period 0. For HOUR with n 2 the period is 7200, so now-start
    // 7300 wraps to 100.
    const int64_t period = kind < sizeof PERIOD_UNITS / sizeof PERIOD_UNITS[0] ? PERIOD_UNITS[kind] * n : 0;
    int64_t offset = now - start;
    // Without a period, only the single window right after start counts.
    if (period > 1)
        offset = FloorMod(offset, period);
    return offset >= 0 && offset < int64_t(duration);
}

bool RuleWeekdaysEveryNthWeek(int64_t now, int64_t start, uint32_t duration, uint8_t n, uint8_t weekdays)
{
    int64_t offset = now - start;
    if (n != 0)
        offset = FloorMod(offset, int64_t(n) * SECONDS_PER_WEEK);
    // Only possible when n is 0 and now precedes start.
    if (offset < 0)
        return false;
    // The days start at start's clock time, and the scan begins on start's weekday.
    return WeekdayScan(offset, WeekdayOfDay(DayNumber(start)), 7, weekdays, duration);
}

bool RuleEveryNthMonth(int64_t now, int64_t start, uint32_t duration, uint8_t n)
{
    const CivilTime from = UtcFields(start);
    const CivilTime at = UtcFields(now);
    // Months are 0-based. For a start in January 2020 and now in April 2020 with n 2, months is 3,
    // rounded down to 2, which gives March 2020.
    int64_t months = (at.year * 12 + at.month) - (from.year * 12 + from.month);
    if (n > 1)
        months = FloorDiv(months, n) * n;
    CivilTime occurrence = from;
    occurrence.year += FloorDiv(months, 12);
    occurrence.month += FloorMod(months, 12);
    // from.month plus up to 11 can reach 22.
    if (occurrence.month > 11) {
        occurrence.month -= 12;
        occurrence.year += 1;
    }
    return InsideWindowFrom(StandardLocalToTime(occurrence), now, duration);
}

bool RuleEveryNthYear(int64_t now, int64_t start, uint32_t duration, uint8_t n)
{
    const CivilTime from = UtcFields(start);
    int64_t years = UtcFields(now).year - from.year;
    if (n > 1)
        years = FloorDiv(years, n) * n;
    CivilTime occurrence = from;
    occurrence.year += years;
    return InsideWindowFrom(StandardLocalToTime(occurrence), now, duration);
}

bool RuleNthWeekdayInMonth(int64_t now, int64_t start, uint32_t duration, uint8_t n, uint8_t weekdays)
{
    // n 1 to 5 selects the week; any other value never matches.
    const int week = int(n) - 1;
    if (week < 0 || week > 4)
        return false;
    // Moving now back by week weeks brings it into the month's first week. For n 2 and now on 10
    // March, shifted is 3 March, and the scan begins on 1 March at start's clock time.
    const int64_t shifted = now - week * SECONDS_PER_WEEK;
    const CivilTime first = FirstOfMonth(UtcFields(shifted));
    const int64_t windowStart = StandardLocalToTime(first) + SecondOfDay(start);
    if (shifted < windowStart)
        return false;
    // The fifth week holds only days 29 onward: 2 days in a 30-day month and none in a 28-day
    // February.
    const int64_t days = week == 4 ? DaysInMonth(int(first.month), first.year) - 28 : 7;
    return WeekdayScan(shifted - windowStart, WeekdayOfFields(first), days, weekdays, duration);
}

bool RuleNthLastWeekdayInMonth(int64_t now, int64_t start, uint32_t duration, uint8_t n, uint8_t weekdays)
{
    const int week = int(n) - 1;
    if (week < 0 || week > 4)
        return false;
    const CivilTime current = UtcFields(now);
    CivilTime following = FirstOfMonth(current);
    following.month += 1;
    if (following.month > 11) {
        following.month = 0;
        following.year += 1;
    }
    // n 1 opens the last 7 days of the current month at start's clock time.
    int64_t windowStart = StandardLocalToTime(following) + SecondOfDay(start) - (week + 1) * SECONDS_PER_WEEK;
    int weekday = WeekdayOfFields(following);
    int64_t days = 7;
    if (week == 4) {
        days = DaysInMonth(int(current.month), current.year) - 28;
        // In a 31-day month days is 3, so day 1 of the next month, minus 35 days, plus 4 days,
        // gives day 1 of this month.
        windowStart += (7 - days) * SECONDS_PER_DAY;
        weekday = int((weekday + 7 - days) % 7);
    }
    if (now < windowStart)
        return false;
    return WeekdayScan(now - windowStart, weekday, days, weekdays, duration);
}

bool EvaluateTimeRule(int64_t now, const TimeRule& rule)
{
    // Both bounds are inclusive.
    if (now < rule.start || now > rule.end)
        return false;
    switch (rule.kind) {
    case RULE_ONETIME:
    case RULE_MINUTE:
    case RULE_HOUR:
    case RULE_DAY:
    case RULE_WEEK:
        return RulePeriodic(now, rule.start, rule.duration, rule.kind, rule.n);
    case RULE_WEEKDAY:
        return RuleWeekdaysEveryNthWeek(now, rule.start, rule.duration, rule.n, rule.weekdays);
    case RULE_MONTH:
        return RuleEveryNthMonth(now, rule.start, rule.duration, rule.n);
    case RULE_YEAR:
        return RuleEveryNthYear(now, rule.start, rule.duration, rule.n);
    case RULE_WD_IN_MON:
        return RuleNthWeekdayInMonth(now, rule.start, rule.duration, rule.n, rule.weekdays);
    case RULE_LST_WD_IN_MON:
        return RuleNthLastWeekdayInMonth(now, rule.start, rule.duration, rule.n, rule.weekdays);
    default:
        return false;
    }
}

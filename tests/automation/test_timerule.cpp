// Time rules: every kind, under UTC and under a zone with daylight saving. Kinds 6 to 9 read
// their occurrences as local standard time, so their windows move with the zone's offset; the
// other kinds count seconds and do not.
#include "AutomationTestSupport.h"
#include "TimeRule.h"

#include <gtest/gtest.h>

namespace {

// The bits follow ParseWeekdayMask. "-MTWTF-" yields 0x3E, "S" yields 0x40 and "------S" yields
// 0x01, so bit 6 is Sunday and bit 0 is Saturday, and 0x3E sets bits 5 to 1, Monday to Friday.
constexpr uint8_t MON_TO_FRI = 0x3E;
// Single days in the same order: Sunday is bit 6, Tuesday bit 4, Thursday bit 2 and Friday bit 1.
constexpr uint8_t SUNDAY = 0x40, TUESDAY = 0x10, THURSDAY = 0x04, FRIDAY = 0x02;

// n and weekdays default to 0 and end defaults to 2100, later than every now in the table, so the
// end limits a rule only where a case passes one.
TimeRule Rule(uint8_t kind, int64_t start, uint32_t duration, uint8_t n = 0, uint8_t weekdays = 0,
              int64_t end = Utc(2100, 1, 1))
{
    TimeRule rule;
    rule.start = start;
    rule.end = end;
    rule.duration = duration;
    rule.kind = kind;
    rule.n = n;
    rule.weekdays = weekdays;
    return rule;
}

// One evaluation with its expected answer under UTC and under Europe/Berlin; only the cases of
// kinds 6 to 9 have columns that differ.
struct RuleCase {
    const char* label;
    TimeRule rule;
    int64_t now;
    bool inUtc;
    bool inBerlin;
};

// Shared starts: 1 March 2024 10:00, Monday 4 March, Sunday 3 March, 15 January 10:00, and 1
// January 18:00, whose time of day sets the windows of kinds 8 and 9.
const int64_t MAR1_10 = Utc(2024, 3, 1, 10);  // a Friday
const int64_t MON_MAR4 = Utc(2024, 3, 4);
const int64_t SUN_MAR3 = Utc(2024, 3, 3);
// A monthly rule starting on 31 January finds no 31st in February, so 2 March is outside its
// window and 31 March inside. A yearly rule starting on 29 February 2020 falls on 1 March in 2021.
const int64_t JAN15_10 = Utc(2024, 1, 15, 10);
const int64_t AT_18 = Utc(2024, 1, 1, 18);

// Every 5 minutes from 10:00 with a 60 s window, 10:05:30 is 330 s in and 30 s into the second
// window, while 10:06 is at that window's end and outside; a now equal to end is still inside.
// March 2024's Tuesdays are 5, 12, 19 and 26 and its Fridays 1, 8, 15, 22 and 29, so the 5th last
// Friday is the 1st. Berlin reads 18:00 as 17:00 UTC, so its window is 17:00 to 19:00 UTC.
const RuleCase CASES[] = {
    // periodic kinds 0 to 4
    {"onetime inside", Rule(RULE_ONETIME, MAR1_10, 3600), Utc(2024, 3, 1, 10, 30), true, true},
    {"onetime at the window's end", Rule(RULE_ONETIME, MAR1_10, 3600), Utc(2024, 3, 1, 11), false, false},
    {"before the start", Rule(RULE_DAY, MAR1_10, 3600, 1), Utc(2024, 3, 1, 9, 59, 59), false, false},
    {"every 5 minutes", Rule(RULE_MINUTE, MAR1_10, 60, 5), Utc(2024, 3, 1, 10, 5, 30), true, true},
    {"every 5 minutes, between", Rule(RULE_MINUTE, MAR1_10, 60, 5), Utc(2024, 3, 1, 10, 6), false, false},
    {"every 2 hours", Rule(RULE_HOUR, MAR1_10, 600, 2), Utc(2024, 3, 1, 12, 5), true, true},
    {"every 2 hours, odd hour", Rule(RULE_HOUR, MAR1_10, 600, 2), Utc(2024, 3, 1, 11, 5), false, false},
    {"daily, last second", Rule(RULE_DAY, MAR1_10, 3600, 1), Utc(2024, 3, 2, 10, 59, 59), true, true},
    {"daily, window over", Rule(RULE_DAY, MAR1_10, 3600, 1), Utc(2024, 3, 2, 11), false, false},
    {"every 2 weeks", Rule(RULE_WEEK, MAR1_10, 3600, 2), Utc(2024, 3, 15, 10, 30), true, true},
    {"every 2 weeks, off week", Rule(RULE_WEEK, MAR1_10, 3600, 2), Utc(2024, 3, 8, 10, 30), false, false},
    {"n 0 is one window", Rule(RULE_DAY, MAR1_10, 3600, 0), Utc(2024, 3, 2, 10, 30), false, false},
    {"after the end", Rule(RULE_DAY, MAR1_10, 3600, 1, 0, Utc(2024, 3, 5)), Utc(2024, 3, 5, 10, 30), false, false},
    {"at the end", Rule(RULE_DAY, MAR1_10, 3600, 1, 0, Utc(2024, 3, 3, 10, 30)), Utc(2024, 3, 3, 10, 30), true, true},
    {"kind beyond the table", Rule(10, MAR1_10, 3600, 1), Utc(2024, 3, 1, 10, 30), false, false},
    {"onetime after 2038", Rule(RULE_ONETIME, Utc(2040, 6, 1), 60), Utc(2040, 6, 1, 0, 0, 30), true, true},
    {"daily across 2038", Rule(RULE_DAY, Utc(2037, 1, 1, 12), 60, 1), Utc(2045, 5, 5, 12, 0, 30), true, true},
    // kind 5: weekdays of every n-th week
    {"weekdays, Wednesday morning", Rule(RULE_WEEKDAY, MON_MAR4, 8 * 3600, 1, MON_TO_FRI), Utc(2024, 3, 6, 7, 59), true, true},
    {"weekdays, window over", Rule(RULE_WEEKDAY, MON_MAR4, 8 * 3600, 1, MON_TO_FRI), Utc(2024, 3, 6, 8), false, false},
    {"weekdays, Saturday", Rule(RULE_WEEKDAY, MON_MAR4, 8 * 3600, 1, MON_TO_FRI), Utc(2024, 3, 9, 1), false, false},
    {"every 2nd week, off week", Rule(RULE_WEEKDAY, MON_MAR4, 8 * 3600, 2, MON_TO_FRI), Utc(2024, 3, 13, 1), false, false},
    {"every 2nd week, on week", Rule(RULE_WEEKDAY, MON_MAR4, 8 * 3600, 2, MON_TO_FRI), Utc(2024, 3, 20, 1), true, true},
    {"n 0, first week only", Rule(RULE_WEEKDAY, MON_MAR4, 8 * 3600, 0, MON_TO_FRI), Utc(2024, 3, 13, 1), false, false},
    {"36 h window reaches Monday", Rule(RULE_WEEKDAY, SUN_MAR3, 36 * 3600, 1, SUNDAY), Utc(2024, 3, 4, 11, 59, 59), true, true},
    {"36 h window over", Rule(RULE_WEEKDAY, SUN_MAR3, 36 * 3600, 1, SUNDAY), Utc(2024, 3, 4, 12), false, false},
    // kind 6: every n-th month, read as local standard time (Berlin: one hour earlier, summer too)
    {"monthly", Rule(RULE_MONTH, JAN15_10, 3600, 1), Utc(2024, 3, 15, 10, 30), true, false},
    {"monthly, an hour early", Rule(RULE_MONTH, JAN15_10, 3600, 1), Utc(2024, 3, 15, 9, 30), false, true},
    {"monthly in summer: no DST", Rule(RULE_MONTH, JAN15_10, 3600, 1), Utc(2024, 7, 15, 9, 30), false, true},
    {"every 2nd month, off month", Rule(RULE_MONTH, JAN15_10, 3600, 2), Utc(2024, 2, 15, 10, 30), false, false},
    {"every 2nd month, on month", Rule(RULE_MONTH, JAN15_10, 3600, 2), Utc(2024, 3, 15, 10, 30), true, false},
    {"31st, counted from now's month", Rule(RULE_MONTH, Utc(2024, 1, 31, 10), 3600, 1), Utc(2024, 3, 2, 10, 30), false, false},
    {"31st in March", Rule(RULE_MONTH, Utc(2024, 1, 31, 10), 3600, 1), Utc(2024, 3, 31, 10, 30), true, false},
    // kind 7: every n-th year
    {"29 February rolls to 1 March", Rule(RULE_YEAR, Utc(2020, 2, 29, 12), 3600, 1), Utc(2021, 3, 1, 12, 30), true, false},
    {"29 February of a leap year", Rule(RULE_YEAR, Utc(2020, 2, 29, 12), 3600, 1), Utc(2024, 2, 29, 12, 30), true, false},
    {"every 4th year, off year", Rule(RULE_YEAR, Utc(2020, 2, 29, 12), 3600, 4), Utc(2022, 3, 1, 12, 30), false, false},
    // kind 8: chosen weekdays of the n-th week of the month (March 2024 begins on a Friday)
    {"2nd Tuesday", Rule(RULE_WD_IN_MON, AT_18, 7200, 2, TUESDAY), Utc(2024, 3, 12, 19), true, false},
    {"2nd Tuesday, Berlin's hour", Rule(RULE_WD_IN_MON, AT_18, 7200, 2, TUESDAY), Utc(2024, 3, 12, 17, 30), false, true},
    {"1st Tuesday is not the 2nd", Rule(RULE_WD_IN_MON, AT_18, 7200, 2, TUESDAY), Utc(2024, 3, 5, 19), false, false},
    {"3rd Tuesday is not the 2nd", Rule(RULE_WD_IN_MON, AT_18, 7200, 2, TUESDAY), Utc(2024, 3, 19, 19), false, false},
    {"5th Friday", Rule(RULE_WD_IN_MON, AT_18, 7200, 5, FRIDAY), Utc(2024, 3, 29, 18, 30), true, true},
    {"5th Thursday, 29 February", Rule(RULE_WD_IN_MON, AT_18, 7200, 5, THURSDAY), Utc(2024, 2, 29, 18, 30), true, true},
    {"week 0", Rule(RULE_WD_IN_MON, AT_18, 7200, 0, FRIDAY), Utc(2024, 3, 1, 18, 30), false, false},
    {"week 6", Rule(RULE_WD_IN_MON, AT_18, 7200, 6, FRIDAY), Utc(2024, 3, 1, 18, 30), false, false},
    // kind 9: chosen weekdays of the n-th last week of the month
    {"last Friday", Rule(RULE_LST_WD_IN_MON, AT_18, 7200, 1, FRIDAY), Utc(2024, 3, 29, 18, 30), true, true},
    {"last Friday, Berlin's window over", Rule(RULE_LST_WD_IN_MON, AT_18, 7200, 1, FRIDAY), Utc(2024, 3, 29, 19, 30), true, false},
    {"not the last Friday", Rule(RULE_LST_WD_IN_MON, AT_18, 7200, 1, FRIDAY), Utc(2024, 3, 22, 18, 30), false, false},
    {"2nd last Friday", Rule(RULE_LST_WD_IN_MON, AT_18, 7200, 2, FRIDAY), Utc(2024, 3, 22, 18, 30), true, true},
    {"5th last Friday is the 1st", Rule(RULE_LST_WD_IN_MON, AT_18, 7200, 5, FRIDAY), Utc(2024, 3, 1, 18, 30), true, true},
    {"last Tuesday of December", Rule(RULE_LST_WD_IN_MON, AT_18, 7200, 1, TUESDAY), Utc(2024, 12, 31, 18, 30), true, true},
    {"5th last Sunday of December", Rule(RULE_LST_WD_IN_MON, AT_18, 7200, 5, SUNDAY), Utc(2024, 12, 1, 18, 30), true, true},
    {"last week 6", Rule(RULE_LST_WD_IN_MON, AT_18, 7200, 6, FRIDAY), Utc(2024, 3, 29, 18, 30), false, false},
};

// Runs every case and compares the result with the column of the zone the caller has set.
void CheckAll(bool berlin)
{
    for (const RuleCase& c : CASES) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(EvaluateTimeRule(c.now, c.rule), berlin ? c.inBerlin : c.inUtc);
    }
}

TEST(TimeRule, EveryKindUnderUtc)
{
    ScopedTimeZone zone(UTC_ZONE);
    CheckAll(false);
}

// Same table under a zone with daylight saving: the monthly rule starting 15 January 10:00 has a
// Berlin window of 09:00 to 10:00 UTC in March and also in July, one hour from UTC whatever the
// season.
TEST(TimeRule, EveryKindUnderBerlin)
{
    ScopedTimeZone zone(BERLIN);
    CheckAll(true);
}

// Months count from 0 and are taken modulo 12 within the given year. So 12 gives January's 31, 13
// gives February 2024's 29 rather than February 2025's 28, and -1 gives December's 31. February
// has 28 days in 1900 and 29 in 2000.
TEST(TimeRule, DaysInMonthFollowsTheGregorianCalendar)
{
    struct Case {
        int month;
        int year;
        int days;
    } cases[] = {{0, 2023, 31}, {1, 2023, 28}, {1, 2024, 29}, {1, 1900, 28}, {1, 2000, 29},
                 {3, 2024, 30}, {11, 2024, 31}, {12, 2024, 31}, {13, 2024, 29}, {-1, 2024, 31}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.month << "/" << c.year);
        EXPECT_EQ(DaysInMonth(c.month, c.year), c.days);
    }
}

// Keywords match whole and in any case; "DAYS", the empty text and a null pointer match no kind
// and give 0, the same value as ONETIME.
TEST(TimeRule, KindKeywordsIgnoreCase)
{
    struct Case {
        const char* keyword;
        uint8_t kind;
    } cases[] = {{"ONETIME", 0},      {"minute", 1},   {"Hour", 2},      {"DAY", 3},
                 {"week", 4},         {"WEEKDAY", 5},  {"month", 6},     {"YEAR", 7},
                 {"wd_in_mon", 8},    {"LST_WD_IN_MON", 9}, {"DAYS", 0}, {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        EXPECT_EQ(FindTimeRuleKind(c.keyword), c.kind);
    }
    EXPECT_EQ(FindTimeRuleKind(nullptr), 0);
}

}  // namespace

#pragma once
// Recurring time windows between a first and a last moment, and the test whether a moment lies
// inside one of them. Times are 64-bit seconds since 1970-01-01 00:00 UTC.

#include <cstdint>

enum TimeRuleKind : uint8_t {
    RULE_ONETIME = 0,
    RULE_MINUTE = 1,
    RULE_HOUR = 2,
    RULE_DAY = 3,
    RULE_WEEK = 4,
    RULE_WEEKDAY = 5,
    RULE_MONTH = 6,
    RULE_YEAR = 7,
    RULE_WD_IN_MON = 8,
    RULE_LST_WD_IN_MON = 9,
};

// Weekday mask bits: Sunday 0x40 down to Saturday 0x01.
constexpr uint8_t WEEKDAY_SUNDAY = 0x40;

struct TimeRule {
    int64_t start = 0;      // first moment; also the origin of all periods
    int64_t end = 0;        // last moment
    uint32_t duration = 0;  // length of each window in seconds
    uint8_t kind = RULE_ONETIME;
    uint8_t n = 0;          // period multiplier, or which week of the month
    uint8_t weekdays = 0;
};

bool EvaluateTimeRule(int64_t now, const TimeRule& rule);
// Rule kind of a keyword, compared without regard to case; 0 for a keyword not in the table.
uint8_t FindTimeRuleKind(const char* keyword);
// Days of month 0..11 (taken modulo 12) of a full year.
int DaysInMonth(int month, int64_t year);

// The kind tests (kinds 0 to 4 share the periodic test).
bool RulePeriodic(int64_t now, int64_t start, uint32_t duration, uint8_t kind, uint8_t n);
bool RuleWeekdaysEveryNthWeek(int64_t now, int64_t start, uint32_t duration, uint8_t n, uint8_t weekdays);
bool RuleEveryNthMonth(int64_t now, int64_t start, uint32_t duration, uint8_t n);
bool RuleEveryNthYear(int64_t now, int64_t start, uint32_t duration, uint8_t n);
bool RuleNthWeekdayInMonth(int64_t now, int64_t start, uint32_t duration, uint8_t n, uint8_t weekdays);
bool RuleNthLastWeekdayInMonth(int64_t now, int64_t start, uint32_t duration, uint8_t n, uint8_t weekdays);

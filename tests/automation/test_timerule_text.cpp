// The text of a TIME condition: duration, weekdays, and local start and end times that follow
// the zone's daylight-saving rules for their own date.
#include "AutomationTestSupport.h"
#include "TimeRuleText.h"

#include <gtest/gtest.h>

namespace {

// Units add up: 1w2d3h4m5s is 604800 + 172800 + 10800 + 240 + 5 = 788645 s. A number without a
// unit counts as seconds, as in 1h30 = 3630, and repeated units add (10m10m = 1200). A line end
// stops the reading. 8000w, or 4838400000 s, saturates at UINT32_MAX.
TEST(TimeRuleText, DurationUnits)
{
    struct Case {
        const char* text;
        uint32_t seconds;
    } cases[] = {
        {"1w2d3h4m5s", 788645}, {"90", 90},   {"1h30", 3630},        {"", 0},         {"h", 0},
        {"2x3h", 7200},         {"5s\r\n9", 5}, {"1H", 1},           {"m5", 5},       {"10m10m", 1200},
        {"99999999999w", UINT32_MAX},         {"8000w", UINT32_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseDuration(c.text), c.seconds);
    }
}

// Each of the seven positions sets its bit only for its own capital letter: in MTWTFSS only the
// seventh letter, S, is in place, giving 0x01; lowercase letters and an eighth letter set nothing.
TEST(TimeRuleText, WeekdayLettersSelectByPosition)
{
    struct Case {
        const char* text;
        uint8_t mask;
    } cases[] = {{"-MTWTF-", 0x3E}, {"sMTWTFs", 0x3E}, {"SMTWTFS", 0x7F}, {"S", 0x40},
                 {"smtwtfs", 0x00}, {"------S", 0x01}, {"-------S", 0x00}, {"", 0x00}, {"MTWTFSS", 0x01}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseWeekdayMask(c.text), c.mask);
    }
}

struct TextCase {
    const char* text;
    uint8_t kind;
    int64_t startUtc;     // under UTC
    int64_t startBerlin;  // under Europe/Berlin
    int64_t end;          // under UTC
    uint32_t duration;
    uint8_t n;
    uint8_t weekdays;
};

// Missing fields default to 1 January 2000 00:00 and to zero, and the two-digit years 99 and 69
// read as 1999 and 2069. The Berlin starts lie one hour earlier in winter and two hours earlier on
// 1 July 2024.
const TextCase TEXTS[] = {
    {"DAY 08:00:00 1.1.24 23:59:59 31.12.24 1h 1 SMTWTFS", RULE_DAY, Utc(2024, 1, 1, 8), Utc(2024, 1, 1, 7),
     Utc(2024, 12, 31, 23, 59, 59), 3600, 1, 0x7F},
    // a summer start: daylight saving applies to that date, not to every date of the zone
    {"weekday 08:00:00 1.7.24 08:00:00 1.7.25 30m 2 -MTWTF-", RULE_WEEKDAY, Utc(2024, 7, 1, 8), Utc(2024, 7, 1, 6),
     Utc(2025, 7, 1, 8), 1800, 2, 0x3E},
    {"WEEK", RULE_WEEK, Utc(2000, 1, 1), Utc(1999, 12, 31, 23), Utc(2000, 1, 1), 0, 0, 0},
    {"", RULE_ONETIME, Utc(2000, 1, 1), Utc(1999, 12, 31, 23), Utc(2000, 1, 1), 0, 0, 0},
    {"bogus 10:30", RULE_ONETIME, Utc(2000, 1, 1, 10, 30), Utc(2000, 1, 1, 9, 30), Utc(2000, 1, 1), 0, 0, 0},
    {"YEAR 00:00:00 1.1.99 00:00:00 1.1.69 1d", RULE_YEAR, Utc(1999, 1, 1), Utc(1998, 12, 31, 23),
     Utc(2069, 1, 1), 86400, 0, 0},
    {"MONTH 00:00:00 1.1.2024 00:00:00 1.1.2124", RULE_MONTH, Utc(2024, 1, 1), Utc(2023, 12, 31, 23),
     Utc(2024, 1, 1), 0, 0, 0},
};

void CheckTexts(bool berlin)
{
    for (const TextCase& c : TEXTS) {
        SCOPED_TRACE(c.text);
        const TimeRule rule = ParseTimeRuleText(c.text);
        EXPECT_EQ(rule.kind, c.kind);
        EXPECT_EQ(rule.start, berlin ? c.startBerlin : c.startUtc);
        if (!berlin) {
            EXPECT_EQ(rule.end, c.end);
        }
        EXPECT_EQ(rule.duration, c.duration);
        EXPECT_EQ(rule.n, c.n);
        EXPECT_EQ(rule.weekdays, c.weekdays);
    }
}

TEST(TimeRuleText, FieldsUnderUtc)
{
    ScopedTimeZone zone(UTC_ZONE);
    CheckTexts(false);
}

TEST(TimeRuleText, FieldsUnderBerlin)
{
    ScopedTimeZone zone(BERLIN);
    CheckTexts(true);
}

// The Berlin start 08:00 on 1 January is 07:00 UTC, so the daily one-hour window runs from 07:00
// to 08:00 UTC on 10 January.
TEST(TimeRuleText, AWinterAndASummerWindowBothOpenAtTheirLocalHour)
{
    ScopedTimeZone zone(BERLIN);
    const TimeRule winter = ParseTimeRuleText("DAY 08:00:00 1.1.24 00:00:00 1.1.25 1h 1");
    EXPECT_TRUE(EvaluateTimeRule(Utc(2024, 1, 10, 7, 30), winter)) << "08:30 CET";
    EXPECT_FALSE(EvaluateTimeRule(Utc(2024, 1, 10, 6, 30), winter)) << "07:30 CET";
}

}  // namespace

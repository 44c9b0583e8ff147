// The export of the event log: its arguments, and the CSV it writes from a read-only connection.

#include "EventExportQuery.h"
#include "ScopedTimeZone.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kZone = "CET-1CEST,M3.5.0,M10.5.0/3";

struct TimeCase {
    const char* text;
    bool end;
    bool valid;
    int64_t seconds;
};

// Local days and minutes, both sides of summer time, explicit offsets, and what is refused.
const TimeCase kTimeCases[] = {
    {"2026-01-15", false, true, 1768431600},
    {"2026-01-15", true, true, 1768518000 - 1},
    {"2026-07-01T12:30", false, true, 1782901800},
    {"2026-07-01 12:30", true, true, 1782901860 - 1},
    {"2026-07-01T12:30:15Z", false, true, 1782909015},
    {"2026-07-01T12:30:15Z", true, true, 1782909015},
    {"2026-07-01T14:30:15+02:00", false, true, 1782909015},
    {"2026-07-01T12:00:15-00:30", false, true, 1782909015},
    {"2024-02-29T00:00Z", false, true, 1709164800},
    {"2026-03-29T03:00:00", false, true, 1774746000},
    {"", false, false, 0},
    {"2026-1-15", false, false, 0},
    {"2026-02-29", false, false, 0},
    {"2026-13-01", false, false, 0},
    {"2026-04-31", false, false, 0},
    {"1969-12-31", false, false, 0},
    {"2026-01-15T24:00", false, false, 0},
    {"2026-01-15T12:60", false, false, 0},
    {"2026-01-15T12", false, false, 0},
    {"2026-01-15T12:00:", false, false, 0},
    {"2026-01-15T12:00:00+1", false, false, 0},
    {"2026-01-15T12:00:00+01:00x", false, false, 0},
    {"2026-01-15 ", false, false, 0},
    {"+2026-01-15", false, false, 0},
    {"yesterday", false, false, 0},
};

TEST(EventExportArguments, ReadsTimesInTheLocalZoneOrTheirOffset)
{
    const ScopedTimeZone zone(kZone);
    for (const TimeCase& c : kTimeCases) {
        int64_t seconds = -7;
        EXPECT_EQ(ParseExportTime(c.text, c.end, seconds), c.valid) << c.text;
        EXPECT_EQ(seconds, c.valid ? c.seconds : -7) << c.text << (c.end ? " as the end" : "");
    }
}

TEST(EventExportArguments, ReadsLevelNamesAndNumbers)
{
    const struct {
        const char* text;
        bool valid;
        uint32_t levels;
    } cases[] = {
        {"ERROR", true, 1u << 3},
        {"message,Info,warning", true, 0x7},
        {"ERROR,ERROR", true, 1u << 3},
        {"0,31", true, 1u | (1u << 31)},
        {"", false, 0},
        {"INFO,", false, 0},
        {",INFO", false, 0},
        {"INFO,,ERROR", false, 0},
        {"32", false, 0},
        {"-1", false, 0},
        {"007", false, 0},
        {"FATAL", false, 0},
        {" INFO", false, 0},
    };
    for (const auto& c : cases) {
        uint32_t levels = 0xdead;
        EXPECT_EQ(ParseExportLevels(c.text, levels), c.valid) << c.text;
        EXPECT_EQ(levels, c.valid ? c.levels : 0xdead) << c.text;
    }
    EXPECT_EQ(ExportLevelName(2), "WARNING");
    EXPECT_EQ(ExportLevelName(17), "17");
}

}  // namespace

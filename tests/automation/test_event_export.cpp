// The export of the event log: its arguments, and the CSV it writes from a read-only connection.

#include "EventDatabase.h"
#include "EventExport.h"
#include "EventExportQuery.h"
#include "PipeWithoutWriter.h"
#include "ScopedTimeZone.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>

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

// ---- the CSV ----------------------------------------------------------------------------------

// An event database in a temporary program folder, written through the logger's own connection.
class ExportedDatabase {
public:
    ExportedDatabase()
    {
        int result = SQLITE_OK;
        m_writer = EventDatabase::Open(Path(), result);
        EXPECT_EQ(m_writer.PrepareTable(), SQLITE_OK);
    }
    std::string Path() const { return m_folder.file("events.db"); }
    const EventDatabase& Writer() const { return m_writer; }
    void Add(std::deque<EventRecord> records) const { ASSERT_TRUE(m_writer.WriteBatch(records, ~0u)); }

    // The export's output, or "failed: <reason>".
    std::string Export(const EventExportQuery& query = {}) const
    {
        char* buffer = nullptr;
        size_t size = 0;
        std::FILE* out = open_memstream(&buffer, &size);
        EventExport exporter;
        std::string error;
        const bool ok = exporter.Open(Path(), error) && exporter.Write(query, out, error);
        fclose(out);
        std::string text(buffer, size);
        free(buffer);
        return ok ? text : "failed: " + error;
    }

private:
    TempProgramFolder m_folder;
    EventDatabase m_writer;
};

EventRecord Event(uint32_t timestamp, uint32_t msgid, uint32_t level, std::string detail = "d")
{
    return {timestamp, msgid, "dev", std::move(detail), level, "sys", 1, 2, "u"};
}

// Winter and summer offsets, seconds across a minute, a level without a name, and texts that
// need quotes: each line as RFC 4180 has it.
TEST(EventExportCsv, WritesQuotedFieldsAndLocalOffsets)
{
    const ScopedTimeZone zone(kZone);
    ExportedDatabase db;
    db.Add({{1782909015, 7, "Amp, left", "said \"hi\"\nthen\rbye", 17, "user", 4294967295u, 0, ""},
            Event(1768431600 + 59, 1, 1),
            Event(1768431600 + 60, 2, 3),
            Event(1768431600 - 3601, 3, 0)});
    EXPECT_EQ(db.Export(), std::string(EventExport::Header()) +
                               "2026-01-14T22:59:59+01:00,3,dev,d,MESSAGE,sys,1,2,u\r\n"
                               "2026-01-15T00:00:59+01:00,1,dev,d,INFO,sys,1,2,u\r\n"
                               "2026-01-15T00:01:00+01:00,2,dev,d,ERROR,sys,1,2,u\r\n"
                               "2026-07-01T14:30:15+02:00,7,\"Amp, left\",\"said \"\"hi\"\"\nthen\rbye\",17,user,"
                               "4294967295,0,\r\n");
    const ScopedTimeZone west("XST8:30");
    EXPECT_NE(db.Export().find("2026-07-01T04:00:15-08:30,7,"), std::string::npos);
}

// The msgids of the lines after the header, in order.
std::string Msgids(const std::string& csv)
{
    std::string ids;
    for (size_t line = csv.find('\n'); line != std::string::npos && line + 1 < csv.size(); line = csv.find('\n', line + 1)) {
        const size_t first = csv.find(',', line) + 1;
        ids += (ids.empty() ? "" : " ") + csv.substr(first, csv.find(',', first) - first);
    }
    return ids;
}

TEST(EventExportCsv, TakesTheRangeAndTheLevelsAsked)
{
    ExportedDatabase db;
    db.Add({Event(100, 1, 0), Event(200, 2, 1), Event(300, 3, 2), Event(400, 4, 3), Event(500, 5, 31)});
    const struct {
        int64_t from, to;
        uint32_t levels;
        const char* msgids;
    } cases[] = {
        {0, 1000, ~0u, "1 2 3 4 5"}, {200, 1000, ~0u, "2 3 4 5"}, {0, 299, ~0u, "1 2"},
        {200, 200, ~0u, "2"},        {301, 399, ~0u, ""},         {0, 1000, 1u << 3, "4"},
        {0, 1000, 0x6, "2 3"},       {0, 1000, 1u << 31, "5"},    {0, 300, 1u << 3, ""},
    };
    for (const auto& c : cases) {
        EventExportQuery query;
        query.from = c.from;
        query.to = c.to;
        query.levels = c.levels;
        EXPECT_EQ(Msgids(db.Export(query)), c.msgids) << c.from << ".." << c.to << " levels " << c.levels;
    }
}

// A station holds a write transaction open: the export reads what was committed, changes no byte
// of the files, and the station then commits.
TEST(EventExportCsv, ReadsWhileAnotherConnectionWrites)
{
    ExportedDatabase db;
    db.Add({Event(100, 1, 1)});
    sqlite3* writer = db.Writer().Handle();
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "INSERT INTO log_messages VALUES (200, 2, 'x', 'y', 1, 'f', 0, 0, '');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    const auto size = std::filesystem::file_size(db.Path());
    const auto stamp = std::filesystem::last_write_time(db.Path());
    const std::string text = db.Export();
    EXPECT_NE(text.find(",1,dev,"), std::string::npos) << text;
    EXPECT_EQ(text.find(",2,x,"), std::string::npos) << text;
    EXPECT_EQ(std::filesystem::file_size(db.Path()), size);
    EXPECT_EQ(std::filesystem::last_write_time(db.Path()), stamp);
    EXPECT_EQ(sqlite3_exec(writer, "COMMIT;", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_NE(db.Export().find(",2,x,"), std::string::npos);
}

TEST(EventExportCsv, MakesNoFileAndNamesWhatFailed)
{
    TempProgramFolder folder;
    EventExport exporter;
    std::string error;
    EXPECT_FALSE(exporter.Open(folder.file("none.db"), error));
    EXPECT_NE(error.find(folder.file("none.db")), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(folder.file("none.db")));

    folder.write("empty.db", "");
    ASSERT_TRUE(exporter.Open(folder.file("empty.db"), error)) << error;
    std::FILE* out = tmpfile();
    EXPECT_FALSE(exporter.Write({}, out, error));
    fclose(out);
    EXPECT_NE(error.find("no such table"), std::string::npos) << error;
    EXPECT_EQ(std::filesystem::file_size(folder.file("empty.db")), 0u);
}

TEST(EventExportCsv, FindsTheStationsDatabaseAsItsSettingsName)
{
    TempProgramFolder folder;
    const std::string fallback = folder.file("Log/event.log");
    EXPECT_EQ(EventExport::StationDatabase(), fallback);
    const struct {
        const char* settings;
        std::string database;
    } cases[] = {
        {"eventlogger.period=7\r\neventlogger.file=Log\\mine.db\r\n", folder.file("Log/mine.db")},
        {"eventlogger.file=a.db\neventlogger.file=sub/b.db\n", folder.file("sub/b.db")},
        {"eventlogger.file=\r\n", fallback},
        {"eventlogger.file=../outside.db\r\n", fallback},
        {"eventlogger.file=/etc/outside.db\r\n", fallback},
    };
    for (const auto& c : cases) {
        folder.write("Kelo.INI", c.settings);
        EXPECT_EQ(EventExport::StationDatabase(), c.database) << c.settings;
    }
    // A pipe in its place is not waited for: the default database is exported.
    std::filesystem::remove(folder.file("Kelo.INI"));
    PipeWithoutWriter pipe(folder.file("Kelo.INI"));
    EXPECT_EQ(EventExport::StationDatabase(), fallback);
    EXPECT_FALSE(pipe.Opened());
}

}  // namespace

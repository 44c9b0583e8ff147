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
#include <future>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// A POSIX TZ rule: one hour east of UTC in winter and two in summer, with summer time from the
// last Sunday of March to 03:00 on the last Sunday of October, so the cases can fall on both sides
// of each change.
constexpr const char* kZone = "CET-1CEST,M3.5.0,M10.5.0/3";

// One reading of an export time: the text, whether it is read as the end of a range, whether it is
// accepted, and the seconds since 1970 it must give.
struct TimeCase {
    const char* text;
    // As an end, a text without seconds covers its whole day or minute, so it gives the last
    // second inside it: "2026-01-15" as an end is the next local midnight, 1768518000, minus one.
    // A text with seconds names one second and gives that second either way.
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
    // Held for the whole loop, so times without an offset are read in kZone whatever zone the
    // machine runs in; an explicit offset such as -00:30 is used as written.
    const ScopedTimeZone zone(kZone);
    for (const TimeCase& c : kTimeCases) {
        // A value no case expects: a refused text must leave the output as it was, so the second
        // check still sees -7.
        int64_t seconds = -7;
        EXPECT_EQ(ParseExportTime(c.text, c.end, seconds), c.valid) << c.text;
        EXPECT_EQ(seconds, c.valid ? c.seconds : -7) << c.text << (c.end ? " as the end" : "");
    }
}

// From the cases, names match without regard to case and numbers run from 0 to 31, with MESSAGE,
// INFO, WARNING and ERROR as bits 0 to 3. A repeated level is allowed; empty items, leading zeros,
// spaces and numbers past 31 are refused.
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
        // As with the times, a refused text must leave this sentinel untouched.
        uint32_t levels = 0xdead;
        EXPECT_EQ(ParseExportLevels(c.text, levels), c.valid) << c.text;
        EXPECT_EQ(levels, c.valid ? c.levels : 0xdead) << c.text;
    }
    // A level with a name prints the name; any other level prints as its number.
    EXPECT_EQ(ExportLevelName(2), "WARNING");
    EXPECT_EQ(ExportLevelName(17), "17");
}

// ---- the CSV ----------------------------------------------------------------------------------

// An event database in a temporary program folder, written through the logger's own connection.
class ExportedDatabase {
public:
    // Opens the logger's writing connection and makes its table, so each test starts from an empty
    // table in a fresh folder; the open result is not checked here.
    ExportedDatabase()
    {
        int result = SQLITE_OK;
        m_writer = EventDatabase::Open(Path(), result);
        EXPECT_EQ(m_writer.PrepareTable(), SQLITE_OK);
    }
    std::string Path() const { return m_folder.file("events.db"); }
    const EventDatabase& Writer() const { return m_writer; }
    // A failed assert inside this helper returns only from the helper, so the test is marked
    // failed but goes on.
    void Add(std::deque<EventRecord> records) const { ASSERT_TRUE(m_writer.WriteBatch(records, ~0u)); }

    // The export's output, or "failed: <reason>".
    std::string Export(const EventExportQuery& query = {}, int busyTimeoutMs = EventExport::DEFAULT_BUSY_TIMEOUT) const
    {
        return ExportOf(Path(), query, busyTimeoutMs);
    }
    // Static, so a test can export any path, such as a link or a locked file, without an
    // ExportedDatabase behind it.
    static std::string ExportOf(const std::string& path, const EventExportQuery& query = {},
                                int busyTimeoutMs = EventExport::DEFAULT_BUSY_TIMEOUT)
    {
        char* buffer = nullptr;
        size_t size = 0;
        // open_memstream gives a FILE whose bytes land in a buffer it grows; buffer and size are
        // settled only by fflush or fclose, so the text is copied after fclose.
        std::FILE* out = open_memstream(&buffer, &size);
        EventExport exporter;
        std::string error;
        // Write runs only when Open succeeded; either failure leaves its reason in error.
        const bool ok = exporter.Open(path, error, busyTimeoutMs) && exporter.Write(query, out, error);
        fclose(out);
        std::string text(buffer, size);
        free(buffer);
        return ok ? text : "failed: " + error;
    }

private:
    TempProgramFolder m_folder;
    EventDatabase m_writer;
};

// Fills a record in column order: time, msgid, device, detail, level, then fixed texts and
// numbers, so tests vary only what they check.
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
    // The first row has a comma in one text, quotes, a line feed and a carriage return in another,
    // the unnamed level 17 and the largest 32-bit number; the others lie 59 and 60 seconds after
    // local midnight of 2026-01-15 and 3601 seconds before it.
    db.Add({{1782909015, 7, "Amp, left", "said \"hi\"\nthen\rbye", 17, "user", 4294967295u, 0, ""},
            Event(1768431600 + 59, 1, 1),
            Event(1768431600 + 60, 2, 3),
            Event(1768431600 - 3601, 3, 0)});
    // Rows come out in time order, not the order added; each line ends in CRLF, a text holding a
    // comma, quote, CR or LF is quoted with its quotes doubled, and an empty text stays an empty
    // field.
    EXPECT_EQ(db.Export(), std::string(EventExport::Header()) +
                               "2026-01-14T22:59:59+01:00,3,dev,d,MESSAGE,sys,1,2,u\r\n"
                               "2026-01-15T00:00:59+01:00,1,dev,d,INFO,sys,1,2,u\r\n"
                               "2026-01-15T00:01:00+01:00,2,dev,d,ERROR,sys,1,2,u\r\n"
                               "2026-07-01T14:30:15+02:00,7,\"Amp, left\",\"said \"\"hi\"\"\nthen\rbye\",17,user,"
                               "4294967295,0,\r\n");
    // The same data read in a zone eight and a half hours west: the offset keeps its minutes, and
    // 12:30:15 UTC prints as 04:00:15.
    const ScopedTimeZone west("XST8:30");
    EXPECT_NE(db.Export().find("2026-07-01T04:00:15-08:30,7,"), std::string::npos);
}

// A text that a spreadsheet would run as a formula (or strip, for a leading tab or carriage return)
// gets an apostrophe in front, in every text column, and is then quoted as any text; `raw` writes
// it as stored. Numbers keep their sign.
TEST(EventExportCsv, GuardsTextsThatASpreadsheetRuns)
{
    // In UTC, time 200 prints as T00:03:20+00:00, which the check on the extra row expects.
    const ScopedTimeZone zone("UTC");
    struct Case {
        const char* stored;
        const char* guarded;  // the cell as written; its raw form is `stored`, quoted where needed
        const char* raw;
    };
    const Case cases[] = {
        {"=1+1", "'=1+1", "=1+1"},
        {"@SUM(A1:A9)", "'@SUM(A1:A9)", "@SUM(A1:A9)"},
        {"+cmd|' /C calc'!A0", "'+cmd|' /C calc'!A0", "+cmd|' /C calc'!A0"},
        {"-2+3", "'-2+3", "-2+3"},
        {"\tx", "'\tx", "\tx"},
        {"\rx", "\"'\rx\"", "\"\rx\""},
        {"=HYPERLINK(\"a\",\"b\")", "\"'=HYPERLINK(\"\"a\"\",\"\"b\"\")\"", "\"=HYPERLINK(\"\"a\"\",\"\"b\"\")\""},
        {"\n", "\"\n\"", "\"\n\""},
        {"a=b", "a=b", "a=b"},
        {" =1", " =1", " =1"},
    };
    ExportedDatabase db;
    std::deque<EventRecord> records;
    // Each stored text goes into all four text columns of its row, with msgid i and time 100 + i;
    // level 0 prints as MESSAGE.
    for (size_t i = 0; i < std::size(cases); ++i)
        records.push_back({uint32_t(100 + i), uint32_t(i), cases[i].stored, cases[i].stored, 0, cases[i].stored, 1, 2,
                           cases[i].stored});
    db.Add(records);
    // Written as SQL because EventRecord holds unsigned numbers: the negative numbers must come
    // out with their minus sign and no apostrophe, while a text starting with "-" is guarded.
    sqlite3_exec(db.Writer().Handle(), "INSERT INTO log_messages VALUES (200, -3, 'n', 'n', 1, 'n', -5, -2147483648, 'n');",
                 nullptr, nullptr, nullptr);
    for (const bool raw : {false, true}) {
        EventExportQuery query;
        query.raw = raw;
        const std::string csv = db.Export(query);
        for (size_t i = 0; i < std::size(cases); ++i) {
            const std::string cell = raw ? cases[i].raw : cases[i].guarded;
            // The expected line from the msgid on, so the time in front does not matter.
            const std::string line = "," + std::to_string(i) + "," + cell + "," + cell + ",MESSAGE," + cell + ",1,2," + cell + "\r\n";
            EXPECT_NE(csv.find(line), std::string::npos) << (raw ? "raw " : "") << cases[i].stored << "\n" << csv;
        }
        EXPECT_NE(csv.find("T00:03:20+00:00,-3,n,n,INFO,n,-5,-2147483648,n\r\n"), std::string::npos) << csv;
    }
}

// More rows than a chunk, many sharing a time: each chunk goes on after the last row written, so
// every row comes once, in time order.
TEST(EventExportCsv, ChunksTakeEveryRowOnce)
{
    ExportedDatabase db;
    // Two full chunks and seven rows more, so the export reads three chunks and the last is short.
    const int rows = 2 * EventExport::CHUNK_ROWS + 7;
    std::deque<EventRecord> records;
    // 1500 rows share each second, so chunk borders fall inside runs of equal times; the unique
    // number i in the seventh column shows whether any row is lost or repeated at a border.
    for (int i = 0; i < rows; ++i)
        records.push_back({uint32_t(1000 + i / 1500), uint32_t(i % 3), "dev" + std::to_string(i % 5), "d" + std::to_string(i), 1,
                           "sys", uint32_t(i), 0, ""});
    db.Add(records);
    const std::string csv = db.Export();
    std::vector<bool> seen(size_t(rows), false);
    int lines = 0;
    std::string previousTime;
    // Starts after the header line and steps from one CRLF to the next; each pass reads one row.
    for (size_t at = csv.find("\r\n") + 2; at < csv.size(); at = csv.find("\r\n", at) + 2, ++lines) {
        const std::string line = csv.substr(at, csv.find("\r\n", at) - at);
        std::vector<std::string> fields;
        // A plain split on commas works because no text in these rows holds a comma or quote.
        for (size_t from = 0, comma = 0; comma != std::string::npos; from = comma + 1)
            fields.push_back(line.substr(from, (comma = line.find(',', from)) - from));
        ASSERT_EQ(fields.size(), 9u) << line;
        const int number = std::stoi(fields[6]);
        ASSERT_TRUE(number >= 0 && number < rows && !seen[size_t(number)]) << line;
        seen[size_t(number)] = true;
        // No row's time text may sort before the one above it.
        EXPECT_LE(previousTime, fields[0]);
        previousTime = fields[0];
    }
    EXPECT_EQ(lines, rows);
}

// An output that takes nothing (a pager waiting for a key) holds no lock: while the export waits
// to write a chunk, the station's writer commits. A writer that must wait for the lock gives up at
// once.
TEST(EventExportCsv, AnOutputThatWaitsHoldsNoLock)
{
    ExportedDatabase db;
    std::deque<EventRecord> records;
    // Three chunks, so the export still has chunks to read when its output blocks.
    for (int i = 0; i < 3 * EventExport::CHUNK_ROWS; ++i)
        records.push_back(Event(uint32_t(1000 + i), uint32_t(i), 1));
    db.Add(records);

    // The output: its first write of a row waits until the test lets it go.
    struct Output {
        std::promise<void> waiting;
        std::promise<void> go;
        bool held = false;
    } output;
    cookie_io_functions_t calls{};
    calls.write = [](void* cookie, const char* data, size_t size) -> ssize_t {
        Output& o = *static_cast<Output*>(cookie);
        // The header passes; the first other write parks the export thread until go is set, and
        // held keeps later writes from waiting again.
        if (!o.held && std::string_view(data, size) != EventExport::Header()) {
            o.held = true;
            o.waiting.set_value();
            o.go.get_future().wait();
        }
        return ssize_t(size);
    };
    std::FILE* out = fopencookie(&output, "w", calls);
    // Unbuffered, so each write of the export reaches the cookie at once instead of waiting in a
    // stream buffer.
    setvbuf(out, nullptr, _IONBF, 0);
    EventExport exporter;
    std::string error;
    ASSERT_TRUE(exporter.Open(db.Path(), error)) << error;
    // The export runs on its own thread because its output will block it; only this thread touches
    // error until join.
    std::thread reader([&] { EXPECT_TRUE(exporter.Write({}, out, error)) << error; });
    output.waiting.get_future().wait();

    int result = 0;
    // A second connection, as the station opens it, with 0 as its last argument; the write below
    // must succeed while the export is parked, which it can only if the export holds no lock then.
    const EventDatabase station = EventDatabase::Open(db.Path(), result, 0);
    EXPECT_TRUE(station.WriteBatch({Event(9000, 1, 1)}, ~0u));
    // Released only after the commit, so the export was waiting through the whole write; it then
    // finishes, and join waits for it.
    output.go.set_value();
    reader.join();
    fclose(out);
}

// What keeps the export from reading is said in words a user can act on.
TEST(EventExportCsv, SaysWhyItCanNotRead)
{
    TempProgramFolder folder;
    ExportedDatabase db;
    db.Add({Event(100, 1, 1)});

    // A link at the name.
    std::filesystem::create_symlink(db.Path(), folder.file("link.db"));
    // A copy taken while a write transaction had spilled into the file: a hot journal beside it.
    {
        int result = 0;
        const EventDatabase writer = EventDatabase::Open(folder.file("busy.db"), result);
        ASSERT_EQ(writer.PrepareTable(), SQLITE_OK);
        std::deque<EventRecord> many;
        // Enough rows of 200-byte texts that the update changes far more pages than the one-page
        // cache below can hold.
        for (int i = 0; i < 3000; ++i)
            many.push_back(Event(uint32_t(i), 1, 1, std::string(200, 'x')));
        ASSERT_TRUE(writer.WriteBatch(many, ~0u));
        // With a one-page cache the uncommitted update must write changed pages into the database
        // file, their old contents sitting in the journal; copying both files then gives a
        // database whose journal has to be rolled back before it can be read.
        ASSERT_EQ(sqlite3_exec(writer.Handle(), "PRAGMA cache_size = 1; BEGIN; UPDATE log_messages SET userdata3 = detail;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        std::filesystem::copy_file(folder.file("busy.db"), folder.file("hot.db"));
        std::filesystem::copy_file(folder.file("busy.db-journal"), folder.file("hot.db-journal"));
        // Undoes the update on busy.db itself; the writer closes at the end of this block.
        sqlite3_exec(writer.Handle(), "ROLLBACK;", nullptr, nullptr, nullptr);
    }
    // Another connection holds the database for writing.
    int result = 0;
    const EventDatabase holder = EventDatabase::Open(folder.file("busy.db"), result);
    // An exclusive lock held to the end of the test, so no export can read busy.db.
    ASSERT_EQ(sqlite3_exec(holder.Handle(), "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);

    const struct {
        std::string path;
        std::string says;
    } cases[] = {
        {folder.file("link.db"), folder.file("link.db") + " is a link: not opened"},
        {folder.file(""), folder.file("") + " is not a plain file: not opened"},
        {folder.file("hot.db"),
         folder.file("hot.db") + " was not closed cleanly: start the station once, or open it with sqlite3 as its owner"},
        {folder.file("busy.db"), folder.file("busy.db") + " is locked by another connection writing it"},
    };
    // A busy timeout of 0 makes the locked case fail at once instead of waiting; the second export
    // only shows the output when a check fails.
    for (const auto& c : cases)
        EXPECT_NE(ExportedDatabase::ExportOf(c.path, {}, 0).find("failed: " + c.says), std::string::npos)
            << ExportedDatabase::ExportOf(c.path, {}, 0);
}

// The msgids of the lines after the header, in order.
std::string Msgids(const std::string& csv)
{
    // For each LF that is not the last character, the text between the next two commas is the
    // msgid of the following row; the header's LF starts the first row, and a CSV with no rows
    // gives "".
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
    // From the cases, from and to are both inclusive, and levels is a mask with bit n for level n.
    const struct {
        int64_t from, to;
        uint32_t levels;
        const char* msgids;
    } cases[] = {
        {0, 1000, ~0u, "1 2 3 4 5"}, {200, 1000, ~0u, "2 3 4 5"}, {0, 299, ~0u, "1 2"},
        {200, 200, ~0u, "2"},        {301, 399, ~0u, ""},         {0, 1000, 1u << 3, "4"},
        {0, 1000, 0x6, "2 3"},       {0, 1000, 1u << 31, "5"},    {0, 300, 1u << 3, ""},
    };
    // For example, levels 0x6 keeps levels 1 and 2, the rows with msgids 2 and 3; 0..300 with only
    // ERROR gives nothing, as the ERROR row is at 400.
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
    // BEGIN IMMEDIATE takes the write lock at once; the insert of msgid 2 stays uncommitted on
    // this connection.
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "INSERT INTO log_messages VALUES (200, 2, 'x', 'y', 1, 'f', 0, 0, '');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Size and modification time before the export, to show afterwards that it wrote nothing to
    // the file.
    const auto size = std::filesystem::file_size(db.Path());
    const auto stamp = std::filesystem::last_write_time(db.Path());
    const std::string text = db.Export();
    EXPECT_NE(text.find(",1,dev,"), std::string::npos) << text;
    EXPECT_EQ(text.find(",2,x,"), std::string::npos) << text;
    EXPECT_EQ(std::filesystem::file_size(db.Path()), size);
    EXPECT_EQ(std::filesystem::last_write_time(db.Path()), stamp);
    // The commit must succeed after the export, so the export left no lock behind; the new row
    // then shows.
    EXPECT_EQ(sqlite3_exec(writer, "COMMIT;", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_NE(db.Export().find(",2,x,"), std::string::npos);
}

TEST(EventExportCsv, MakesNoFileAndNamesWhatFailed)
{
    TempProgramFolder folder;
    EventExport exporter;
    std::string error;
    // A missing file fails to open, names its path in the error, and is not created.
    EXPECT_FALSE(exporter.Open(folder.file("none.db"), error));
    EXPECT_NE(error.find(folder.file("none.db")), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(folder.file("none.db")));

    // An empty file opens, since SQLite reads it as a database without tables; the failure comes
    // when Write queries the table, and the file stays empty.
    folder.write("empty.db", "");
    ASSERT_TRUE(exporter.Open(folder.file("empty.db"), error)) << error;
    std::FILE* out = tmpfile();
    EXPECT_FALSE(exporter.Write({}, out, error));
    fclose(out);
    EXPECT_NE(error.find("no such table"), std::string::npos) << error;
    EXPECT_EQ(std::filesystem::file_size(folder.file("empty.db")), 0u);
}

// Kelo.INI in the program folder names the database by eventlogger.file, relative to that folder;
// without it the export falls back to Log/event.log.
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
        // From the cases: backslashes act as folder separators, the last eventlogger.file wins,
        // CRLF and LF endings both work, and an empty name, one going up with .. or an absolute
        // one gives the fallback.
        folder.write("Kelo.INI", c.settings);
        EXPECT_EQ(EventExport::StationDatabase(), c.database) << c.settings;
    }
    // A pipe in its place is not waited for: the default database is exported.
    std::filesystem::remove(folder.file("Kelo.INI"));
    // A FIFO at the settings name with nobody writing it; opened for reading in the usual way it
    // would block.
    PipeWithoutWriter pipe(folder.file("Kelo.INI"));
    // Finding the database must not block on the pipe; the fallback comes back, and the pipe's
    // Opened() must report false.
    EXPECT_EQ(EventExport::StationDatabase(), fallback);
    EXPECT_FALSE(pipe.Opened());
}

}  // namespace

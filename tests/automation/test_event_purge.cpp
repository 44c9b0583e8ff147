// The purge of the event database: the oldest rows beyond the age bound and beyond the size bound
// go, in transactions of a bounded number of rows, and the newest stay. The clock is the `now`
// the tests pass.
#include "EventDatabase.h"
#include "EventPurgeSchedule.h"
#include "ScopedTimeZone.h"
#include "TestDates.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int64_t kDay = 86400;
constexpr int64_t kNow = 1800000000;  // 2027-01-15

// The first column of the first row `sql` gives, -1 without one.
int64_t Scalar(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    const int64_t value = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
    sqlite3_finalize(statement);
    return value;
}

class EventPurgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        int result = 0;
        db = EventDatabase::Open(folder.file("events.db"), result);
        ASSERT_EQ(result, SQLITE_OK);
        ASSERT_EQ(db.PrepareTable(), SQLITE_OK);
    }

    // One event every `step` seconds, the newest at `newest`.
    void Fill(int count, int64_t newest, int64_t step, size_t detailBytes = 20)
    {
        std::deque<EventRecord> records;
        for (int i = count - 1; i >= 0; --i) {
            EventRecord record;
            record.timestamp = uint32_t(newest - int64_t(i) * step);
            record.msgid = 7;
            record.device = "Lamp";
            record.detail = std::string(detailBytes, 'x');
            record.facility = "device";
            records.push_back(record);
        }
        ASSERT_TRUE(db.WriteBatch(records, 0xffffffffu));
    }

    int64_t Scalar(const std::string& sql) const { return ::Scalar(db.Handle(), sql.c_str()); }
    int64_t Rows() const { return Scalar("SELECT count(*) FROM log_messages;"); }
    int64_t Oldest() const { return Scalar("SELECT min(timestamp) FROM log_messages;"); }

    TempProgramFolder folder;
    EventDatabase db;
};

TEST_F(EventPurgeTest, AgeBoundDeletesOnlyRowsOlderThanThePeriod)
{
    struct Case {
        uint32_t periodDays;
        int64_t kept;  // of 30 rows, one a day, the newest at kNow
    };
    for (const Case& c : {Case{7, 8}, Case{1, 2}, Case{0, 30}, Case{365, 30}}) {
        SCOPED_TRACE(c.periodDays);
        sqlite3_exec(db.Handle(), "DELETE FROM log_messages;", nullptr, nullptr, nullptr);
        Fill(30, kNow, kDay);
        const EventDatabase::PurgeOutcome outcome = db.Purge({c.periodDays, 0}, kNow);
        EXPECT_TRUE(outcome.ok);
        EXPECT_EQ(outcome.rowsDeleted, 30 - c.kept);
        EXPECT_EQ(Rows(), c.kept);
        if (c.periodDays) {
            EXPECT_GE(Oldest(), kNow - int64_t(c.periodDays) * kDay);
        }
    }
}

// Also where one transaction could take every row: the bound's share is what goes, not a whole step.
TEST_F(EventPurgeTest, SizeBoundKeepsTheNewestRowsThatFit)
{
    struct Case {
        int rows;
        int rowsPerTransaction;
        int64_t leastKept;  // a quarter of the rows, less the pages' share that holds no row
    };
    for (const Case& c : {Case{20000, 500, 4000}, Case{1000, EventDatabase::DEFAULT_PURGE_ROWS, 150}}) {
        SCOPED_TRACE(c.rows);
        sqlite3_exec(db.Handle(), "DELETE FROM log_messages; PRAGMA incremental_vacuum;", nullptr, nullptr, nullptr);
        Fill(c.rows, kNow, 60, 100);
        const uint64_t full = db.UsedSize();
        const uint64_t bound = full / 4;
        const EventDatabase::PurgeOutcome outcome = db.Purge({0, bound}, kNow, c.rowsPerTransaction);
        EXPECT_TRUE(outcome.ok);
        EXPECT_EQ(outcome.sizeBefore, full);
        EXPECT_LE(outcome.sizeAfter, bound - bound / 20) << "room is left, so the next batch does not purge again";
        EXPECT_EQ(outcome.sizeAfter, db.UsedSize());
        EXPECT_EQ(Rows(), c.rows - outcome.rowsDeleted);
        // The newest stay, with no gap: what went is the oldest, and not much more than needed.
        EXPECT_EQ(Scalar("SELECT max(timestamp) FROM log_messages;"), kNow);
        EXPECT_EQ(Oldest(), kNow - (Rows() - 1) * 60);
        EXPECT_GT(Rows(), c.leastKept);
        EXPECT_FALSE(db.IsOverSize({0, bound}));
        EXPECT_FALSE(db.IsOverSize({0, 0}));
    }
}

// By age and by size alike, no transaction holds more deletions than asked; the size case would
// take everything beyond the bound in one transaction if it were not held to the limit.
TEST_F(EventPurgeTest, DeletesInTransactionsOfBoundedRows)
{
    struct Case {
        const char* name;
        int oldRows;  // 30 days old, of 100; the rest are new
        bool bySize;
        int transactions;
    };
    for (const Case& c : {Case{"age", 95, false, 10}, Case{"size", 2000, true, 0}}) {
        SCOPED_TRACE(c.name);
        sqlite3_exec(db.Handle(), "DELETE FROM log_messages; PRAGMA incremental_vacuum;", nullptr, nullptr, nullptr);
        Fill(c.oldRows, kNow - 30 * kDay, 1, 100);
        Fill(5, kNow, 1, 100);
        const EventDatabase::Bounds bounds{c.bySize ? 0u : 7u, c.bySize ? db.UsedSize() / 4 : 0u};
        // Deletions seen since the last commit, and the most any one transaction held.
        struct Counts {
            int pending = 0;
            int most = 0;
            int transactions = 0;
        } counts;
        sqlite3_update_hook(
            db.Handle(), [](void* c, int op, const char*, const char*, sqlite3_int64) {
                static_cast<Counts*>(c)->pending += op == SQLITE_DELETE ? 1 : 0;
            }, &counts);
        sqlite3_commit_hook(
            db.Handle(), [](void* p) {
                Counts& c = *static_cast<Counts*>(p);
                c.most = std::max(c.most, c.pending);
                c.transactions += c.pending > 0 ? 1 : 0;
                c.pending = 0;
                return 0;
            }, &counts);
        const EventDatabase::PurgeOutcome outcome = db.Purge(bounds, kNow, 10);
        sqlite3_commit_hook(db.Handle(), nullptr, nullptr);
        sqlite3_update_hook(db.Handle(), nullptr, nullptr);
        EXPECT_EQ(counts.most, 10);
        if (c.bySize) {
            EXPECT_GT(outcome.rowsDeleted, 1000);
        } else {
            EXPECT_EQ(outcome.rowsDeleted, 95);
            EXPECT_EQ(counts.transactions, c.transactions);
            EXPECT_EQ(Rows(), 5);
        }
    }
}

// The clock was set back: rows dated far ahead were written before the new events. The size
// bound takes the rows written first, so every new event stays; the age bound takes none of
// either, and the purge says how many rows are dated ahead.
TEST_F(EventPurgeTest, SizeBoundKeepsTheEventsWrittenLastWhateverTheirDates)
{
    TraceCollector trace;
    Fill(1500, kNow + 300 * kDay, 1, 100);
    const uint64_t bound = db.UsedSize() / 2;
    Fill(200, kNow, 60, 100);
    const EventDatabase::PurgeOutcome outcome = db.Purge({7, bound}, kNow);
    EXPECT_TRUE(outcome.ok);
    EXPECT_GT(outcome.rowsDeleted, 0);
    EXPECT_EQ(Scalar("SELECT count(*) FROM log_messages WHERE timestamp <= " + std::to_string(kNow)), 200);
    EXPECT_FALSE(db.IsOverSize({0, bound}));
    const std::vector<std::string> lines = trace.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("1500 events are dated ahead of the clock") != std::string::npos; }),
              1);
}

TEST_F(EventPurgeTest, ReadOnlyDatabaseFailsAndKeepsItsRows)
{
    Fill(10, kNow - 30 * kDay, 1);
    sqlite3_exec(db.Handle(), "PRAGMA query_only = 1;", nullptr, nullptr, nullptr);
    const EventDatabase::PurgeOutcome outcome = db.Purge({7, 0}, kNow);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.rowsDeleted, 0);
    EXPECT_EQ(Rows(), 10);
}

struct tm Local(int64_t now)
{
    const time_t seconds = time_t(now);
    struct tm local {};
    localtime_r(&seconds, &local);
    return local;
}

// Ten-minute steps over a week around each change of daylight saving: one purge at the start,
// then exactly one per local day, at the first step at or after 04:00 (05:00 where the clocks
// skip 04:00). The second zone changes at 04:00 itself.
TEST(EventPurgeScheduleTest, OncePerLocalDayAtFourWhateverDaylightSavingDoes)
{
    for (const char* zone : {"Europe/Berlin", "XST-1XDT,M3.5.0/4,M10.5.0/4"}) {
        ScopedTimeZone tz(zone);
        for (int month : {3, 10}) {
            SCOPED_TRACE(std::string(zone) + " month " + std::to_string(month));
            EventPurgeSchedule schedule;
            const int64_t start = LocalTime(2027, month, 25, 12, 0);
            EXPECT_TRUE(schedule.Due(start));
            std::map<int, int> perDay;
            int previousHour = Local(start).tm_hour;
            for (int64_t now = start + 600; now < start + 7 * 86400; now += 600) {
                const struct tm local = Local(now);
                if (schedule.Due(now)) {
                    ++perDay[local.tm_mday];
                    EXPECT_TRUE(local.tm_hour == 4 || (local.tm_hour == 5 && previousHour < 4))
                        << local.tm_mday << " " << local.tm_hour << ":" << local.tm_min;
                    EXPECT_TRUE(local.tm_min < 10 || previousHour < 4);
                }
                previousHour = local.tm_hour;
            }
            EXPECT_EQ(perDay.size(), 7u);
            for (const auto& [day, count] : perDay)
                EXPECT_EQ(count, 1) << "day " << day;
        }
    }
}

// Not tied to how long the program has run: a start before 04:00 purges, and 04:00 again.
TEST(EventPurgeScheduleTest, StartsPurgeAndTheDayStillGetsItsFourOClockPurge)
{
    ScopedTimeZone tz("UTC");
    struct Step {
        int64_t now;
        bool due;
    };
    const int64_t day = LocalTime(2027, 6, 1, 0, 0);
    const std::vector<std::vector<Step>> runs = {
        {{day + 3 * 3600 + 59 * 60, true}, {day + 4 * 3600, true}, {day + 4 * 3600 + 600, false}},
        {{day + 12 * 3600, true}, {day + 23 * 3600, false}, {day + 86400 + 3 * 3600, false},
         {day + 86400 + 4 * 3600 + 1, true}, {day + 86400 + 5 * 3600, false}},
    };
    for (const std::vector<Step>& run : runs) {
        EventPurgeSchedule schedule;
        for (const Step& step : run)
            EXPECT_EQ(schedule.Due(step.now), step.due) << step.now - day;
    }
}

// A process killed in the middle of a purge (inside its third transaction) loses no row within
// the bounds, leaves a sound database with the first two transactions' work, and the next purge
// finishes.
TEST_F(EventPurgeTest, KillDuringAPurgeLosesNoKeptRowAndTheNextPurgeFinishes)
{
    Fill(5000, kNow - 30 * kDay, 1);
    Fill(300, kNow, 60);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int result = 0;
        EventDatabase own = EventDatabase::Open(folder.file("events.db"), result);
        int deletions = 0;
        sqlite3_update_hook(
            own.Handle(), [](void* count, int, const char*, const char*, sqlite3_int64) {
                if (++*static_cast<int*>(count) == 2500)
                    raise(SIGKILL);
            }, &deletions);
        own.Purge({7, 0}, kNow, 1000);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    int result = 0;
    db = EventDatabase::Open(folder.file("events.db"), result);
    EXPECT_EQ(Scalar("SELECT count(*) FROM log_messages WHERE timestamp >= " + std::to_string(kNow - 7 * kDay)), 300);
    EXPECT_EQ(Rows(), 300 + 3000);
    EXPECT_EQ(db.Purge({7, 0}, kNow, 1000).rowsDeleted, 3000);
    EXPECT_EQ(Rows(), 300);
    sqlite3_stmt* check = nullptr;
    sqlite3_prepare_v2(db.Handle(), "PRAGMA integrity_check;", -1, &check, nullptr);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
    sqlite3_finalize(check);
}

uint64_t FileBytes(const std::string& path)
{
    return uint64_t(std::filesystem::file_size(path));
}

// The pages a large purge frees go back in steps with the writer's turn between them: deletions
// leave the file's size as it is, so the file shrinks between two calls of `goOn` only when the
// giving back is split.
TEST_F(EventPurgeTest, FreedPagesGoBackInStepsBetweenWrites)
{
    Fill(50000, kNow - 30 * kDay, 1, 200);
    Fill(10, kNow, 60);
    std::vector<uint64_t> sizes;
    const EventDatabase::PurgeOutcome outcome = db.Purge({7, 0}, kNow, EventDatabase::DEFAULT_PURGE_ROWS, [&] {
        sizes.push_back(FileBytes(folder.file("events.db")));
        return true;
    });
    EXPECT_EQ(outcome.rowsDeleted, 50000);
    ASSERT_FALSE(sizes.empty());
    EXPECT_LT(sizes.back(), sizes.front());
    EXPECT_EQ(Rows(), 10);
}

// A database of 20,000 rows, one a second up to kNow; an `older` one is made without
// incremental vacuum, as the program made it before.
EventDatabase Filled(const std::string& file, bool older)
{
    if (older) {
        sqlite3* raw = nullptr;
        sqlite3_open(file.c_str(), &raw);
        sqlite3_exec(raw, EventDatabase::CreateTableStatement().c_str(), nullptr, nullptr, nullptr);
        sqlite3_close(raw);
    }
    int result = 0;
    EventDatabase db = EventDatabase::Open(file, result);
    EXPECT_EQ(db.PrepareTable(), SQLITE_OK);
    std::deque<EventRecord> records;
    for (int i = 0; i < 20000; ++i)
        records.push_back(EventRecord{uint32_t(kNow - 20000 + i), 1, "Lamp", std::string(100, 'x'), 0, "", 0, 0, ""});
    EXPECT_TRUE(db.WriteBatch(records, 0xffffffffu));
    return db;
}

// The space of purged rows goes back to the file system: a new database vacuums incrementally;
// one made without that is compacted at its first purge and vacuums incrementally after. The
// database keeps its permission bits, and a reader open meanwhile (an export) reads the rows the
// purge kept.
TEST(EventPurgeSpaceTest, PurgedPagesGoBackToTheFileSystem)
{
    namespace fs = std::filesystem;
    for (const bool older : {false, true}) {
        SCOPED_TRACE(older ? "older database" : "new database");
        TempProgramFolder folder;
        const std::string file = folder.file("events.db");
        EventDatabase db = Filled(file, older);
        const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read;
        fs::permissions(file, mode);
        const uint64_t full = FileBytes(file);
        sqlite3* opened = nullptr;
        ASSERT_EQ(sqlite3_open_v2(file.c_str(), &opened, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        const std::unique_ptr<sqlite3, int (*)(sqlite3*)> reader(opened, sqlite3_close_v2);
        ASSERT_EQ(Scalar(reader.get(), "SELECT count(*) FROM log_messages;"), 20000);
        const EventDatabase::PurgeOutcome outcome = db.Purge({0, full / 4}, kNow);
        EXPECT_GT(outcome.rowsDeleted, 0);
        EXPECT_LE(FileBytes(file), full / 4);
        EXPECT_EQ(Scalar(db.Handle(), "PRAGMA auto_vacuum;"), 2) << "incremental";
        EXPECT_EQ(fs::status(file).permissions(), mode);
        EXPECT_EQ(Scalar(reader.get(), "SELECT count(*) FROM log_messages;"), 20000 - outcome.rowsDeleted);
    }
}

bool IsIncremental(const std::string& file)
{
    int result = 0;
    return EventDatabase::Open(file, result).IsIncremental();
}

// A database made without incremental vacuum is compacted once after a purge only when its folder
// has room for a copy of what is kept, which is then renamed over it.
// With less, the compaction is skipped and traced, the file keeps its size and its free pages are
// reused. The free-space figure is the test's.
TEST(EventPurgeSpaceTest, OlderDatabaseIsCompactedOnlyWithRoomForIt)
{
    struct Case {
        const char* name;
        int eighths;  // of the full file, free in the database's folder
        bool compacted;
    };
    for (const Case c : {Case{"no room", 1, false}, Case{"room for the copy", 2, true},
                         Case{"room", 8, true}}) {
        SCOPED_TRACE(c.name);
        TempProgramFolder folder;
        TraceCollector trace;
        const std::string file = folder.file("events.db");
        EventDatabase db = Filled(file, true);
        const uint64_t full = FileBytes(file);
        // The purge keeps at most a quarter, a little less than two eighths.
        db.SetFreeSpaceSource([&](const std::string&) { return full / 8 * uint64_t(c.eighths); });
        EXPECT_GT(db.Purge({0, full / 4}, kNow).rowsDeleted, 0);
        EXPECT_EQ(trace.contains("too little free space to compact"), !c.compacted);
        EXPECT_EQ(trace.contains("database compacted once"), c.compacted);
        EXPECT_EQ(IsIncremental(file), c.compacted);
        if (c.compacted)
            EXPECT_LE(FileBytes(file), full / 4);
        else
            EXPECT_EQ(FileBytes(file), full);
    }
}

// A stop ends the work where it is: one during the purge's deletions leaves the compaction for a
// later purge; one while the compaction writes its copy, or while it syncs the copy, ends it and
// removes the copy. The database stays as the purge left it with every kept row, and a later
// purge that deletes nothing compacts.
TEST(EventPurgeSpaceTest, AStopLeavesTheCompactionToALaterPurge)
{
    struct Case {
        const char* name;
        bool stopInPurge;
        bool (*stopInCompaction)(const TraceCollector& trace);
    };
    const Case cases[] = {
        {"stop during the purge", true, [](const TraceCollector&) { return false; }},
        {"stop while the copy is written", false, [](const TraceCollector&) { return true; }},
        {"stop while the copy is synced", false,
         [](const TraceCollector& trace) { return trace.contains("compacted copy written"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempProgramFolder folder;
        const std::string file = folder.file("events.db");
        EventDatabase db = Filled(file, true);
        const uint64_t full = FileBytes(file);
        TraceCollector trace;
        const EventDatabase::PurgeOutcome first = db.Purge(
            {0, full / 4}, kNow, 1000, [&] { return !c.stopInPurge; }, [&] { return c.stopInCompaction(trace); });
        EXPECT_GT(first.rowsDeleted, 0);
        EXPECT_EQ(trace.contains("compacting the database once"), !c.stopInPurge);
        EXPECT_EQ(trace.contains("compacting stopped"), !c.stopInPurge);
        EXPECT_FALSE(IsIncremental(file));
        EXPECT_EQ(FileBytes(file), full);
        EXPECT_FALSE(std::filesystem::exists(file + "-compact"));
        int result = 0;
        EventDatabase later = EventDatabase::Open(file, result);
        const EventDatabase::PurgeOutcome second = later.Purge({0, full / 4}, kNow);
        EXPECT_EQ(second.rowsDeleted > 0, c.stopInPurge);
        EXPECT_TRUE(IsIncremental(file));
        EXPECT_LE(FileBytes(file), full / 4);
        EXPECT_FALSE(std::filesystem::exists(file + "-compact"));
    }
}

// A row that another connection writes while the compacted copy is synced (the database is not
// locked then) is not in the copy: the copy is not put in place, the row stays, and a later purge
// compacts with it.
TEST(EventPurgeSpaceTest, ARowWrittenBesideTheCompactionIsNeverLost)
{
    TempProgramFolder folder;
    const std::string file = folder.file("events.db");
    EventDatabase db = Filled(file, true);
    const uint64_t full = FileBytes(file);
    int result = 0;
    const EventDatabase other = EventDatabase::Open(file, result);
    const EventRecord late{uint32_t(kNow), 9, "Beside", "written during the compaction", 0, "", 0, 0, ""};
    TraceCollector trace;
    bool written = false;
    db.Purge({0, full / 4}, kNow, 1000, {}, [&] {
        if (!written && trace.contains("compacted copy written"))
            written = other.WriteBatch({late}, 0xffffffffu);
        return false;
    });
    ASSERT_TRUE(written);
    EXPECT_TRUE(trace.contains("another connection wrote while the copy was made"));
    EXPECT_FALSE(IsIncremental(file));
    EXPECT_FALSE(std::filesystem::exists(file + "-compact"));
    const auto beside = [&] { return Scalar(db.Handle(), "SELECT count(*) FROM log_messages WHERE device = 'Beside';"); };
    EXPECT_EQ(beside(), 1);
    db.Purge({0, full / 4}, kNow);
    EXPECT_TRUE(IsIncremental(file));
    EXPECT_EQ(beside(), 1);
}

// Set by a test: the next rename of a file whose name ends so kills the process just after it.
std::atomic<const char*> g_killAfterRenameOf{nullptr};

bool EndsWith(const std::string& text, const char* end)
{
    const size_t size = strlen(end);
    return text.size() >= size && text.compare(text.size() - size, size, end) == 0;
}

// A process killed at any moment of the compaction leaves the database as the purge left it, or
// its compacted copy in its place, with every kept row; the next start's purge, which has nothing
// to delete, compacts it when it still is not.
TEST(EventPurgeSpaceTest, KillDuringTheCompactionIsMendedByTheNextPurge)
{
    struct Case {
        const char* name;
        bool (*killAt)(const TraceCollector& trace);  // asked at every stop check; a true kills
        const char* killAfterRenameOf;
        bool compactedByTheKilled;
    };
    const Case cases[] = {
        {"while the copy is written", [](const TraceCollector&) { return true; }, nullptr, false},
        {"while the copy is synced",
         [](const TraceCollector& trace) { return trace.contains("compacted copy written"); }, nullptr, false},
        {"just after the copy is renamed over the database", [](const TraceCollector&) { return false; },
         "-compact", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempProgramFolder folder;
        const std::string file = folder.file("events.db");
        const uint64_t full = [&] {
            const EventDatabase db = Filled(file, true);
            return FileBytes(file);
        }();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            TraceCollector trace;
            g_killAfterRenameOf = c.killAfterRenameOf;
            int result = 0;
            EventDatabase own = EventDatabase::Open(file, result);
            own.Purge({0, full / 4}, kNow, 1000, {}, [&] {
                if (c.killAt(trace))
                    raise(SIGKILL);
                return false;
            });
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        int result = 0;
        EventDatabase db = EventDatabase::Open(file, result);
        const auto rows = [&](const char* sql) { return Scalar(db.Handle(), sql); };
        const int64_t kept = rows("SELECT count(*) FROM log_messages;");
        ASSERT_LT(kept, 20000);
        EXPECT_EQ(IsIncremental(file), c.compactedByTheKilled);
        EXPECT_EQ(db.Purge({0, full / 4}, kNow).rowsDeleted, 0);
        EXPECT_TRUE(IsIncremental(file));
        EXPECT_LE(FileBytes(file), full / 4);
        EXPECT_FALSE(std::filesystem::exists(file + "-compact"));
        EXPECT_EQ(rows("SELECT count(*) FROM log_messages;"), kept);
        EXPECT_EQ(rows("SELECT max(timestamp) - min(timestamp) + 1 FROM log_messages;"), kept);
        EXPECT_EQ(rows("SELECT max(timestamp) FROM log_messages;"), kNow - 1);
        EXPECT_EQ(rows("SELECT count(*) FROM pragma_integrity_check WHERE integrity_check = 'ok';"), 1);
    }
}

}  // namespace

// The C library's rename, named by its symbol, so that the event database's rename reaches this
// first; it kills the process after a rename that a test asked for.
extern "C" __attribute__((visibility("default"))) int rename(const char* from, const char* to) noexcept
{
    using Rename = int (*)(const char*, const char*);
    static const Rename next = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    const int renamed = next(from, to);
    const char* const kill = g_killAfterRenameOf.load();
    if (renamed == 0 && kill && EndsWith(from, kill))
        raise(SIGKILL);
    return renamed;
}

// The event logger against its database, read back with the sqlite3 command-line tool: the
// table, the level filter, events from many threads, the batches at stop and at a file switch,
// the start failures that must leave the program running, and names of the database's files
// taken by what is not a plain file.
#include "CEventLogger.h"
#include "EventDatabaseVfs.h"
#include "ManualClock.h"
#include "NotPlainFile.h"
#include "PipeWithoutWriter.h"
#include "RunProgram.h"
#include "ScopedTimeZone.h"
#include "SystemJournal.h"
#include "TestSupport.h"
#include "UnreadSocket.h"

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Runs the sqlite3 tool on a database file; its standard output, or "" when it failed.
std::string Sqlite(const std::string& file, const std::string& sql)
{
    const ProgramRun run = RunProgram({"sqlite3", "-batch", "-separator", "|", file, sql});
    return run.exited && run.exitCode == 0 ? run.output : std::string();
}

const char kAllColumns[] =
    "SELECT timestamp, msgid, device, detail, level, facility, userdata1, userdata2, userdata3 "
    "FROM log_messages ORDER BY timestamp, msgid;";

struct Event {
    long timestamp;
    int msgid;
    std::string device;
    std::string detail;
    int level;
    std::string facility;
    int userdata1;
    int userdata2;
    std::string userdata3;

    void Log() const
    {
        CEventLogger::Log(timestamp, msgid, device.c_str(), detail.c_str(), level, facility.c_str(), userdata1,
                          userdata2, userdata3.c_str());
    }
    // The row as the sqlite3 tool prints it; numbers are the unsigned 32-bit values.
    std::string Row() const
    {
        std::ostringstream row;
        row << uint32_t(timestamp) << '|' << uint32_t(msgid) << '|' << device << '|' << detail << '|'
            << uint32_t(level) << '|' << facility << '|' << uint32_t(userdata1) << '|' << uint32_t(userdata2)
            << '|' << userdata3 << '\n';
        return row.str();
    }
};

Event Application(long timestamp, const std::string& detail, const std::string& facility)
{
    return Event{timestamp, 2, "Application", detail, 0, facility, 0, 0, ""};
}

class EventLoggerTest : public ::testing::Test {
protected:
    std::string File(const std::string& relative = "Log/event.log") const { return m_folder.file(relative); }
    std::string Rows(const std::string& relative = "Log/event.log") const { return Sqlite(File(relative), kAllColumns); }
    bool RowCountReaches(size_t count) const
    {
        const std::string wanted = std::to_string(count) + "\n";
        return pumpUntil([&] { return Sqlite(File(), "SELECT COUNT(*) FROM log_messages;") == wanted; });
    }

    size_t TraceCount(const std::string& text) const
    {
        size_t count = 0;
        for (const std::string& line : m_trace.lines())
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }
    // The timestamps in the order the rows were written.
    std::string WrittenOrder() const
    {
        return Sqlite(File(), "SELECT group_concat(timestamp, ',') FROM (SELECT timestamp FROM log_messages ORDER BY rowid);");
    }

    // The writer purges by this clock: the tests' events are younger than the period.
    ManualClock m_clock{1700100000};
    TempProgramFolder m_folder;
    TraceCollector m_trace;
};

// A second connection that holds the database's exclusive lock, as a viewer in a transaction
// does, until Release.
class ExclusiveLock {
public:
    explicit ExclusiveLock(const std::string& file)
    {
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        m_db.reset(db);
        m_held = sqlite3_exec(db, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    bool Held() const { return m_held; }
    void Release()
    {
        sqlite3_exec(m_db.get(), "COMMIT;", nullptr, nullptr, nullptr);
        m_db.reset();
    }

private:
    struct Closer {
        void operator()(sqlite3* db) const { sqlite3_close(db); }
    };
    std::unique_ptr<sqlite3, Closer> m_db;
    bool m_held = false;
};

// Logs the timestamps first..last (one event each) and returns them as the rows list them.
std::string LogSeries(long first, long last)
{
    std::string order;
    for (long t = first; t <= last; ++t) {
        Application(t, "Projectchange", "demo.pn").Log();
        order += (order.empty() ? "" : ",") + std::to_string(t);
    }
    return order;
}

TEST_F(EventLoggerTest, TableIsCreatedWithItsColumnsAndKey)
{
    CEventLogger logger(1h);
    logger.SetFile("");
    ASSERT_NE(logger.GetDatabase(), nullptr);
    EXPECT_TRUE(m_trace.contains("EventLogger: Logging successfully started!\n"));
    EXPECT_EQ(logger.GetRelativeFileName(), ".\\Log\\event.log");
    EXPECT_EQ(Sqlite(File(), ".schema log_messages"),
              "CREATE TABLE log_messages ( timestamp INTEGER, msgid INTEGER, device TEXT, detail TEXT, "
              "level INTEGER, facility TEXT, userdata1 INTEGER, userdata2 INTEGER, userdata3 TEXT, "
              "PRIMARY KEY (timestamp, msgid, device, detail) );\n");
}

// Many threads log at once while the writer runs on its own period; only the filtered levels
// reach the table, with every column as it was handed over.
TEST_F(EventLoggerTest, EventsFromSeveralThreadsAreWrittenInBatchesByLevel)
{
    CEventLogger logger(50ms);
    logger.SetFilterText("INFO,ERROR");
    logger.SetFile("");
    ASSERT_NE(logger.GetDatabase(), nullptr);

    constexpr int threads = 8;
    constexpr int perThread = 40;
    auto event = [](int thread, int i) {
        return Event{1700000000L + i, thread * 1000 + i, "Dev" + std::to_string(thread), "event " + std::to_string(i),
                     i % 4, "facility " + std::to_string(i), thread, -i, "extra " + std::to_string(thread)};
    };
    std::vector<std::thread> loggers;
    for (int t = 0; t < threads; ++t)
        loggers.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i)
                event(t, i).Log();
        });
    for (auto& thread : loggers)
        thread.join();

    ASSERT_TRUE(RowCountReaches(threads * perThread / 2)) << "the writer writes without a stop";
    std::string expected;
    for (int i = 0; i < perThread; ++i)
        for (int t = 0; t < threads; ++t)
            if (i % 4 == 1 || i % 4 == 3)
                expected += event(t, i).Row();
    EXPECT_EQ(Rows(), expected);
}

// Each case: the filter text set (none = the initial filter), how it reads back, and which
// of the levels 0..4, 31, 32 and -1 get written.
struct FilterCase {
    const char* name;
    const char* text;
    const char* readBack;
    const char* writtenLevels;
};

void PrintTo(const FilterCase& c, std::ostream* out)
{
    *out << c.name;
}

class EventLoggerFilter : public EventLoggerTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(EventLoggerFilter, FilterTextSelectsTheWrittenLevels)
{
    const FilterCase& c = GetParam();
    CEventLogger logger(1h);
    if (c.text)
        logger.SetFilterText(c.text);
    EXPECT_EQ(logger.GetFilterText(), c.readBack);
    logger.SetFile("");
    for (int level : {0, 1, 2, 3, 4, 31, 32, -1})
        Event{1000 + level, level, "Filter", "level", level, "", 0, 0, ""}.Log();
    logger.Stop();
    std::string levels = Sqlite(File(), "SELECT group_concat(level, ',') FROM (SELECT level FROM log_messages ORDER BY level);");
    EXPECT_EQ(levels, std::string(c.writtenLevels) + "\n");
}

// Rows of the default file, one every `step` seconds up to `newest`, written before the logger starts.
void FillDefaultFile(const TempProgramFolder& folder, int count, int64_t newest, int64_t step, size_t detailBytes = 10)
{
    std::filesystem::create_directories(folder.file("Log"));
    int result = 0;
    const EventDatabase database = EventDatabase::Open(folder.file("Log/event.log"), result);
    ASSERT_EQ(database.PrepareTable(), SQLITE_OK);
    std::deque<EventRecord> records;
    for (int i = count - 1; i >= 0; --i)
        records.push_back(EventRecord{uint32_t(newest - i * step), 2, "Application", std::string(detailBytes, 'd'), 0,
                                      "demo.pn", 0, 0, ""});
    ASSERT_TRUE(database.WriteBatch(records, CEventLogger::ALL_LEVELS));
}

// The writer purges at its start and again at 04:00 of a later day, with no restart between.
TEST_F(EventLoggerTest, WriterPurgesAtTheStartAndAtFourOClock)
{
    ScopedTimeZone tz("UTC");
    const int64_t noon = 1700136000;  // 2023-11-16 12:00 UTC
    m_clock.Set(noon);
    FillDefaultFile(m_folder, 20, noon, 86400);  // one a day: 8 within 7 days
    CEventLogger logger(5ms);
    logger.SetFile("");
    ASSERT_TRUE(RowCountReaches(8));
    EXPECT_EQ(TraceCount("event log purge: 12 rows deleted"), 1u);

    m_clock.Set(noon + 86400);  // the next day at noon: its 04:00 has passed
    ASSERT_TRUE(RowCountReaches(7));
    m_clock.Set(noon + 86400 + 3600);  // once that day only
    m_clock.Set(noon + 2 * 86400 - 9 * 3600);  // 03:00 of the day after
    ASSERT_TRUE(pumpUntil([&] { return TraceCount("event log purge:") == 2; }));
    EXPECT_EQ(Sqlite(File(), "SELECT count(*) FROM log_messages;"), "7\n");
}

// A log that passes its size is purged between batches down to the newest rows that fit, while
// the events go on being written.
TEST_F(EventLoggerTest, WriterPurgesWhenTheFilesPassTheSize)
{
    FillDefaultFile(m_folder, 100, m_clock.Now(), 1);
    CEventLogger logger(5ms);
    logger.SetPeriod(0);
    logger.SetFileSize(200000);
    logger.SetFile("");
    const long last = long(m_clock.Now()) + 4000;
    for (long t = m_clock.Now() + 1; t <= last; ++t)
        Event{t, 9, "Lamp", std::string(200, 'x'), 1, "device", 0, 0, ""}.Log();
    ASSERT_TRUE(pumpUntil([&] {
        return Sqlite(File(), "SELECT max(timestamp) FROM log_messages;") == std::to_string(last) + "\n" &&
               TraceCount("rows deleted") > TraceCount("purge: 0 rows deleted");
    }));
    logger.Stop();
    int result = 0;
    const EventDatabase database = EventDatabase::Open(File(), result);
    EXPECT_LE(database.UsedSize(), 200000u);
    const int64_t kept = std::stoll(Sqlite(File(), "SELECT count(*) FROM log_messages;"));
    EXPECT_EQ(Sqlite(File(), "SELECT min(timestamp) FROM log_messages;"), std::to_string(last - kept + 1) + "\n");
}

// A size bound below what the log takes without events is said once, at the start; the writes
// after it find nothing to purge and purge nothing.
TEST_F(EventLoggerTest, ABoundBelowTheEmptyLogIsTracedOnceNotAtEveryWrite)
{
    CEventLogger logger(5ms);
    logger.SetPeriod(0);
    logger.SetFileSize(100);
    logger.SetFilterText("ERROR");
    logger.SetFile("");
    // Each filtered event is handled by one pass of the writer and written to no row.
    for (long t = 1700000001; t <= 1700000004; ++t) {
        Application(t, "Filtered", "demo.pn").Log();
        ASSERT_TRUE(pumpUntil([&] { return CEventLogger::Log(0, 0, "", "", 0, "", 0, 0, "") == t; }));
    }
    logger.Stop();
    EXPECT_EQ(TraceCount("eventlogger.filesize=100 is below the "), 1u);
    EXPECT_LE(TraceCount("purge: 0 rows deleted"), 1u);  // the start's purge
}

INSTANTIATE_TEST_SUITE_P(Cases, EventLoggerFilter,
                         ::testing::Values(FilterCase{"Initial", nullptr, "MESSAGE,INFO,WARNING,ERROR", "0,1,2,3,4,31"},
                                           FilterCase{"TwoLevels", "INFO,ERROR", "INFO,ERROR", "1,3"},
                                           FilterCase{"LevelOrder", "ERROR,MESSAGE,ERROR", "MESSAGE,ERROR", "0,3"},
                                           FilterCase{"BlankBeforeName", "WARNING, INFO", "WARNING", "2"},
                                           FilterCase{"CaseMatters", "info", "", ""},
                                           FilterCase{"Empty", "", "", ""}),
                         [](const ::testing::TestParamInfo<FilterCase>& info) { return info.param.name; });

// Events logged shortly before a stop or a file switch reach the file in force when they were
// logged: the writer runs a last batch before it ends.
TEST_F(EventLoggerTest, StopAndFileSwitchWriteWhatIsQueued)
{
    CEventLogger logger(1h);
    logger.SetFile("");
    Event before = Application(1700000001, "User logged in", "admin");
    before.Log();
    logger.SetFile("Log\\second.log");
    ASSERT_NE(logger.GetDatabase(), nullptr);
    EXPECT_EQ(logger.GetRelativeFileName(), ".\\Log\\second.log");
    Event after = Application(1700000002, "User logged out", "admin");
    after.Log();
    logger.Stop();
    EXPECT_EQ(logger.GetDatabase(), nullptr);
    EXPECT_EQ(Rows(), before.Row());
    EXPECT_EQ(Rows("Log/second.log"), after.Row());
}

TEST_F(EventLoggerTest, SecondEventWithTheSameKeyIsDroppedAndTraced)
{
    CEventLogger logger(1h);
    logger.SetFile("");
    Event first = Application(1700000100, "User logged in", "anna");
    first.Log();
    Application(1700000100, "User logged in", "bert").Log();
    Application(1700000101, "User logged in", "bert").Log();
    logger.Stop();
    EXPECT_EQ(Rows(), first.Row() + Application(1700000101, "User logged in", "bert").Row());
    EXPECT_TRUE(m_trace.contains("UNIQUE constraint failed"));
}

TEST_F(EventLoggerTest, LogReturnsTheLastHandledTimestampAndIgnoresTimestampZero)
{
    CEventLogger logger(1h);
    logger.SetFile("");
    Application(1700000200, "Start", "1.0").Log();
    logger.Stop();
    EXPECT_EQ(CEventLogger::Log(0, 2, "Application", "ignored", 0, "", 0, 0, ""), 1700000200);
    logger.SetFile("");
    logger.Stop();
    EXPECT_EQ(Rows(), Application(1700000200, "Start", "1.0").Row());
}

// The event database's file system with one change while this lives: it counts the sleeps of
// connections that wait for a lock another connection holds, and holds them in their sleep until
// released. Made before the logger starts and gone after it stops, so that no connection uses the
// file system while it changes.
class LockWaitCountingVfs {
public:
    LockWaitCountingVfs() : m_vfs(EventDatabaseVfs::Get()), m_sleep(m_vfs->xSleep)
    {
        s_sleep = m_sleep;
        s_sleeps = 0;
        s_held = true;
        m_vfs->xSleep = [](sqlite3_vfs* vfs, int microseconds) {
            s_sleeps++;
            s_sleeps.notify_all();
            s_held.wait(true);
            return s_sleep(vfs, microseconds);
        };
    }
    ~LockWaitCountingVfs()
    {
        Release();
        m_vfs->xSleep = m_sleep;
    }
    LockWaitCountingVfs(const LockWaitCountingVfs&) = delete;
    LockWaitCountingVfs& operator=(const LockWaitCountingVfs&) = delete;

    // Until a connection sleeps in its wait for a lock.
    void WaitForLockWait() const { s_sleeps.wait(0); }
    void Release()
    {
        s_held = false;
        s_held.notify_all();
    }

private:
    using Sleep = int (*)(sqlite3_vfs*, int);
    static inline Sleep s_sleep = nullptr;
    static inline std::atomic<int> s_sleeps{0};
    static inline std::atomic<bool> s_held{false};
    sqlite3_vfs* const m_vfs;
    const Sleep m_sleep;
};

// While the writer waits for a database another connection holds, callers of Log go on.
TEST_F(EventLoggerTest, LogNeverWaitsForTheDisk)
{
    LockWaitCountingVfs vfs;
    CEventLogger logger(20ms);
    logger.SetFile("");
    sqlite3* blocker = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &blocker), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(blocker, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);

    Application(1700000300, "Start", "first").Log();
    vfs.WaitForLockWait();  // the writer has taken the batch and waits for the lock
    // The writer's wait lasts until it is released below: a Log that waited for the writer
    // would not end.
    Application(1700000301, "Start", "second").Log();
    vfs.Release();

    sqlite3_exec(blocker, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(blocker);
    logger.Stop();
    EXPECT_EQ(Rows(), Application(1700000300, "Start", "first").Row() + Application(1700000301, "Start", "second").Row());
}

// A batch that meets a lock goes back to the queue and is written at a later write: every
// event arrives once, in the order logged.
TEST_F(EventLoggerTest, EventsLoggedWhileAnotherConnectionHoldsTheLockAllArrive)
{
    CEventLogger logger(20ms);
    logger.SetBusyTimeout(20ms);
    logger.SetFile("");
    ASSERT_NE(logger.GetDatabase(), nullptr);
    ExclusiveLock lock(File());
    ASSERT_TRUE(lock.Held());

    std::string order = LogSeries(1700001000, 1700001049);
    ASSERT_TRUE(pumpUntil([&] { return TraceCount("events kept for the next write") >= 2; }))
        << "the writer has met the lock twice";
    order += "," + LogSeries(1700001050, 1700001099);
    lock.Release();

    ASSERT_TRUE(RowCountReaches(100));
    logger.Stop();
    EXPECT_EQ(WrittenOrder(), order + "\n");
    EXPECT_FALSE(m_trace.contains("UNIQUE constraint failed")) << "no event was written twice";
}

// The table check meets the lock at the start: logging starts once the lock is gone.
TEST_F(EventLoggerTest, LockHeldAtTheStartDelaysLogging)
{
    ExclusiveLock lock(File());
    ASSERT_TRUE(lock.Held());
    CEventLogger logger(20ms);
    logger.SetBusyTimeout(20ms);
    logger.SetFile("");
    EXPECT_NE(logger.GetDatabase(), nullptr);
    EXPECT_EQ(logger.GetRelativeFileName(), ".\\Log\\event.log");
    EXPECT_FALSE(m_trace.contains("EventLogger: Start Logging failed!!\n"));
    std::string order = LogSeries(1700002000, 1700002009);
    ASSERT_TRUE(pumpUntil([&] { return TraceCount("the start is tried again") >= 2; }));
    EXPECT_FALSE(m_trace.contains("EventLogger: Logging successfully started!\n"));
    lock.Release();

    ASSERT_TRUE(RowCountReaches(10));
    EXPECT_TRUE(m_trace.contains("EventLogger: Logging successfully started!\n"));
    logger.Stop();
    EXPECT_EQ(WrittenOrder(), order + "\n");
}

// The batch being written counts in the queue's limit: while the writer holds the first event in
// its wait for a lock, the queue keeps the newest QUEUE_LIMIT - 1 of the events logged meanwhile;
// the oldest beyond go and are counted, the rest arrive.
TEST_F(EventLoggerTest, QueueThatFillsWhileLockedDropsAndCountsTheOldest)
{
    constexpr long first = 1600000000;
    m_clock.Set(first);
    LockWaitCountingVfs vfs;
    CEventLogger logger(20ms);
    logger.SetFile("");
    ExclusiveLock lock(File());
    ASSERT_TRUE(lock.Held());
    constexpr size_t extra = 25;
    constexpr long last = first + long(CEventLogger::QUEUE_LIMIT + extra) - 1;
    LogSeries(first, first);
    vfs.WaitForLockWait();  // the writer has taken the first event
    LogSeries(first + 1, last);
    ASSERT_TRUE(m_trace.contains("queue full, the oldest events are dropped"));
    lock.Release();
    vfs.Release();  // the writer writes the first event now

    // No reader polls the file meanwhile: its locks would fail the big batch's commit again and
    // again. The stop writes what is still queued.
    logger.Stop();
    ASSERT_EQ(Sqlite(File(), "SELECT COUNT(*) FROM log_messages;"), std::to_string(CEventLogger::QUEUE_LIMIT) + "\n");
    EXPECT_EQ(Sqlite(File(), "SELECT MIN(timestamp), MAX(timestamp) FROM log_messages WHERE timestamp > " +
                                 std::to_string(first) + ";"),
              std::to_string(first + long(extra) + 1) + "|" + std::to_string(last) + "\n");
    size_t dropped = 0;
    for (const std::string& line : m_trace.lines())
        if (line.find("events were dropped from a full queue") != std::string::npos)
            dropped += std::stoul(line.substr(line.find(": ") + 2));
    EXPECT_EQ(dropped, extra);
}

// A batch as big as the queue's limit counts in it only while it is being written: once it is
// written, or put back in the queue, the events logged afterwards are kept (with the newest of the
// batch, up to the limit) and written.
class EventLoggerBigBatch : public EventLoggerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(EventLoggerBigBatch, EventsAfterItAreKept)
{
    const bool locked = GetParam();
    CEventLogger logger(1h);
    logger.SetBusyTimeout(20ms);
    logger.SetFile("");
    std::optional<ExclusiveLock> lock;
    if (locked) {
        ASSERT_TRUE(lock.emplace(File()).Held());
    }
    constexpr long first = 1500000000;
    constexpr long bigLast = first + long(CEventLogger::QUEUE_LIMIT) - 1;
    LogSeries(first, bigLast);
    logger.Stop();  // writes the big batch, or puts it back while the lock is held
    const std::string big = std::to_string(CEventLogger::QUEUE_LIMIT);
    if (locked)
        ASSERT_TRUE(m_trace.contains(big + " events kept for the next write"));
    else
        ASSERT_EQ(Sqlite(File(), "SELECT COUNT(*) FROM log_messages;"), big + "\n");
    const std::string later = LogSeries(bigLast + 1, bigLast + 3);
    if (lock)
        lock->Release();
    logger.SetFile("");
    logger.Stop();
    EXPECT_EQ(Sqlite(File(), "SELECT group_concat(timestamp, ',') FROM (SELECT timestamp FROM log_messages WHERE timestamp > " +
                                 std::to_string(bigLast) + " ORDER BY timestamp);"),
              later + "\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, EventLoggerBigBatch, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "PutBack" : "Written"; });

// Starts logging with every capability dropped; true when the start failed and the trace says
// the database is read-only.
bool StartWithoutCapabilitiesIsTold(const TraceCollector& trace)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[2]{};
    syscall(SYS_capset, &header, none);
    CEventLogger logger(1h);
    logger.SetFile("");
    return logger.GetDatabase() == nullptr && trace.contains("attempt to write a readonly database") &&
           !trace.contains("not an error");
}

// A read-only database cannot log; the trace tells why. (Root would write anyway: the check
// runs in a child without capabilities.)
TEST_F(EventLoggerTest, ReadOnlyDatabaseTraceSaysWhatFailed)
{
    {
        CEventLogger logger(1h);
        logger.SetFile("");
    }
    ASSERT_EQ(chmod(File().c_str(), 0444), 0);
    EXPECT_EXIT(std::_Exit(StartWithoutCapabilitiesIsTold(m_trace) ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

// Each case prepares the program folder, sets a file and tells where logging ends up.
struct StartCase {
    const char* name;
    std::function<void(const TempProgramFolder&)> prepare;
    const char* file;
    bool running;
    const char* relativeName;
};

void PrintTo(const StartCase& c, std::ostream* out)
{
    *out << c.name;
}

class EventLoggerStart : public EventLoggerTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(EventLoggerStart, StartFallsBackOrFailsWithoutStoppingTheProgram)
{
    const StartCase& c = GetParam();
    c.prepare(m_folder);
    CEventLogger logger(1h);
    logger.SetFile(c.file);
    EXPECT_EQ(logger.GetDatabase() != nullptr, c.running);
    EXPECT_EQ(logger.GetRelativeFileName(), c.relativeName);
    EXPECT_EQ(m_trace.contains("EventLogger: Start Logging failed!!\n"), !c.running);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EventLoggerStart,
    ::testing::Values(
        StartCase{"MissingFolderFallsBackToTheDefaultAndKeepsTheName", [](const TempProgramFolder&) {},
                  "NoSuchFolder\\x.log", true, ".\\NoSuchFolder\\x.log"},
        StartCase{"FileThatIsNoDatabase",
                  [](const TempProgramFolder& f) { f.write("Log/notes.txt", std::string(4096, 'x')); },
                  "Log\\notes.txt", false, ""},
        StartCase{"LogFolderThatCannotBeMade",
                  [](const TempProgramFolder& f) {
                      fs::remove_all(f.file("Log"));
                      f.write("Log", "a file where the folder belongs");
                  },
                  "", false, ""},
        StartCase{"CreatesTheMissingLogFolder", [](const TempProgramFolder& f) { fs::remove_all(f.file("Log")); },
                  "", true, ".\\Log\\event.log"}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return info.param.name; });

// A configured file whose folder is missing (a share not mounted yet): the events go to the default
// file meanwhile, and the configured name stays, so the settings keep it and it is used once it
// can be opened.
TEST_F(EventLoggerTest, AFallbackKeepsTheConfiguredFileForLater)
{
    CEventLogger logger(1h);
    logger.SetFile("Share\\kept.db");
    ASSERT_NE(logger.GetDatabase(), nullptr);
    EXPECT_EQ(logger.GetRelativeFileName(), ".\\Share\\kept.db");
    EXPECT_EQ(logger.GetFallbackNotice(), "event log: can not open " + File("Share/kept.db") + ", the events go to " + File());
    Event meanwhile = Application(1700000500, "Projectchange", "demo.pn");
    meanwhile.Log();
    logger.Stop();
    EXPECT_EQ(Rows(), meanwhile.Row());

    fs::create_directories(File("Share"));
    logger.SetFile(logger.GetRelativeFileName().c_str());
    EXPECT_EQ(logger.GetRelativeFileName(), ".\\Share\\kept.db");
    EXPECT_EQ(logger.GetFallbackNotice(), "");
    Event later = Application(1700000501, "Projectchange", "demo.pn");
    later.Log();
    logger.Stop();
    EXPECT_EQ(Rows("Share/kept.db"), later.Row());
    EXPECT_EQ(Rows(), meanwhile.Row());
}

// Logging that cannot run keeps the events queued; they are written once a database opens.
TEST_F(EventLoggerTest, EventsWaitWhileTheDatabaseCannotOpen)
{
    fs::remove_all(File("Log"));
    m_folder.write("Log", "a file where the folder belongs");
    CEventLogger logger(1h);
    logger.SetFile("");
    ASSERT_EQ(logger.GetDatabase(), nullptr);
    Event waiting = Application(1700000400, "Projectchange", "demo.pn");
    waiting.Log();
    logger.Stop();

    fs::remove(File("Log"));
    logger.SetFile("");
    ASSERT_NE(logger.GetDatabase(), nullptr);
    logger.Stop();
    EXPECT_EQ(Rows(), waiting.Row());
}

// What stands at a name of the event database's files instead of a plain file: a pipe with no
// writer, a device, a folder, or a link to a file that does not exist yet.
enum class Obstacle { Pipe, Device, Folder, Link };

class ObstacleAt {
public:
    ObstacleAt(const std::string& path, Obstacle kind, const std::string& linkTarget) : m_path(path)
    {
        switch (kind) {
        case Obstacle::Pipe:
            m_pipe.emplace(path);
            break;
        case Obstacle::Device:
            m_other.emplace(path, NotPlainFile::Kind::Device);
            break;
        case Obstacle::Folder:
            m_other.emplace(path, NotPlainFile::Kind::Folder);
            break;
        case Obstacle::Link:
            fs::create_symlink(linkTarget, path);
            break;
        }
    }
    // Whether the pipe was opened (it would have held the opener for ever).
    bool PipeOpened() const { return m_pipe && m_pipe->Opened(); }
    void Remove()
    {
        if (m_pipe)
            m_pipe->Remove();
        fs::remove_all(m_path);
    }

private:
    std::string m_path;
    std::optional<PipeWithoutWriter> m_pipe;
    std::optional<NotPlainFile> m_other;
};

struct ObstacleCase {
    const char* name;
    const char* file;  // below the program folder
    Obstacle kind;
};

void PrintTo(const ObstacleCase& c, std::ostream* out)
{
    *out << c.name;
}

class EventLoggerObstacle : public EventLoggerTest, public ::testing::WithParamInterface<ObstacleCase> {};

// Something that is not a plain file takes the name of the database, its journal or its
// write-ahead log while logging runs: the batch fails and waits in the queue, nothing is opened
// there (a pipe would hold the writer, and with it the stop, for ever; a link would be written
// through), and once the name is free the events arrive.
TEST_P(EventLoggerObstacle, BatchWaitsAndNothingIsOpened)
{
    const ObstacleCase& c = GetParam();
    CEventLogger logger(1h);
    logger.SetFile("");
    ASSERT_NE(logger.GetDatabase(), nullptr);
    const std::string path = File(c.file);
    fs::remove(path);
    ObstacleAt obstacle(path, c.kind, File("elsewhere.db"));
    const Event event = Application(1700000600, "Projectchange", "demo.pn");
    event.Log();
    logger.Stop();
    EXPECT_FALSE(obstacle.PipeOpened());
    EXPECT_FALSE(fs::exists(File("elsewhere.db")));
    EXPECT_TRUE(m_trace.contains(std::string(c.file) + " is not a plain file; not opened"));
    EXPECT_TRUE(m_trace.contains("EventLogger: 1 events kept for the next write"));

    obstacle.Remove();
    logger.SetFile("");
    logger.Stop();
    EXPECT_EQ(Rows(), event.Row());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EventLoggerObstacle,
    ::testing::Values(ObstacleCase{"PipeAsDatabase", "Log/event.log", Obstacle::Pipe},
                      ObstacleCase{"DeviceAsDatabase", "Log/event.log", Obstacle::Device},
                      ObstacleCase{"FolderAsDatabase", "Log/event.log", Obstacle::Folder},
                      ObstacleCase{"LinkAsDatabase", "Log/event.log", Obstacle::Link},
                      ObstacleCase{"PipeAsJournal", "Log/event.log-journal", Obstacle::Pipe},
                      ObstacleCase{"DeviceAsJournal", "Log/event.log-journal", Obstacle::Device},
                      ObstacleCase{"FolderAsJournal", "Log/event.log-journal", Obstacle::Folder},
                      ObstacleCase{"LinkAsJournal", "Log/event.log-journal", Obstacle::Link},
                      ObstacleCase{"PipeAsLog", "Log/event.log-wal", Obstacle::Pipe},
                      ObstacleCase{"FolderAsLog", "Log/event.log-wal", Obstacle::Folder}),
    [](const ::testing::TestParamInfo<ObstacleCase>& info) { return info.param.name; });

// SQLite's open with one change while this lives: its first read-only open of `path`, the look for
// a journal a crash left, finds a pipe with no writer there, put in after every look at the name
// as a swap would.
class PipeSwappedInAtOpen {
public:
    explicit PipeSwappedInAtOpen(std::string path)
        : m_vfs(EventDatabaseVfs::Get()), m_open(reinterpret_cast<Open>(m_vfs->xGetSystemCall(m_vfs, "open")))
    {
        s_path = std::move(path);
        s_open = m_open;
        s_swapped = false;
        m_vfs->xSetSystemCall(m_vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(&Swap));
    }
    ~PipeSwappedInAtOpen()
    {
        m_vfs->xSetSystemCall(m_vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(m_open));
        unlink(s_path.c_str());
    }
    PipeSwappedInAtOpen(const PipeSwappedInAtOpen&) = delete;
    PipeSwappedInAtOpen& operator=(const PipeSwappedInAtOpen&) = delete;

    bool Swapped() const { return s_swapped; }

private:
    using Open = int (*)(const char*, int, int);
    static int Swap(const char* name, int flags, int mode)
    {
        if ((flags & O_ACCMODE) == O_RDONLY && s_path == name && !s_swapped.exchange(true)) {
            unlink(name);
            mkfifo(name, 0600);
        }
        return s_open(name, flags, mode);
    }
    static inline std::string s_path;
    static inline Open s_open = nullptr;
    static inline std::atomic<bool> s_swapped{false};
    sqlite3_vfs* const m_vfs;
    const Open m_open;
};

// A pipe that takes the journal's name between the look at the name and SQLite's open, when the
// writer looks for a journal a crash left: the open does not wait for a writer (it held the writer,
// and with it the stop, for ever), what was opened is refused, the batch waits in the queue, and
// once the name is free the event arrives.
TEST_F(EventLoggerTest, PipeSwappedInBeforeTheOpenIsRefusedByWhatWasOpened)
{
    const std::string journal = File("Log/event.log-journal");
    PipeSwappedInAtOpen swap(journal);
    CEventLogger logger(1h);
    logger.SetFile("");
    ASSERT_NE(logger.GetDatabase(), nullptr);
    m_folder.write("Log/event.log-journal", "left by a crash");
    const Event event = Application(1700000650, "Projectchange", "demo.pn");
    event.Log();
    logger.Stop();
    ASSERT_TRUE(swap.Swapped());
    EXPECT_TRUE(m_trace.contains(journal + " is not a plain file; not opened"));
    EXPECT_TRUE(m_trace.contains("EventLogger: 1 events kept for the next write"));

    fs::remove(journal);
    logger.SetFile("");
    logger.Stop();
    EXPECT_EQ(Rows(), event.Row());
}

// A configured file that is a link is never followed, even where it leads to a file still to be
// made: the default file stands in, and the settings keep the name.
TEST_F(EventLoggerTest, ALinkedFileIsNeverFollowed)
{
    fs::create_symlink(File("elsewhere.db"), File("Log/x.db"));
    CEventLogger logger(1h);
    logger.SetFile("Log\\x.db");
    ASSERT_NE(logger.GetDatabase(), nullptr);
    EXPECT_EQ(logger.GetRelativeFileName(), ".\\Log\\x.db");
    EXPECT_EQ(logger.GetFallbackNotice(), "event log: can not open " + File("Log/x.db") + ", the events go to " + File());
    EXPECT_TRUE(m_trace.contains(File("Log/x.db") + " is not a plain file; not opened"));
    const Event event = Application(1700000700, "Projectchange", "demo.pn");
    event.Log();
    logger.Stop();
    EXPECT_EQ(Rows(), event.Row());
    EXPECT_FALSE(fs::exists(File("elsewhere.db")));
}

TEST_F(EventLoggerTest, PanelModeNeverOpensADatabase)
{
    CEventLogger logger(1h);
    logger.SetEmbedded(true);
    logger.SetFile("");
    EXPECT_EQ(logger.GetDatabase(), nullptr);
    EXPECT_FALSE(fs::exists(File()));
}

}  // namespace

namespace {

// A journal of the test's own: what the writer sends, field by field.
class CapturedJournal : public EventJournal {
public:
    void Send(const std::vector<std::string>& fields) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_sent.push_back(fields);
    }
    std::vector<std::vector<std::string>> Sent() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_sent;
    }

private:
    mutable std::mutex m_lock;
    std::vector<std::vector<std::string>> m_sent;
};

}  // namespace

// With the journal on, every event the table took (it passed the filter and its key was new) goes
// to the journal with its columns as fields; with it off, nothing does.
TEST_F(EventLoggerTest, WrittenEventsGoToTheJournalWhenItIsOn)
{
    for (const bool on : {true, false}) {
        auto journal = std::make_unique<CapturedJournal>();
        CapturedJournal& sent = *journal;
        CEventLogger logger(1h);
        logger.SetJournalSink(std::move(journal));
        logger.SetJournal(on);
        logger.SetFilterText("WARNING,ERROR");
        logger.SetFile(on ? "Log\\on.db" : "Log\\off.db");
        Event{100, 7, "Dev\nice", "line one\nline two", 3, "user", -1, 2, "x=y"}.Log();
        Event{101, 8, "Device", "filtered out", 1, "user", 0, 0, ""}.Log();
        Event{102, 9, "Device", "warned", 2, "system", 0, 0, ""}.Log();
        Event{102, 9, "Device", "warned", 3, "again", 5, 5, "the same key"}.Log();
        logger.Stop();

        if (!on) {
            EXPECT_TRUE(sent.Sent().empty());
            continue;
        }
        const std::vector<std::vector<std::string>> expected = {
            {"MESSAGE=Dev\nice: line one\nline two", "PRIORITY=3", "SYSLOG_IDENTIFIER=Kelonet",
             "KELONET_TIMESTAMP=100", "KELONET_MSGID=7", "KELONET_DEVICE=Dev\nice", "KELONET_DETAIL=line one\nline two",
             "KELONET_LEVEL=3", "KELONET_FACILITY=user", "KELONET_USERDATA1=4294967295", "KELONET_USERDATA2=2",
             "KELONET_USERDATA3=x=y"},
            {"MESSAGE=Device: warned", "PRIORITY=4", "SYSLOG_IDENTIFIER=Kelonet", "KELONET_TIMESTAMP=102",
             "KELONET_MSGID=9", "KELONET_DEVICE=Device", "KELONET_DETAIL=warned", "KELONET_LEVEL=2",
             "KELONET_FACILITY=system", "KELONET_USERDATA1=0", "KELONET_USERDATA2=0", "KELONET_USERDATA3="},
        };
        EXPECT_EQ(sent.Sent(), expected);
    }
}

// The system journal's datagram: a field a line, a value with a line feed by its length.
TEST(EventJournal, TheSystemJournalsDatagramCarriesLineFeedsByLength)
{
    const std::string datagram = SystemJournal::Datagram({"MESSAGE=a: b", "KELONET_DETAIL=one\ntwo", "EMPTY="});
    EXPECT_EQ(datagram, std::string("MESSAGE=a: b\nKELONET_DETAIL\n\x07\0\0\0\0\0\0\0one\ntwo\nEMPTY=\n", 51));
}

// A journal that has stopped reading holds nothing up: the events reach the table, the stop ends,
// and the datagrams it did not take are counted.
TEST_F(EventLoggerTest, AJournalThatDoesNotReadHoldsNothingUp)
{
    const std::string address = m_folder.file("journal.socket");
    const UniqueFd journal = UnreadSocket(address);
    ASSERT_TRUE(journal.IsOpen());
    auto sink = std::make_unique<SystemJournal>(address);
    const SystemJournal& sent = *sink;
    CEventLogger logger(5ms);
    logger.SetJournalSink(std::move(sink));
    logger.SetJournal(true);
    logger.SetFile("");
    LogSeries(1700000001, 1700000200);
    ASSERT_TRUE(RowCountReaches(200));
    logger.Stop();
    EXPECT_GT(sent.Dropped(), 0u);
    EXPECT_NE(ReceiveWaiting(journal.Get()).find("SYSLOG_IDENTIFIER=Kelonet\n"), std::string::npos);
}

TEST(EventJournal, EveryLevelUpToThirtyOneHasAPriority)
{
    const std::vector<int> named = {6, 6, 4, 3};
    for (uint32_t level = 0; level <= 31; ++level)
        EXPECT_EQ(EventJournal::Priority(level), level < named.size() ? named[level] : 5) << level;
}

// Ten simulated years of the event log at one event a minute, on a driven clock: events are
// written an hour at a time as the writer batches them, the purge runs when its schedule (start,
// 04:00 local daily) or the size calls for it, and each simulated year prints the files' size,
// the rows kept and the age of the oldest. Then 1,000,000 rows purged with new events written
// between the purge's transactions, first by the database alone, then through the logger: its
// queue takes 1,000 events a second while its writer purges, and each event's time from Log to
// its commit is measured. Run: bench_event_purge [folder] [years] (0 years: the purges only)
#include "CEventLogger.h"
#include "EventDatabase.h"
#include "EventPurgeSchedule.h"
#include "basalt.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int64_t kDay = 86400;

int64_t Scalar(const EventDatabase& db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db.Handle(), sql, -1, &statement, nullptr);
    const int64_t value = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
    sqlite3_finalize(statement);
    return value;
}

uint64_t Files(const std::string& file)
{
    uint64_t total = 0;
    for (const char* suffix : {"", "-journal", "-wal"}) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(file + suffix, ec);
        total += ec ? 0 : size;
    }
    return total;
}

void Run(const std::string& folder, const EventDatabase::Bounds& bounds, int years)
{
    const std::string file = folder + "/bench_events.db";
    std::filesystem::remove(file);
    int result = 0;
    EventDatabase db = EventDatabase::Open(file, result);
    if (db.PrepareTable() != SQLITE_OK) {
        std::fprintf(stderr, "can not open %s\n", file.c_str());
        std::exit(1);
    }
    sqlite3_exec(db.Handle(), "PRAGMA synchronous = OFF;", nullptr, nullptr, nullptr);
    std::printf("period %u days, filesize %llu bytes\n", bounds.periodDays, (unsigned long long)bounds.fileSize);
    std::printf("%6s %12s %12s %10s %16s %8s\n", "year", "files", "limit+5%", "rows", "oldest (days)", "purges");
    const auto started = std::chrono::steady_clock::now();
    EventPurgeSchedule schedule;
    const int64_t start = 1798761600;  // 2027-01-01 00:00 UTC
    const int64_t end = start + int64_t(years) * 365 * kDay;
    int64_t written = 0;
    int purges = 0;
    uint64_t largest = 0;
    int64_t oldestAge = 0;
    for (int64_t now = start; now < end; now += 3600) {
        std::deque<EventRecord> hour;
        for (int minute = 0; minute < 60; ++minute, ++written)
            hour.push_back(EventRecord{uint32_t(now + minute * 60), uint32_t(written % 50), "Heating circuit 2",
                                       "Flow temperature out of range", 2, "device", uint32_t(written), 0, ""});
        db.WriteBatch(hour, 0xffffffffu);
        const int64_t clock = now + 3599;
        if (schedule.Due(clock) || db.IsOverSize(bounds)) {
            db.Purge(bounds, clock);
            ++purges;
        }
        largest = std::max(largest, Files(file));
        oldestAge = std::max(oldestAge, clock - Scalar(db, "SELECT min(timestamp) FROM log_messages;"));
        if ((clock + 1 - start) % (365 * kDay) == 0)
            std::printf("%6lld %12llu %12llu %10lld %16.2f %8d\n", (long long)((clock + 1 - start) / (365 * kDay)),
                        (unsigned long long)Files(file), (unsigned long long)(bounds.fileSize * 105 / 100),
                        (long long)Scalar(db, "SELECT count(*) FROM log_messages;"), double(oldestAge) / kDay,
                        purges);
    }
    std::printf("events written %lld, largest files %llu bytes, oldest row at most %.2f days, %.1f s\n\n",
                (long long)written, (unsigned long long)largest, double(oldestAge) / kDay,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
}

// The longest a batch of new events can wait beyond its period while a purge runs: the longest
// stretch between two of the purge's transactions, where the writer writes what is queued,
// here a second's worth at 1,000 events a second.
void PurgeWhileWriting(const std::string& folder, int64_t rows)
{
    const std::string file = folder + "/bench_events_delay.db";
    std::filesystem::remove(file);
    int result = 0;
    EventDatabase db = EventDatabase::Open(file, result);
    db.PrepareTable();
    const int64_t now = 1798761600;
    std::deque<EventRecord> batch;
    for (int64_t i = 0; i < rows; ++i) {
        batch.push_back(EventRecord{uint32_t(now - 30 * kDay + i % (20 * kDay)), uint32_t(i), "Lamp", "switched", 1,
                                    "device", 0, 0, ""});
        if (batch.size() == 100000) {
            db.WriteBatch(batch, 0xffffffffu);
            batch.clear();
        }
    }
    db.WriteBatch(batch, 0xffffffffu);
    using Clock = std::chrono::steady_clock;
    double longest = 0;
    int64_t written = 0;
    auto last = Clock::now();
    const auto started = last;
    const EventDatabase::PurgeOutcome outcome = db.Purge({7, 0}, now, EventDatabase::DEFAULT_PURGE_ROWS, [&] {
        std::deque<EventRecord> second;
        for (int i = 0; i < 1000; ++i, ++written)
            second.push_back(EventRecord{uint32_t(now + written / 1000), uint32_t(written), "Lamp", "switched", 1,
                                         "device", 0, 0, ""});
        db.WriteBatch(second, 0xffffffffu);
        const auto at = Clock::now();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(at - last).count());
        last = at;
        return true;
    });
    std::printf("purge of %lld rows: %.1f s, %lld new events written between its transactions, "
                "longest stretch without a write %.1f ms\n",
                (long long)outcome.rowsDeleted, std::chrono::duration<double>(Clock::now() - started).count(),
                (long long)written, longest);
}

// What the logger's writer commits, seen through hooks on every connection it opens: the inserts
// of a transaction count as committed once its "commit;" has returned. Only the writer thread
// touches it after the start; `deleted` is read by the producer.
struct CommitWatch {
    using Clock = std::chrono::steady_clock;
    std::vector<Clock::time_point> logged;  // per event, set before it is handed to Log
    int64_t pending = 0;
    int64_t committed = 0;
    double longestMs = 0;
    std::atomic<int64_t> deleted{0};

    static CommitWatch& Get()
    {
        static CommitWatch watch;
        return watch;
    }
    static void OnUpdate(void*, int op, const char*, const char* table, sqlite3_int64)
    {
        if (std::string(table) != "log_messages")
            return;
        if (op == SQLITE_INSERT)
            ++Get().pending;
        else if (op == SQLITE_DELETE)
            ++Get().deleted;
    }
    static int OnStatementEnd(unsigned, void*, void* statement, void*)
    {
        CommitWatch& watch = Get();
        const std::string sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (sql.rfind("rollback", 0) == 0)
            watch.pending = 0;
        if (sql.rfind("commit", 0) != 0)
            return 0;
        const auto now = Clock::now();
        for (; watch.pending > 0; --watch.pending, ++watch.committed)
            watch.longestMs = std::max(
                watch.longestMs,
                std::chrono::duration<double, std::milli>(now - watch.logged[size_t(watch.committed)]).count());
        return 0;
    }
    static int OnOpen(sqlite3* db, const char**, const sqlite3_api_routines*)
    {
        sqlite3_update_hook(db, &CommitWatch::OnUpdate, nullptr);
        sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE, &CommitWatch::OnStatementEnd, nullptr);
        return SQLITE_OK;
    }
};

// 1,000 events a second go through the logger's queue, each its own row, from before its writer
// starts the purge of `rows` rows older than the period until two write intervals after the last
// of them is deleted; then the logger stops and writes the rest. With no rows, the same load
// shows the writer's delay without a purge.
void LoggerDuringPurge(const std::string& parent, int64_t rows)
{
    using Clock = CommitWatch::Clock;
    const std::filesystem::path folder = std::filesystem::path(parent) / "bench_event_purge_logger";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "Log");
    a_SetProgramFolder(folder.string());
    const int64_t now = std::time(nullptr);
    {
        int result = 0;
        EventDatabase db = EventDatabase::Open((folder / "Log/event.log").string(), result);
        db.PrepareTable();
        std::deque<EventRecord> batch;
        for (int64_t i = 0; i < rows; ++i) {
            batch.push_back(EventRecord{uint32_t(now - 30 * kDay + i % (20 * kDay)), uint32_t(i), "Lamp", "switched",
                                        1, "device", 0, 0, ""});
            if (batch.size() == 100000 || i + 1 == rows) {
                db.WriteBatch(batch, 0xffffffffu);
                batch.clear();
            }
        }
    }
    CommitWatch& watch = CommitWatch::Get();
    const auto interval = CEventLogger::DEFAULT_WRITE_INTERVAL;
    // Room for a generous run; the producer stops early when it would pass it.
    watch.logged.assign(size_t(rows) + 100000, {});
    watch.pending = watch.committed = 0;
    watch.longestMs = 0;
    watch.deleted = 0;
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&CommitWatch::OnOpen));
    CEventLogger logger(interval);
    logger.SetPeriod(7);
    logger.SetFileSize(0);
    const auto started = Clock::now();
    logger.SetFile("");
    int64_t logged = 0;
    Clock::time_point purged{};
    while (logged < int64_t(watch.logged.size())) {
        const auto at = started + std::chrono::milliseconds(logged);
        std::this_thread::sleep_until(at);
        if (purged == Clock::time_point{} && watch.deleted.load() >= rows)
            purged = Clock::now();
        if (purged != Clock::time_point{} && at > purged + 2 * interval)
            break;
        watch.logged[size_t(logged)] = Clock::now();
        CEventLogger::Log(long(std::time(nullptr)), int(logged), "Heating circuit 2", "Flow temperature out of range",
                          2, "device", int(logged), 0, "");
        ++logged;
    }
    logger.Stop();
    sqlite3_reset_auto_extension();
    const double beyond = watch.longestMs - double(interval.count());
    std::printf("through the logger: %lld rows purged in %.1f s while %lld events were logged at 1,000 a second; "
                "%lld committed, %lld dropped; longest from Log to commit %.1f ms, %.1f ms beyond the %lld ms "
                "batch period (goal 200 ms: %s)\n",
                (long long)watch.deleted.load(),
                purged == Clock::time_point{} ? -1.0 : std::chrono::duration<double>(purged - started).count(),
                (long long)logged, (long long)watch.committed, (long long)(logged - watch.committed),
                watch.longestMs, beyond, (long long)interval.count(),
                beyond <= 200 && watch.committed == logged ? "met" : "missed");
    std::filesystem::remove_all(folder);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string folder = argc > 1 ? argv[1] : std::filesystem::temp_directory_path().string();
    const int years = argc > 2 ? std::atoi(argv[2]) : 10;
    setenv("TZ", "Europe/Berlin", 1);
    if (years > 0) {
        Run(folder, EventDatabase::Bounds{7, 10000000}, years);  // the defaults: the age bound holds
        Run(folder, EventDatabase::Bounds{0, 10000000}, years);  // no age bound: the size bound holds
    }
    PurgeWhileWriting(folder, 1000000);
    LoggerDuringPurge(folder, 0);  // the same load with nothing to purge, for comparison
    LoggerDuringPurge(folder, 1000000);
    return 0;
}

// Ten simulated years of the event log at one event a minute, on a driven clock: events are
// written an hour at a time as the writer batches them, the purge runs when its schedule (start,
// 04:00 local daily) or the size calls for it, and each simulated year prints the files' size,
// the rows kept and the age of the oldest. Then 1,000,000 rows purged with new events written
// between the purge's transactions. Run: bench_event_purge [folder] [years]
#include "EventDatabase.h"
#include "EventPurgeSchedule.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>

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
    const EventDatabase db = EventDatabase::Open(file, result);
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
    const EventDatabase db = EventDatabase::Open(file, result);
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

}  // namespace

int main(int argc, char** argv)
{
    const std::string folder = argc > 1 ? argv[1] : std::filesystem::temp_directory_path().string();
    const int years = argc > 2 ? std::atoi(argv[2]) : 10;
    setenv("TZ", "Europe/Berlin", 1);
    Run(folder, EventDatabase::Bounds{7, 10000000}, years);  // the defaults: the age bound holds
    Run(folder, EventDatabase::Bounds{0, 10000000}, years);  // no age bound: the size bound holds
    PurgeWhileWriting(folder, 1000000);
    return 0;
}

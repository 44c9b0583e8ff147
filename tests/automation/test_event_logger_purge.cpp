// The logger's writer while it purges: the events queued meanwhile reach the file.
#include "CEventLogger.h"
#include "ManualClock.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <deque>
#include <string>

namespace {

using namespace std::chrono_literals;

constexpr int64_t kNow = 1800000000;
constexpr int64_t kDay = 86400;

int64_t Count(const std::string& file, const std::string& where)
{
    int result = 0;
    const EventDatabase db = EventDatabase::Open(file, result);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db.Handle(), ("SELECT count(*) FROM log_messages WHERE " + where + ";").c_str(), -1,
                       &statement, nullptr);
    const int64_t count = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
    sqlite3_finalize(statement);
    return count;
}

// An event queued while a long purge runs is written when the purge ends, not a whole write
// interval later: the interval becomes an hour once the purge is under way (the row count has
// dropped), so only a write at the purge's end brings the event into the file.
TEST(EventLoggerPurgeTest, EventsQueuedDuringAPurgeAreWrittenWhenItEnds)
{
    TempProgramFolder folder;
    ManualClock clock(kNow);
    const std::string file = folder.file("Log/event.log");
    constexpr int64_t kOld = 200000;
    {
        int result = 0;
        const EventDatabase db = EventDatabase::Open(file, result);
        ASSERT_EQ(db.PrepareTable(), SQLITE_OK);
        std::deque<EventRecord> records;
        for (int64_t i = 0; i < kOld; ++i)
            records.push_back(EventRecord{uint32_t(kNow - 30 * kDay + i), 7, "Lamp", "switched", 1, "device", 0, 0, ""});
        ASSERT_TRUE(db.WriteBatch(records, CEventLogger::ALL_LEVELS));
    }
    CEventLogger logger(5ms);
    logger.SetFileSize(0);
    logger.SetFile("");
    ASSERT_TRUE(pumpUntil([&] { return Count(file, "1") < kOld; }));
    logger.SetWriteInterval(1h);
    CEventLogger::Log(long(kNow), 9, "Heating circuit 2", "Flow temperature out of range", 2, "device", 0, 0, "");
    ASSERT_TRUE(pumpUntil([&] { return Count(file, "msgid = 9") == 1; }));
    EXPECT_EQ(Count(file, "timestamp < " + std::to_string(kNow - 7 * kDay)), 0);
}

}  // namespace

// The scheduler context: the macro queue exists only while the scheduler runs, pushes are
// first in first out, and the worker thread fires on its own and stops at once.
#include "AutomationTestSupport.h"
#include "ManualClock.h"
#include "SchedulerContext.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Returns the macro numbers of a queue in its iteration order so that tests can compare order.
std::vector<int> Numbers(const MacroQueue& queue)
{
    std::vector<int> numbers;
    for (const MacroQueueEntry& entry : queue)
        numbers.push_back(entry.number);
    return numbers;
}

// m_lock is declared before m_context, so the mutex the context is built on is constructed first
// and destroyed last.
class Scheduler : public ::testing::Test {
protected:
    TempProgramFolder m_folder;
    TraceCollector m_trace;
    std::mutex m_lock;
    SchedulerContext m_context{m_lock};
};

TEST_F(Scheduler, TheQueueExistsOnlyWhileTheSchedulerRuns)
{
    // Before any start there is no queue, so the push is dropped and traced.
    PushMacro(&m_context, 1, MACRO_FROM_KEYWORD);
    EXPECT_FALSE(HasMacroQueue(&m_context));
    EXPECT_TRUE(m_trace.contains("macro 1 (0) dropped"));

    SchedulerStart(&m_context, false);
    EXPECT_TRUE(m_context.IsRunning());
    PushMacro(&m_context, 5, MACRO_FROM_KEYWORD);
    PushMacro(&m_context, 7, MACRO_FROM_APPOINTMENT);
    // The overload without a context pushes to the running scheduler, so 3 lands in m_context's
    // queue after 5 and 7.
    PushMacro(3, MACRO_FROM_KEYWORD);  // the running scheduler
    EXPECT_TRUE(m_trace.contains("storing macro 7 (2)"));
    EXPECT_EQ(Numbers(TakeMacroQueue(&m_context)), std::vector<int>({5, 7, 3}));
    // Taking the queue leaves it empty.
    EXPECT_TRUE(TakeMacroQueue(&m_context).empty());

    PushMacro(&m_context, 9, MACRO_FROM_KEYWORD);
    SchedulerStop(&m_context);
    // Stopping discards macro 9 along with the queue.
    EXPECT_FALSE(HasMacroQueue(&m_context)) << "what was queued goes with the queue";
    PushMacro(4, MACRO_FROM_KEYWORD);
    EXPECT_TRUE(m_trace.contains("macro 4 (0) dropped"));
}

TEST_F(Scheduler, StartTwiceAndStopTwiceAreHarmless)
{
    // A stop before any start must do nothing harmful.
    SchedulerStop(&m_context);
    SchedulerStart(&m_context);
    // The second start only traces and leaves the running scheduler as it is.
    SchedulerStart(&m_context);
    EXPECT_TRUE(m_trace.contains("scheduler already running"));
    SchedulerStop(&m_context);
    SchedulerStop(&m_context);
    EXPECT_FALSE(m_context.IsRunning());
    SchedulerStart(&m_context);
    EXPECT_TRUE(HasMacroQueue(&m_context));
    SchedulerStop(&m_context);
}

TEST_F(Scheduler, TheWorkerFiresOnItsOwnAndStopsAtOnce)
{
    // UTC and a manual clock one second before 08:00 make the day program's 08:00:00 entry the
    // next one due.
    ScopedTimeZone zone(UTC_ZONE);
    m_folder.write("Temp/timeschedule/dayprog_std.asc", "08:00:00 5\n");
    ManualClock clock(Utc(2024, 3, 4, 7, 59, 59));
    SchedulerStart(&m_context);
    // The test waits until the worker has read the day program before moving the clock, so the
    // entry is already known when 08:00 comes.
    EXPECT_TRUE(pumpUntil([&] { return m_trace.contains("loading dayprog file"); }));
    clock.Set(Utc(2024, 3, 4, 8));
    std::vector<int> taken;
    EXPECT_TRUE(pumpUntil([&] {
        for (int number : Numbers(TakeMacroQueue(&m_context)))
            taken.push_back(number);
        return !taken.empty();
    }));
    // The stop wakes the sleeping worker rather than waiting out its tick.
    SchedulerStop(&m_context);
    // Macro 5 is taken exactly once.
    EXPECT_EQ(taken, std::vector<int>({5}));
}

TEST_F(Scheduler, ReloadMakesTheWorkerReadTheFilesAgain)
{
    SchedulerStart(&m_context);
    EXPECT_TRUE(pumpUntil([&] { return m_trace.contains("loading holiday file"); }));
    m_trace.clear();
    // Clearing the trace first means a new "loading holiday file" can only come from the reload.
    SchedulerReload(&m_context);
    EXPECT_TRUE(pumpUntil([&] { return m_trace.contains("loading holiday file"); }));
    SchedulerStop(&m_context);
}

TEST_F(Scheduler, PushesFromManyThreadsAllArriveWhileTheUiThreadDrains)
{
    SchedulerStart(&m_context);
    constexpr int THREADS = 4, PUSHES = 500;
    std::vector<std::thread> pushers;
    for (int t = 0; t < THREADS; ++t)
        pushers.emplace_back([this, t] {
            for (int i = 0; i < PUSHES; ++i)
                QueueMacro(&m_context, t * PUSHES + i + 1, MACRO_FROM_KEYWORD);
        });
    std::vector<int> taken;
    // The UI thread drains while the pushers are still running; pumpUntil ends once all 2000
    // numbers have arrived or when it gives up, and the count is checked after the joins.
    pumpUntil([&] {
        for (int number : Numbers(TakeMacroQueue(&m_context)))
            taken.push_back(number);
        return taken.size() == size_t(THREADS * PUSHES);
    });
    for (std::thread& pusher : pushers)
        pusher.join();
    EXPECT_EQ(taken.size(), size_t(THREADS * PUSHES));
    SchedulerStop(&m_context);
}

}  // namespace

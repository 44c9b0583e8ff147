#pragma once
// The calendar scheduler as the document holds it: the worker thread that runs a pass every
// 100 ms, the macro queue that the scheduler, the triggers and the keyword "macro" fill, and the
// document's lock that guards that queue. The queue exists from the start to the stop; the
// worker never waits for the user-interface thread, and takes the lock only to append.

#include "CalendarScheduler.h"
#include "MacroQueueEntry.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

using MacroQueue = std::deque<MacroQueueEntry>;

// One run of the worker thread. Each run has its own flags, so a worker that is still ending
// never takes the stop or the start of another run for its own.
struct SchedulerRun {
    std::atomic<bool> stop{false};
    std::atomic<bool> ended{false};
};

class SchedulerContext {
public:
    static constexpr int TICK_MS = 100;

    // `queueLock` is the document's lock; it must outlive the context.
    explicit SchedulerContext(std::mutex& queueLock);
    ~SchedulerContext();  // stops the scheduler
    SchedulerContext(const SchedulerContext&) = delete;
    SchedulerContext& operator=(const SchedulerContext&) = delete;

    bool IsRunning() const { return m_dwRunning.load() != 0; }
    std::mutex& QueueLock() { return m_queueLock; }
    CalendarScheduler& Calendar() { return m_calendar; }

private:
    friend void SchedulerStart(SchedulerContext*, bool);
    friend void SchedulerStop(SchedulerContext*);
    friend void SchedulerThread(SchedulerContext*, const std::shared_ptr<SchedulerRun>&);
    friend bool QueueMacro(SchedulerContext*, int, int);
    friend MacroQueue TakeMacroQueue(SchedulerContext*);
    friend bool HasMacroQueue(SchedulerContext*);
    friend void SchedulerTick(SchedulerContext*);

    std::atomic<uint32_t> m_dwRunning{0};
    std::thread m_thread;
    std::shared_ptr<SchedulerRun> m_run;   // the worker's own stop and end flags
    std::unique_ptr<MacroQueue> m_pQueue;  // guarded by m_queueLock; removed by the stop
    std::mutex& m_queueLock;
    std::mutex m_wakeLock;  // only for the worker's sleep, so a stop wakes it at once
    std::condition_variable m_wake;
    std::mutex m_tickLock;  // one pass at a time, even while an ending worker finishes its last
    CalendarScheduler m_calendar;
};

// Creates the queue and starts the worker. Without a worker (`startThread` false) nothing runs
// the passes but callers of SchedulerTick: tests and benchmarks step the calendar by hand.
void SchedulerStart(SchedulerContext* context, bool startThread = true);
// Ends the worker and removes the queue; queued macros are dropped. Safe on the user-interface
// thread: the worker never waits for that thread, and the wait serves pending sends.
void SchedulerStop(SchedulerContext* context);
// Reads the calendar files again at the next pass.
void SchedulerReload(SchedulerContext* context);
// One pass at the automation clock's time.
void SchedulerTick(SchedulerContext* context);
void SchedulerThread(SchedulerContext* context, const std::shared_ptr<SchedulerRun>& run);

// Appends to the queue under the lock; false (macro dropped) while no queue exists.
bool QueueMacro(SchedulerContext* context, int number, int origin);
// QueueMacro with the trace "storing macro %d (%d)".
void PushMacro(SchedulerContext* context, int number, int origin);
// To the scheduler that was started last and still runs (the document keyword "macro").
void PushMacro(int number, int origin);
// Moves every queued entry out under the lock (the queue stays, empty).
MacroQueue TakeMacroQueue(SchedulerContext* context);
bool HasMacroQueue(SchedulerContext* context);

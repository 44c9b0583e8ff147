/*
 * Holds one scheduler's worker thread, its run flags and its macro queue, plus a process-wide
 * pointer to the active context. SchedulerStart creates the queue, marks the context active and
 * starts a worker. That worker calls SchedulerTick every TICK_MS until its run is told to stop.
 * Ticks push the macros the calendar reports into the queue, which the document empties with
 * TakeMacroQueue. SchedulerStop reverses the start: it deactivates the context, wakes and joins
 * the worker, then drops the queue.
 */
#include "SchedulerContext.h"

#include "AutomationClock.h"
#include "basalt.h"

#include <chrono>

namespace {

// The scheduler that PushMacro without a context reaches.
std::mutex g_activeLock;
// Guarded by g_activeLock; null while no scheduler runs.
SchedulerContext* g_active = nullptr;

// Clearing takes effect only if this context is still the active one, so stopping an older context
// leaves a newer one reachable.
void SetActive(SchedulerContext* context, bool active)
{
    std::lock_guard<std::mutex> lock(g_activeLock);
    if (active)
        g_active = context;
    else if (g_active == context)
        g_active = nullptr;
}

}  // namespace

SchedulerContext::SchedulerContext(std::mutex& queueLock) : m_queueLock(queueLock) {}

SchedulerContext::~SchedulerContext() { SchedulerStop(this); }

void SchedulerStart(SchedulerContext* context, bool startThread)
{
    if (!context)
        return;
    // The exchange makes a second start while running a traced no-op.
    if (context->m_dwRunning.exchange(1) != 0) {
        TRACE("scheduler already running\n");
        return;
    }
    {
        std::lock_guard<std::mutex> lock(context->m_queueLock);
        // Each start begins with a fresh, empty queue.
        context->m_pQueue = std::make_unique<MacroQueue>();
    }
    SetActive(context, true);
    if (startThread) {
        // The thread captures its own reference to the run, so its flags stay valid after
        // SchedulerStop moves m_run out.
        auto run = std::make_shared<SchedulerRun>();
        context->m_run = run;
        context->m_thread = std::thread([context, run] {
            SchedulerThread(context, run);
            // Set only after the loop has returned; SchedulerStop waits for this before joining.
            run->ended.store(true);
        });
    }
}

void SchedulerStop(SchedulerContext* context)
{
    if (!context)
        return;
    // The context is deactivated first, so PushMacro without a context stops reaching this context
    // before the worker ends.
    SetActive(context, false);
    // Taken out first: the wait serves the event loop, and a stop or start nested in it must
    // find neither this thread nor its run.
    std::thread worker = std::move(context->m_thread);
    const std::shared_ptr<SchedulerRun> run = std::move(context->m_run);
    {
        // Setting stop under m_wakeLock means the worker cannot test its predicate and then sleep
        // past this notification.
        std::lock_guard<std::mutex> lock(context->m_wakeLock);
        context->m_dwRunning = 0;
        if (run)
            run->stop = true;
    }
    context->m_wake.notify_all();
    if (worker.joinable()) {
        a_WaitServing([&run] { return run->ended.load(); });
        worker.join();
    }
    // If a start nested in the wait set the context running again, the queue it created is kept.
    std::lock_guard<std::mutex> lock(context->m_queueLock);
    if (!context->m_dwRunning.load())
        context->m_pQueue.reset();
}

void SchedulerReload(SchedulerContext* context)
{
    if (context)
        context->Calendar().RequestReload();
}

void SchedulerTick(SchedulerContext* context)
{
    if (!context)
        return;
    // Passes are serialized even when the ending worker and a caller of SchedulerTick overlap.
    std::lock_guard<std::mutex> lock(context->m_tickLock);
    context->Calendar().Tick(AutomationClock::Current().Now(),
                             [context](int macro, int origin) { PushMacro(context, macro, origin); });
}

void SchedulerThread(SchedulerContext* context, const std::shared_ptr<SchedulerRun>& run)
{
    // Each pass is followed by a sleep of TICK_MS that ends early once stop is set.
    while (!run->stop.load()) {
        SchedulerTick(context);
        std::unique_lock<std::mutex> lock(context->m_wakeLock);
        context->m_wake.wait_for(lock, std::chrono::milliseconds(SchedulerContext::TICK_MS),
                                 [&run] { return run->stop.load(); });
    }
}

bool QueueMacro(SchedulerContext* context, int number, int origin)
{
    if (!context)
        return false;
    std::lock_guard<std::mutex> lock(context->m_queueLock);
    // Before the start or after the stop no queue exists, and the macro is reported as dropped.
    if (!context->m_pQueue)
        return false;
    context->m_pQueue->push_back({number, origin});
    return true;
}

void PushMacro(SchedulerContext* context, int number, int origin)
{
    if (QueueMacro(context, number, origin))
        TRACE("storing macro %d (%d)\n", number, origin);
    else
        TRACE("macro %d (%d) dropped: the scheduler does not run\n", number, origin);
}

void PushMacro(int number, int origin)
{
    // Holding g_activeLock for the whole push makes a concurrent SetActive wait, so the context
    // cannot be deactivated in the middle of the push.
    std::lock_guard<std::mutex> lock(g_activeLock);
    PushMacro(g_active, number, origin);
}

MacroQueue TakeMacroQueue(SchedulerContext* context)
{
    MacroQueue taken;
    if (!context)
        return taken;
    std::lock_guard<std::mutex> lock(context->m_queueLock);
    // The swap leaves the queue in place but empty, so later pushes still succeed.
    if (context->m_pQueue)
        taken.swap(*context->m_pQueue);
    return taken;
}

bool HasMacroQueue(SchedulerContext* context)
{
    if (!context)
        return false;
    std::lock_guard<std::mutex> lock(context->m_queueLock);
    return context->m_pQueue != nullptr;
}

// The idle service: object timers, and the framework's shut-down.

#include "IdleTimerQueue.h"
#include "IdleTimers.h"
#include "basalt.h"

#include <cstddef>

namespace {

// The object whose interval field this is: the field sits at one place in every HOSTINFO.
HOSTINFO* HolderOf(TimerInterval* field)
{
    static const std::ptrdiff_t place = [] {
        HOSTINFO probe;
        return reinterpret_cast<char*>(&probe.m_dwTimer) - reinterpret_cast<char*>(&probe);
    }();
    return reinterpret_cast<HOSTINFO*>(reinterpret_cast<char*>(field) - place);
}

}  // namespace

void a_TimerIntervalChanged(TimerInterval* field)
{
    HOSTINFO* object = HolderOf(field);
    // A stopped timer needs no table: it only leaves the queue (every object stops on its way out).
    IdleTimerQueue::Instance().IntervalChanged(object->m_dwTimer > 0 ? a_TableHolding(object) : nullptr, object);
}

void a_EnterTimer(CHashTable<HOSTINFO*>* table, HOSTINFO* object)
{
    IdleTimerQueue::Instance().Enter(table, object);
}

void a_ForgetTimer(HOSTINFO* object)
{
    IdleTimerQueue::Instance().Forget(object);
}

uint64_t a_IdleTimerVisits()
{
    return IdleTimerQueue::Instance().Visits();
}

void a_OnIdle(HOSTINFO* root, HOSTINFO*, int, int)
{
    if (CHashTable<HOSTINFO*>* table = root ? root->GetHostinfoTable() : nullptr)
        IdleTimerQueue::Instance().Pass(table, a_GetTickCount());
}

void a_CleanUp()
{
    a_ShutdownMessages();
    a_UnloadLibrarys();
}

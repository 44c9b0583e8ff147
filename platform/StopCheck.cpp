/*
 * Keeps the check in an atomic pointer; a suspension swaps in null and restores the previous check
 * when it ends.
 */
#include "StopCheck.h"

#include <atomic>

namespace {

std::atomic<StopCheck> g_check{nullptr};

}  // namespace

void SetStopCheck(StopCheck check)
{
    g_check = check;
}

StopCheckSuspended::StopCheckSuspended() : m_suspended(g_check.exchange(nullptr))
{
}

StopCheckSuspended::~StopCheckSuspended()
{
    g_check = m_suspended;
}

bool StopRequested()
{
    const StopCheck check = g_check;
    return check && check();
}

#include "StopCheck.h"

#include <atomic>

namespace {

std::atomic<StopCheck> g_check{nullptr};

}  // namespace

void SetStopCheck(StopCheck check)
{
    g_check = check;
}

bool StopRequested()
{
    const StopCheck check = g_check;
    return check && check();
}

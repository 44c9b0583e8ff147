// The framework's local date and time, and the range clamp: the system clock, or a source a test
// sets.

#include "basalt.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>

namespace {

std::mutex g_timeMutex;
std::shared_ptr<const TIMESOURCE> g_timeSource;  // guarded by g_timeMutex; null = the system clock

}  // namespace

int a_CheckIntRange(int value, int low, int high) { return std::clamp(value, low, std::max(low, high)); }

std::tm a_GetLocalTime()
{
    std::shared_ptr<const TIMESOURCE> source;
    {
        std::lock_guard<std::mutex> lock(g_timeMutex);
        source = g_timeSource;
    }
    const std::time_t now = source ? (*source)() : std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local))
        TRACE("local time of %lld not known\n", static_cast<long long>(now));
    return local;
}

TIMESOURCE a_SetTimeSource(TIMESOURCE source)
{
    auto next = source ? std::make_shared<const TIMESOURCE>(std::move(source)) : nullptr;
    std::lock_guard<std::mutex> lock(g_timeMutex);
    auto previous = std::exchange(g_timeSource, std::move(next));
    return previous ? *previous : TIMESOURCE();
}

// The framework's millisecond tick count: the steady clock, or a source a test sets.

#include "basalt.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <utility>

namespace {

std::mutex g_sourceMutex;
std::shared_ptr<const TICKSOURCE> g_source;  // guarded by g_sourceMutex; null = the steady clock

uint32_t SteadyTicks()
{
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

}  // namespace

uint32_t a_GetTickCount()
{
    std::shared_ptr<const TICKSOURCE> source;
    {
        std::lock_guard<std::mutex> lock(g_sourceMutex);
        source = g_source;
    }
    // Called outside the lock: a source may take its time from anything, workers call this too.
    return source ? (*source)() : SteadyTicks();
}

TICKSOURCE a_SetTickSource(TICKSOURCE source)
{
    auto next = source ? std::make_shared<const TICKSOURCE>(std::move(source)) : nullptr;
    std::lock_guard<std::mutex> lock(g_sourceMutex);
    auto previous = std::exchange(g_source, std::move(next));
    return previous ? *previous : TICKSOURCE();
}

/*
 * Steady-clock time, and pauses that sleep in slices with the stop checked between them.
 */
#include "ConsoleClock.h"

#include <algorithm>
#include <thread>

ConsoleClock::TimePoint SteadyConsoleClock::Now() const
{
    return std::chrono::steady_clock::now();
}

void SteadyConsoleClock::Pause(std::chrono::milliseconds duration, const std::function<bool()>& stopping)
{
    const TimePoint end = Now() + duration;
    // Each slice is POLL or the remainder if shorter: a 250 ms pause sleeps 100, 100, then 50.
    for (TimePoint now = Now(); now < end && !stopping(); now = Now())
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(end - now, POLL));
}

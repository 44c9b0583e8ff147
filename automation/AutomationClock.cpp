/*
 * Current returns the clock last passed to Install, held in an atomic pointer, or else the static
 * system clock, whose Now reads std::time.
 */
#include "AutomationClock.h"

#include <atomic>
#include <ctime>

namespace {

const AutomationClock g_systemClock;
std::atomic<const AutomationClock*> g_installed{nullptr};

}  // namespace

int64_t AutomationClock::Now() const { return int64_t(std::time(nullptr)); }

const AutomationClock& AutomationClock::Current()
{
    const AutomationClock* clock = g_installed.load();
    return clock ? *clock : g_systemClock;
}

void AutomationClock::Install(const AutomationClock* clock) { g_installed.store(clock); }

/*
 * Runs each periodic step of the idle tick once its period has passed since it last ran. Once a
 * second it also measures the process's CPU use, which sets or clears the overload flag that thins
 * out the idle service.
 */
#include "CIdleTick.h"

#include <sys/resource.h>

#include <ctime>

void CIdleTick::Run(uint32_t now, const std::function<uint64_t()>& cpuTime, const Steps& steps)
{
    // Unsigned: with m_lastSpool 0xFFFFFF00 and now 0x100 the difference is 0x200, not negative.
    if (uint32_t(now - m_lastSpool) > SPOOL_PERIOD_MS) {
        m_lastSpool = now;
        if (steps.spool)
            steps.spool();
    }
    if (now != m_lastTick) {
        m_lastTick = now;
        if (steps.automation)
            steps.automation();
    }
    if (uint32_t(now - m_lastLoad) > LOAD_PERIOD_MS) {
        m_lastLoad = now;
        const uint64_t current = cpuTime ? cpuTime() : 0;
        // The first measurement only takes the baseline: the time used before the first tick
        // is no load of the last second.
        const int64_t delta = m_haveBaseline ? int64_t(current - m_previousCpu) : 0;
        m_haveBaseline = true;
        // Between the two limits the flag keeps its state, so it does not flicker.
        if (delta > OVERLOAD_ON)
            m_overload = true;
        else if (m_overload && delta < OVERLOAD_OFF)
            m_overload = false;
        m_tickCounter = 0;
        m_previousCpu = current;
    }
    if (uint32_t(now - m_lastWatchdog) > WATCHDOG_PERIOD_MS) {
        m_lastWatchdog = now;
        if (steps.watchdog)
            steps.watchdog();
    }
    // The counter restarts at each measurement, so while overloaded ticks 0, 3, 6 after it skip
    // the service.
    if (!(m_overload && m_tickCounter % 3 == 0) && steps.idleService)
        steps.idleService();
    ++m_tickCounter;
}

uint64_t CIdleTick::ProcessCpuTime()
{
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return 0;
    // Seconds times 10^7 plus microseconds times 10 gives 100-ns units.
    auto units = [](const timeval& t) { return uint64_t(t.tv_sec) * 10000000u + uint64_t(t.tv_usec) * 10u; };
    return units(usage.ru_utime) + units(usage.ru_stime);
}

uint32_t CIdleTick::MonotonicTicks()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint32_t(uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u);
}

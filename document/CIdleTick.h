#pragma once
// The timing of the document's idle tick: the spool check every 10 s, the automation steps on
// every new millisecond, the CPU measurement every second with its overload flag, the watchdog
// every 2 minutes, and the framework's idle service, left out on every third tick while the
// process is overloaded. Differences of tick counts are unsigned 32-bit, so the wrap is harmless.

#include <cstdint>
#include <functional>

class CIdleTick {
public:
    static constexpr uint32_t SPOOL_PERIOD_MS = 10000;
    static constexpr uint32_t LOAD_PERIOD_MS = 1000;
    static constexpr uint32_t WATCHDOG_PERIOD_MS = 120000;
    // CPU time per measurement, in 100-ns units: above 0.75 s sets the flag, below 0.5 s clears it.
    static constexpr int64_t OVERLOAD_ON = 7500000;
    static constexpr int64_t OVERLOAD_OFF = 5000000;

    struct Steps {
        std::function<void()> spool;
        std::function<void()> automation;
        std::function<void()> watchdog;
        std::function<void()> idleService;
    };

    // One tick at `now` (ms); `cpuTime` is the process's user plus kernel time in 100-ns units.
    void Run(uint32_t now, const std::function<uint64_t()>& cpuTime, const Steps& steps);

    bool IsOverloaded() const { return m_overload; }
    int32_t GetTickCounter() const { return m_tickCounter; }

    // The process's user plus system time in 100-ns units.
    static uint64_t ProcessCpuTime();
    // CLOCK_MONOTONIC in milliseconds, cut to 32 bits.
    static uint32_t MonotonicTicks();

private:
    uint32_t m_lastSpool = 0;
    uint32_t m_lastTick = 0;
    uint32_t m_lastLoad = 0;
    uint32_t m_lastWatchdog = 0;
    uint64_t m_previousCpu = 0;
    int32_t m_tickCounter = 0;
    bool m_overload = false;
    bool m_haveBaseline = false;
};

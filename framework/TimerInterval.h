#pragma once
// An object's timer interval in milliseconds (HOSTINFO::m_dwTimer). It reads and stores like the
// plain 32-bit word it stands for; a new value is also handed to the idle service, which keeps the
// objects' timers in order of their due time and so needs to hear when an interval changes.

#include "basalt_export.h"

#include <cstdint>

class TimerInterval;

// Tells the idle service that the interval of the object holding `field` changed.
BASALT_EXPORT void a_TimerIntervalChanged(TimerInterval* field);

class TimerInterval {
public:
    constexpr TimerInterval(uint32_t ms = 0) noexcept : m_ms(ms) {}
    // A copy belongs to a new object that no table holds yet: nothing to tell.
    constexpr TimerInterval(const TimerInterval& other) noexcept = default;

    TimerInterval& operator=(uint32_t ms)
    {
        if (ms != m_ms) {
            m_ms = ms;
            a_TimerIntervalChanged(this);
        }
        return *this;
    }
    TimerInterval& operator=(const TimerInterval& other) { return *this = other.m_ms; }

    constexpr operator uint32_t() const noexcept { return m_ms; }

private:
    uint32_t m_ms;
};

static_assert(sizeof(TimerInterval) == sizeof(uint32_t), "the interval keeps its place in the object");

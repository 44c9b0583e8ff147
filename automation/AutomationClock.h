#pragma once
// The clock of the automation (scheduler, TIME conditions): the system clock unless another clock
// is installed, as tests do to step time by hand.

#include <cstdint>

class AutomationClock {
public:
    AutomationClock() = default;
    virtual ~AutomationClock() = default;
    AutomationClock(const AutomationClock&) = delete;
    AutomationClock& operator=(const AutomationClock&) = delete;

    // Seconds since 1970-01-01 00:00 UTC.
    virtual int64_t Now() const;

    static const AutomationClock& Current();
    // Null puts the system clock back. The installed clock must outlive its use.
    static void Install(const AutomationClock* clock);
};

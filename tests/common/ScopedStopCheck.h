#pragma once
// Stands in for the program's stop signal in a test's scope: the stop check answers "stopping"
// from its ask after the first `asksBeforeStop` on, and counts the asks.

#include "StopCheck.h"

#include <atomic>

class ScopedStopCheck {
public:
    explicit ScopedStopCheck(int asksBeforeStop)
    {
        s_asked = 0;
        s_asksBeforeStop = asksBeforeStop;
        SetStopCheck(&Ask);
    }
    ~ScopedStopCheck() { SetStopCheck(nullptr); }
    ScopedStopCheck(const ScopedStopCheck&) = delete;
    ScopedStopCheck& operator=(const ScopedStopCheck&) = delete;

    static int Asked() { return s_asked; }

private:
    static bool Ask() { return ++s_asked > s_asksBeforeStop; }

    static inline std::atomic<int> s_asked{0};
    static inline std::atomic<int> s_asksBeforeStop{0};
};

#pragma once
// A clock that is set by hand. While it lives it is the automation's clock; the clock it replaced
// comes back when it goes.

#include "AutomationClock.h"

#include <atomic>

class ManualClock : public AutomationClock {
public:
    explicit ManualClock(int64_t now);
    ~ManualClock() override;

    int64_t Now() const override { return m_now.load(); }
    void Set(int64_t now) { m_now.store(now); }
    void Advance(int64_t seconds) { m_now.fetch_add(seconds); }

private:
    std::atomic<int64_t> m_now;
    const AutomationClock* m_previous;
};

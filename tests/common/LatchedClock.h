#pragma once
// A clock for the password doors' guard whose time moves only when the test says; with Hold() a
// pause waits until Release() (or the stop).

#include "ConsoleClock.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

class LatchedClock : public ConsoleClock {
public:
    TimePoint Now() const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_now;
    }

    void Pause(std::chrono::milliseconds, const std::function<bool()>& stopping) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_pauses;
        while (m_held && !stopping())
            m_released.wait_for(lock, std::chrono::milliseconds(10));
        m_now += m_pauseStep;
    }

    // Each pause moves the time on by `step` once it ends (none unless set).
    void StepEachPause(std::chrono::seconds step)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pauseStep = step;
    }
    void Advance(std::chrono::seconds time)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_now += time;
    }
    void Hold()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held = true;
    }
    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_held = false;
        }
        m_released.notify_all();
    }
    int Pauses() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pauses;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    TimePoint m_now = TimePoint{} + std::chrono::hours(1);
    bool m_held = false;
    int m_pauses = 0;
    std::chrono::seconds m_pauseStep{0};
};


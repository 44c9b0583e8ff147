#pragma once
// A file clock set by hand: its wall clock stands where the test puts it, and a pause moves its
// steady clock on by the pause's length at once, then calls `onPause` with the time waited so far.

#include "FileClock.h"

#include <functional>

class ManualFileClock : public FileClock {
public:
    explicit ManualFileClock(std::chrono::system_clock::time_point wall) : m_wall(wall) {}

    std::chrono::system_clock::time_point Wall() override { return m_wall; }
    std::chrono::steady_clock::time_point Steady() override { return std::chrono::steady_clock::time_point(m_waited); }
    void Pause(std::chrono::milliseconds length) override
    {
        m_waited += length;
        if (onPause)
            onPause(m_waited);
    }

    std::chrono::milliseconds Waited() const { return m_waited; }

    std::function<void(std::chrono::milliseconds waited)> onPause;

private:
    std::chrono::system_clock::time_point m_wall;
    std::chrono::milliseconds m_waited{0};
};

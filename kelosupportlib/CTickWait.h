#pragma once
// The waits of a worker thread, measured on the framework's tick count: until a socket is ready,
// until another thread wakes the worker, or until so many ticks have passed. A test that moves the
// tick count by hand makes the waits end in its own time; it can watch every wait begin.

#include "CStopEvent.h"

#include <cstdint>
#include <functional>
#include <limits>

class CTickWait {
public:
    enum class Result { Ready, Woken, TimedOut, Failed };
    // A wait that only readiness or a wake ends.
    static constexpr uint32_t kForever = std::numeric_limits<uint32_t>::max();
    // Told the length of each wait as it begins, on the waiting thread.
    using Observer = std::function<void(uint32_t ms)>;

    CTickWait() = default;
    CTickWait(const CTickWait&) = delete;
    CTickWait& operator=(const CTickWait&) = delete;

    // Waits until `fd` has one of `events` (poll events), a wake comes, or `ms` ticks have passed.
    Result ForSocket(int fd, short events, uint32_t ms);
    // Waits until a wake comes or `ms` ticks have passed.
    Result Pause(uint32_t ms) { return ForSocket(-1, 0, ms); }
    // Ends the current or the next wait with Woken; from any thread.
    void Wake();
    // Set before the waiting thread starts.
    void SetObserver(Observer observer) { m_observer = std::move(observer); }

private:
    CStopEvent m_wake;
    Observer m_observer;
};

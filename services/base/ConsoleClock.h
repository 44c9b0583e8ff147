#pragma once
// The time the console's guard against guesses goes by: the steady clock, and pauses that a stop
// cuts short. Tests give the console a clock of their own.

#include <chrono>
#include <functional>

class ConsoleClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~ConsoleClock() = default;
    virtual TimePoint Now() const = 0;
    // Waits `duration` on the calling thread, or until `stopping` holds (looked at often).
    virtual void Pause(std::chrono::milliseconds duration, const std::function<bool()>& stopping) = 0;
};

// The steady clock; a pause looks at `stopping` every POLL.
class SteadyConsoleClock : public ConsoleClock {
public:
    static constexpr std::chrono::milliseconds POLL{100};

    TimePoint Now() const override;
    void Pause(std::chrono::milliseconds duration, const std::function<bool()>& stopping) override;
};

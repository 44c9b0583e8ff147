#pragma once
// Watches that a transfer keeps moving: it is too slow once fewer than `bytes` arrived in any
// `window` of its time. Memory stays bounded: only the arrivals within the last `bytes` are kept.

#include <chrono>
#include <cstdint>
#include <deque>

class CProgressWindow {
public:
    using Clock = std::chrono::steady_clock;

    // `bytes` 0 switches the watch off.
    CProgressWindow(Clock::duration window, uint64_t bytes, Clock::time_point start);

    // `total` bytes have arrived by `now`; totals never go down.
    void Arrived(uint64_t total, Clock::time_point now);
    // When the transfer becomes too slow unless more bytes arrive before.
    Clock::time_point Deadline() const;

private:
    struct Arrival {
        Clock::time_point time;
        uint64_t total;
    };

    Clock::duration m_window;
    uint64_t m_bytes;
    Clock::time_point m_start;
    uint64_t m_total = 0;
    // Arrivals whose total passes m_total - m_bytes, oldest first.
    std::deque<Arrival> m_arrivals;
};

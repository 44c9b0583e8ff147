#pragma once
// What of a browser's input reaches the station. A browser may send at most EVENTS_PER_SECOND
// events that press, move or turn; more are dropped. A release passes only for a pointer pressed
// (or a key held) before, so it can never be dropped and never comes unasked. While the station
// has not taken the last events yet, the next wait here, and a pointer's moves that follow each
// other are merged into its latest. Door's thread.

#include "WebPanelHost.h"

#include <chrono>
#include <cstddef>
#include <set>
#include <string>
#include <vector>

class WebPanelInputGate {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    static constexpr size_t EVENTS_PER_SECOND = 250;
    // Events waiting for the station at most; pointers pressed and keys held at once at most.
    static constexpr size_t MAX_WAITING = 1000;
    static constexpr size_t MAX_HELD = 16;

    // Takes the browser's events, in their order: those within the bounds join the waiting ones.
    void Take(const std::vector<WebPanelInput>& events, TimePoint now);
    // The waiting events, handed on in their order; empty when none.
    std::vector<WebPanelInput> Hand();
    // Events dropped so far.
    size_t Dropped() const { return m_dropped; }

private:
    bool Admit(const WebPanelInput& event, TimePoint now);
    bool WithinRate(TimePoint now);
    void Wait(const WebPanelInput& event);

    std::vector<WebPanelInput> m_waiting;
    std::set<int> m_pressed;         // pointers
    std::set<std::string> m_held;    // keys
    TimePoint m_second{};            // the start of the second counted
    size_t m_inSecond = 0;
    size_t m_dropped = 0;
};

/*
 * Keeps, per item, the time of its last push and at most one held value. Seen decides on each
 * value at once; Due and NextDue drive the held values out; HoldBack puts back the ones the client
 * could not take.
 */
#include "WebPushPacer.h"

bool WebPushPacer::Seen(const std::string& item, std::string value, TimePoint now)
{
    Item& state = m_items[item];
    // Once a value is held, later ones are held too, even past the interval, so none overtakes it.
    // With 100 ms, a push at 0 and changes at 30 and 60, Due(100) sends the value of 60.
    if (!state.held && (!state.pushed || now - *state.pushed >= m_interval)) {
        state.pushed = now;
        return true;
    }
    state.held = std::move(value);
    return false;
}

std::vector<WebPushPacer::Push> WebPushPacer::Due(TimePoint now)
{
    std::vector<Push> due;
    for (auto& [item, state] : m_items) {
        if (!state.held || (state.pushed && now - *state.pushed < m_interval))
            continue;
        due.emplace_back(item, std::move(*state.held));
        state.held.reset();
        state.pushed = now;
    }
    return due;
}

void WebPushPacer::HoldBack(std::vector<Push> pushes, TimePoint now)
{
    for (auto& [item, value] : pushes) {
        Item& state = m_items[item];
        // A value Seen while these pushes were out is newer and stays. The push time is set to now
        // either way, starting a new interval.
        if (!state.held)
            state.held = std::move(value);
        state.pushed = now;
    }
}

std::optional<WebPushPacer::TimePoint> WebPushPacer::NextDue() const
{
    std::optional<TimePoint> next;
    for (const auto& [item, state] : m_items) {
        if (!state.held)
            continue;
        const TimePoint due = state.pushed ? *state.pushed + m_interval : TimePoint{};
        if (!next || due < *next)
            next = due;
    }
    return next;
}

/*
 * Filters a browser's input and queues it for the station. Take runs each event through Admit,
 * which checks the press and hold bookkeeping, the waiting cap and the per-second budget; Wait
 * then queues it and merges moves. Hand drains the queue. m_pressed and m_held tie each release to
 * an earlier press, so events must reach Take in the browser's order.
 */
#include "WebPanelInputGate.h"

#include <algorithm>

namespace {

using Kind = WebPanelInput::Kind;

bool IsKey(const WebPanelInput& event)
{
    return event.kind == Kind::KeyDown || event.kind == Kind::KeyUp;
}

}  // namespace

void WebPanelInputGate::Take(const std::vector<WebPanelInput>& events, TimePoint now)
{
    for (const WebPanelInput& event : events) {
        if (Admit(event, now))
            Wait(event);
        else
            ++m_dropped;
    }
}

std::vector<WebPanelInput> WebPanelInputGate::Hand()
{
    // Leaves the queue empty, so the next Take starts afresh.
    return std::exchange(m_waiting, {});
}

bool WebPanelInputGate::Admit(const WebPanelInput& event, TimePoint now)
{
    switch (event.kind) {
    case Kind::Up:
    case Kind::Cancel:
        // Releases never touch the rate or the waiting cap. One passes exactly when it removes a
        // pointer pressed before, so a second Up for the same pointer is dropped.
        return m_pressed.erase(event.pointer) > 0;
    case Kind::KeyUp:
        return m_held.erase(event.key) > 0;
    case Kind::Down:
        // A Down for a pointer already pressed is dropped. The rate is checked last, so a press
        // refused for another reason spends none of the second's budget.
        if (m_pressed.count(event.pointer) || m_pressed.size() >= MAX_HELD || m_waiting.size() >= MAX_WAITING ||
            !WithinRate(now))
            return false;
        m_pressed.insert(event.pointer);
        return true;
    case Kind::KeyDown:
        // A repeated KeyDown of a key already held passes even at MAX_HELD keys, but it still
        // spends budget.
        if ((!m_held.count(event.key) && m_held.size() >= MAX_HELD) || m_waiting.size() >= MAX_WAITING ||
            !WithinRate(now))
            return false;
        m_held.insert(event.key);
        return true;
    case Kind::Move:
    case Kind::Wheel:
        break;
    }
    return m_waiting.size() < MAX_WAITING && WithinRate(now);
}

bool WebPanelInputGate::WithinRate(TimePoint now)
{
    // The window is fixed, not sliding: the count restarts once a full second has passed since the
    // window began. For example, 250 events at 0.9 s use up one window, and the window that starts
    // at 1.0 s allows 250 more.
    if (now - m_second >= std::chrono::seconds(1)) {
        m_second = now;
        m_inSecond = 0;
    }
    if (m_inSecond >= EVENTS_PER_SECOND)
        return false;
    ++m_inSecond;
    return true;
}

void WebPanelInputGate::Wait(const WebPanelInput& event)
{
    if (event.kind == Kind::Move) {
        // The pointer's last waiting event, past other pointers' events but not past a key's.
        auto last = std::find_if(m_waiting.rbegin(), m_waiting.rend(),
                                 [&](const WebPanelInput& earlier) { return IsKey(earlier) || earlier.pointer == event.pointer; });
        // Only a move of the same pointer and device is overwritten, and only when it is that
        // pointer's latest waiting event. A Down or Up of that pointer stops the merge, so presses
        // keep their order.
        if (last != m_waiting.rend() && last->kind == Kind::Move && last->pointer == event.pointer &&
            last->device == event.device) {
            *last = event;
            return;
        }
    }
    m_waiting.push_back(event);
}

#pragma once
// The newest of a stream of values that a receive thread hands to the user-interface thread. However
// many values come before the user-interface thread runs, one hand-over is pending and it carries
// the newest value: a flood of datagrams leaves one message in the queue, not one per datagram.

#include <mutex>
#include <optional>

template <class T>
class CPendingHandOver {
public:
    // Keeps the value as the newest. True when no hand-over was pending: the caller then posts
    // one (and calls Cancel if it cannot).
    bool Offer(const T& value)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_value = value;
        const bool first = !m_pending;
        m_pending = true;
        return first;
    }
    // The newest value, ending the pending hand-over; none when none was pending.
    std::optional<T> Take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_pending)
            return std::nullopt;
        m_pending = false;
        return m_value;
    }
    // Ends a pending hand-over whose message could not be posted, so the next value posts again.
    void Cancel() { Take(); }
    bool IsPending() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pending;
    }

private:
    mutable std::mutex m_mutex;
    T m_value{};
    bool m_pending = false;
};

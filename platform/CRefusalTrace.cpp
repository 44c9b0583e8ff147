#include "CRefusalTrace.h"

bool CRefusalTrace::Count(uint32_t address, Clock::time_point now)
{
    ++m_refusals;
    if (!TakeTurn(address, now))
        return false;
    ++m_traced;
    return true;
}

// The address's own entry when it has one; else a free entry or one whose interval has passed.
// With every entry taken within the interval the refusal is counted, not traced.
bool CRefusalTrace::TakeTurn(uint32_t address, Clock::time_point now)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Entry* room = nullptr;
    for (Entry& entry : m_table) {
        const bool due = !entry.used || now - entry.at >= TRACE_INTERVAL;
        if (entry.used && entry.address == address) {
            if (!due)
                return false;
            room = &entry;
            break;
        }
        if (due && !room)
            room = &entry;
    }
    if (!room)
        return false;
    *room = {address, now, true};
    return true;
}

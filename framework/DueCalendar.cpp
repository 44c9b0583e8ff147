#include "DueCalendar.h"

#include <algorithm>

void DueCalendar::Add(uint64_t at, const Entry& entry)
{
    Day& day = DayAt(at);
    if (!day.entries.empty() && day.entries.back().order > entry.order)
        day.ordered = false;
    day.entries.push_back(entry);
}

bool DueCalendar::HasDue(uint64_t now) const
{
    return !m_days.empty() && m_days.back().at <= now;
}

void DueCalendar::TakeEarliest(std::vector<Entry>& entries)
{
    Day& day = m_days.back();
    if (!day.ordered)
        std::sort(day.entries.begin(), day.entries.end(),
                  [](const Entry& a, const Entry& b) { return a.order < b.order; });
    entries.clear();
    entries.swap(day.entries);  // the caller's old room goes to the spares
    m_spare.push_back(std::move(day.entries));
    m_days.pop_back();
}

// The list of `at`, made when there is none; most timers go to the latest time, at the front.
DueCalendar::Day& DueCalendar::DayAt(uint64_t at)
{
    if (!m_days.empty() && m_days.front().at == at)
        return m_days.front();
    const auto place = std::lower_bound(m_days.begin(), m_days.end(), at,
                                        [](const Day& day, uint64_t wanted) { return day.at > wanted; });
    if (place != m_days.end() && place->at == at)
        return *place;
    return NewDay(size_t(place - m_days.begin()), at);
}

// A list comes from the spares; a list made new gets its room among the days and the spares at
// once, so taking and putting back lists never allocates.
DueCalendar::Day& DueCalendar::NewDay(size_t index, uint64_t at)
{
    Day day;
    day.at = at;
    if (m_spare.empty()) {
        ++m_lists;
        m_days.reserve(m_lists);
        m_spare.reserve(m_lists);
    } else {
        day.entries = std::move(m_spare.back());
        m_spare.pop_back();
    }
    return *m_days.insert(m_days.begin() + std::ptrdiff_t(index), std::move(day));
}

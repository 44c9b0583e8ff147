/*
 * Memoizes LocalToTime by the six date and time fields, keeping failed conversions as empty
 * results alongside the successful ones.
 */
#include "LocalTimeMemo.h"

std::optional<int64_t> LocalTimeMemo::ToTime(const CivilTime& fields)
{
    const std::array<int64_t, 6> key{fields.year, fields.month, fields.day, fields.hour, fields.minute, fields.second};
    const auto found = m_times.find(key);
    if (found != m_times.end())
        return found->second;
    const std::optional<int64_t> time = LocalToTime(fields);
    // A failed conversion is stored too, so it is not asked of the system again.
    m_times.emplace(key, time);
    return time;
}

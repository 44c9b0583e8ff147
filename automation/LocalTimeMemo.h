#pragma once
// Local date and time fields converted to seconds, each distinct set once. Every conversion asks
// the system for the zone's rules anew, which costs far more than the conversion; a file of many
// time rules mostly repeats a few moments. Kept for one reading of a file, so a zone change is
// seen at the next one.

#include "CalendarTime.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>

class LocalTimeMemo {
public:
    // As LocalToTime gives it.
    std::optional<int64_t> ToTime(const CivilTime& fields);

private:
    std::map<std::array<int64_t, 6>, std::optional<int64_t>> m_times;
};

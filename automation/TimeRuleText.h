#pragma once
// The text form of a time rule in a TIME condition:
//   kind hh:mm:ss dd.mm.yy hh:mm:ss dd.mm.yy duration n weekdays
// Fields missing at the end keep their defaults (00:00:00 on 1.1.2000, duration 0, n 0, no days).

#include "LocalTimeMemo.h"
#include "TimeRule.h"

#include <cstdint>
#include <string_view>

TimeRule ParseTimeRuleText(std::string_view text);
// The same, with the local times of the moments taken from (and added to) `memo`.
TimeRule ParseTimeRuleText(std::string_view text, LocalTimeMemo& memo);
// "1w2d3h4m5s" style: units w, d, h, m, s; a number after the last unit counts as seconds.
uint32_t ParseDuration(std::string_view text);
// Position 1 to 7 selects Sunday to Saturday by holding that day's capital letter of "SMTWTFS".
uint8_t ParseWeekdayMask(std::string_view text);

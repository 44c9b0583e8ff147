#pragma once
// One queued event: the nine columns of the event table, in column order. The record owns
// copies of its texts.

#include <array>
#include <cstdint>
#include <string>

// The names of the levels; a level's number is its bit in the logger's filter.
inline constexpr std::array<const char*, 4> EVENT_LEVEL_NAMES = {"MESSAGE", "INFO", "WARNING", "ERROR"};

struct EventRecord {
    uint32_t timestamp = 0;  // seconds since 1970-01-01 00:00 UTC
    uint32_t msgid = 0;
    std::string device;
    std::string detail;
    uint32_t level = 0;      // 0 MESSAGE, 1 INFO, 2 WARNING, 3 ERROR
    std::string facility;
    uint32_t userdata1 = 0;
    uint32_t userdata2 = 0;
    std::string userdata3;
};

#pragma once
// Day programs "timeschedule\dayprog_<name>.asc": macros at UTC seconds of day.

#include "FileStamp.h"

#include <array>
#include <cstdint>
#include <string>

struct DayProgramEntry {
    static constexpr uint32_t NO_SECOND = 0x1FFFF;  // sorts behind every valid second of day

    uint32_t second = NO_SECOND;  // second of day, UTC
    bool valid = false;
    int macro = 0;                // 0 = none
};

constexpr size_t DAYPROGRAM_SLOTS = 30;
using DayProgramSlots = std::array<DayProgramEntry, DAYPROGRAM_SLOTS>;

enum class DayProgramLine { Entry, BadTime, Erratic };

// One line: hh:mm:ss macro.
DayProgramLine ParseDayProgramLine(const std::string& line, DayProgramEntry& entry);
// Fills the table in file order and empties the rest; all empty when the file cannot be read.
void ReadDayProgramFile(const std::string& relativeName, DayProgramSlots& table, FileStamp& stamp);
// By second of day, ascending; equal seconds keep their file order, empty entries go last.
void SortDayProgram(DayProgramSlots& table);
// "timeschedule\dayprog_<first 8 characters of the name>.asc"
std::string DayProgramFileName(const std::string& name);

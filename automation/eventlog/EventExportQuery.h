#pragma once
// Which events an export of the event log takes: a time range and a set of levels, as the
// command line gives them, and the database to read.

#include <cstdint>
#include <limits>
#include <string>

struct EventExportQuery {
    int64_t from = 0;                                  // first second taken (seconds since the epoch)
    int64_t to = std::numeric_limits<uint32_t>::max(); // last second taken
    uint32_t levels = ~0u;                             // a level's bit set: its events are taken
    std::string database;                              // empty: the station's own
    bool raw = false;                                  // texts as stored, no apostrophe before a formula
};

// A moment as "YYYY-MM-DD", "YYYY-MM-DDTHH:MM" or "YYYY-MM-DDTHH:MM:SS" (a space may stand for
// the T), in local time unless "Z" or an offset "+HH:MM" / "-HH:MM" follows. As the end of a
// range (`end`), the moment is the last second of what it names: a day to its 23:59:59, a
// minute to its :59. False for anything else, also for a day or time that does not exist.
bool ParseExportTime(const std::string& text, bool end, int64_t& seconds);

// Levels as a comma list of the event log's names (MESSAGE, INFO, WARNING, ERROR, in any case)
// or numbers 0 to 31. False for an empty list, an empty piece or an unknown name.
bool ParseExportLevels(const std::string& text, uint32_t& levels);

// The name of a level as the event log shows it; a level without a name as its number.
std::string ExportLevelName(uint32_t level);

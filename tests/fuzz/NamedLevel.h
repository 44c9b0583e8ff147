#pragma once
// The level a word of the event log's input names, read by the fuzz targets on their own: a
// number 0 to 31 of at most two digits, or a level's whole name in any case; -1 for anything
// else (a part of a name, an empty word).

#include "EventRecord.h"

#include <string>
#include <strings.h>

namespace fuzz {

inline int NamedLevel(const std::string& word)
{
    if (word.empty())
        return -1;
    if (word.size() <= 2 && word.find_first_not_of("0123456789") == std::string::npos)
        return std::stoi(word) <= 31 ? std::stoi(word) : -1;
    for (size_t level = 0; level < EVENT_LEVEL_NAMES.size(); ++level)
        if (strcasecmp(word.c_str(), EVENT_LEVEL_NAMES[level]) == 0)
            return int(level);
    return -1;
}

}  // namespace fuzz

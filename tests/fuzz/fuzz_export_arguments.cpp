// The --from/--to dates and the --level list of the event export, as a command line gives them: a
// date that reads names a range of a second, a minute or a day, and reads back the same when
// written as UTC; a level list that reads is made of pieces that each name a level whole (a number
// up to 31 or a level's full name in any case, never a part of one or nothing), takes exactly the
// levels they name, and reads back the same from its names.
#include "EventExportQuery.h"
#include "NamedLevel.h"

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// The levels the comma list names, each piece read on its own; 0 when a piece names none.
uint32_t NamedLevels(const std::string& text)
{
    uint32_t levels = 0;
    for (size_t start = 0;;) {
        const size_t comma = text.find(',', start);
        const int level = fuzz::NamedLevel(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (level < 0)
            return 0;
        levels |= 1u << level;
        if (comma == std::string::npos)
            return levels;
        start = comma + 1;
    }
}

void CheckTime(const std::string& text)
{
    int64_t start = 0, end = 0;
    const bool first = ParseExportTime(text, false, start);
    if (first != ParseExportTime(text, true, end))
        abort();
    if (!first)
        return;
    const int64_t length = end - start + 1;
    if (length != 1 && length != 60 && length != 86400)
        abort();
    const time_t at = time_t(start);
    std::tm utc{};
    gmtime_r(&at, &utc);
    char again[64];
    strftime(again, sizeof again, "%Y-%m-%dT%H:%M:%SZ", &utc);
    int64_t reread = 0;
    if (!ParseExportTime(again, false, reread) || reread != start)
        abort();
}

void CheckLevels(const std::string& text)
{
    uint32_t levels = 0;
    if (!ParseExportLevels(text, levels))
        return;
    if (levels == 0 || levels != NamedLevels(text))
        abort();
    std::string names;
    for (uint32_t level = 0; level < 32; ++level)
        if (levels & (1u << level))
            names += (names.empty() ? "" : ",") + ExportLevelName(level);
    uint32_t reread = 0;
    if (!ParseExportLevels(names, reread) || reread != levels)
        abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Local days are whole days of 86400 seconds only without summer time.
    static const bool zone = [] {
        setenv("TZ", "UTC", 1);
        tzset();
        return true;
    }();
    (void)zone;
    const std::string text(reinterpret_cast<const char*>(data), size);
    CheckTime(text);
    CheckLevels(text);
    return 0;
}

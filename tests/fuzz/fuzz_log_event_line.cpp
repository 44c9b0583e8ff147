// The value of a line that writes an event log entry of its own, "<level>,<text>": what reads
// has a level up to 31 and a text that is a non-empty start of what follows the first comma,
// within the limit.
#include "FuzzSupport.h"
#include "LogEventLine.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string value = fuzz::Text(data, size);
    const std::optional<LogEventLine> entry = LogEventLine::Parse(value);
    if (!entry)
        return 0;
    const size_t comma = value.find(',');
    if (comma == std::string::npos || entry->level > 31 || entry->text.empty() ||
        entry->text.size() > LogEventLine::TEXT_LIMIT || value.compare(comma + 1, entry->text.size(), entry->text) != 0)
        abort();
    return 0;
}

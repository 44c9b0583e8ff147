// The value of a line that writes an event log entry of its own, "<level>,<text>": what reads has
// the level its word names (a number up to 31, or a level's whole name in any case, never a part
// of one) and a text that is a non-empty start of what follows the first comma, within the limit,
// cut only where the limit forces it and never inside a UTF-8 character.
#include "FuzzSupport.h"
#include "LogEventLine.h"
#include "NamedLevel.h"

#include <cstdlib>
#include <string_view>

namespace {

bool IsContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string value = fuzz::Text(data, size);
    const std::optional<LogEventLine> entry = LogEventLine::Parse(value);
    if (!entry)
        return 0;
    const size_t comma = value.find(',');
    if (comma == std::string::npos || fuzz::NamedLevel(value.substr(0, comma)) != int(entry->level))
        abort();
    const std::string_view rest = std::string_view(value).substr(comma + 1);
    const std::string& text = entry->text;
    if (text.empty() || text.size() > LogEventLine::TEXT_LIMIT || rest.substr(0, text.size()) != text)
        abort();
    if (text.size() == rest.size())
        return 0;
    // Cut: only past the limit, at the last start of a character up to it.
    if (rest.size() <= LogEventLine::TEXT_LIMIT || IsContinuationByte(rest[text.size()]))
        abort();
    for (size_t at = text.size() + 1; at <= LogEventLine::TEXT_LIMIT; ++at)
        if (!IsContinuationByte(rest[at]))
            abort();
    return 0;
}

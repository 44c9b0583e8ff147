/*
 * Parses a "<level>,<text>" line. Parse splits it at the first comma, LevelOf reads the level as
 * up to two digits or a level name, and Bounded cuts the text to TEXT_LIMIT bytes without
 * splitting a UTF-8 character. A bad level or an empty text gives no line.
 */
#include "LogEventLine.h"

#include "EventRecord.h"

#include <cstring>
#include <utility>
#include <strings.h>

namespace {

constexpr uint32_t kHighestLevel = 31;

std::optional<uint32_t> LevelOf(std::string_view word)
{
    if (word.empty())
        return std::nullopt;
    // Two digits at most, so stoul cannot overflow: "32" passes here and is refused below, while
    // "007" falls through to the names and fails.
    if (word.size() <= 2 && word.find_first_not_of("0123456789") == std::string_view::npos) {
        const uint32_t level = uint32_t(std::stoul(std::string(word)));
        return level <= kHighestLevel ? std::optional<uint32_t>(level) : std::nullopt;
    }
    for (size_t level = 0; level < EVENT_LEVEL_NAMES.size(); ++level)
        if (word.size() == strlen(EVENT_LEVEL_NAMES[level]) && strncasecmp(word.data(), EVENT_LEVEL_NAMES[level], word.size()) == 0)
            return uint32_t(level);
    return std::nullopt;
}

// Cut to the limit, never inside a UTF-8 character.
std::string Bounded(std::string_view text)
{
    if (text.size() <= LogEventLine::TEXT_LIMIT)
        return std::string(text);
    size_t end = LogEventLine::TEXT_LIMIT;
    // Steps back over continuation bytes (10xxxxxx): with a three-byte character starting at 126,
    // end goes from 127 to 126, keeping 126 bytes.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return std::string(text.substr(0, end));
}

}  // namespace

std::optional<LogEventLine> LogEventLine::Parse(std::string_view value)
{
    const size_t comma = value.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    const std::optional<uint32_t> level = LevelOf(value.substr(0, comma));
    // The text may hold further commas; a text of only continuation bytes cuts to empty and is
    // refused.
    std::string text = Bounded(value.substr(comma + 1));
    if (!level || text.empty())
        return std::nullopt;
    return LogEventLine{*level, std::move(text)};
}

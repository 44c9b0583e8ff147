#pragma once
// The value of a line that writes an entry of its own into the event log: "<level>,<text>".
// The level is a number 0..31 or a level's name (MESSAGE, INFO, WARNING, ERROR, any case); the
// text is not empty and is cut to what a console value holds.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct LogEventLine {
    static constexpr size_t TEXT_LIMIT = 127;

    uint32_t level = 0;
    std::string text;

    static std::optional<LogEventLine> Parse(std::string_view value);
};

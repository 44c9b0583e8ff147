#pragma once
// The one reader of a decimal number that a door's setting or a peer's argument holds (a port, an
// address byte, a prefix length, an offset): ASCII digits only, no sign, blank or base prefix, at
// most `digits` of them, a value from `least` to `most`. Where a leading zero could be read as
// another base (`010` in an address) or hide a second number, `leadingZeros` is false and only
// `0` itself may start with it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

struct DecimalRule {
    uint64_t least;
    uint64_t most;
    size_t digits;
    bool leadingZeros;
};

// A number of a setting or a keyword of the program's own (a size, a period, a position): any
// count of digits, leading zeros too, within [least, most].
constexpr DecimalRule SettingDecimal(uint64_t least, uint64_t most)
{
    return {least, most, 20, true};
}
// A port of a door's setting: 1 to 65535.
inline constexpr DecimalRule PORT_DECIMAL{1, 65535, 5, false};

// The whole of `text` as a number of `rule`, or nothing.
constexpr std::optional<uint64_t> ReadDecimal(std::string_view text, const DecimalRule& rule)
{
    if (text.empty() || text.size() > rule.digits || (!rule.leadingZeros && text.size() > 1 && text[0] == '0'))
        return std::nullopt;
    uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9' || value > (UINT64_MAX - uint64_t(c - '0')) / 10)
            return std::nullopt;
        value = value * 10 + uint64_t(c - '0');
    }
    if (value < rule.least || value > rule.most)
        return std::nullopt;
    return value;
}

#include "DecimalText.h"

#include <charconv>

std::optional<uint64_t> ReadDecimal(std::string_view text, uint64_t low, uint64_t high)
{
    // from_chars takes no sign but '-' and no space: the first character must be a digit.
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, 10);
    if (error != std::errc() || stop != end || value < low || value > high)
        return std::nullopt;
    return value;
}

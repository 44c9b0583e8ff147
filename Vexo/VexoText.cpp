/*
 * Trims fields and reads numbers from them in two ways: strictly, where the whole trimmed field
 * must convert and fit the target type, and loosely through sscanf, which takes whatever number
 * the text starts with. VexoReadInts splits a comma list and reads each piece loosely, and VexoCut
 * shortens a text to the configuration's length.
 */
#include "VexoText.h"

#include "VexoFrontUnit.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <type_traits>

std::string_view VexoTrimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    // find_last_not_of cannot miss once a first character was found; for " 12 " first is 1, last
    // is 2, and the length 2 gives "12".
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

namespace {

// The field without the blanks around it, converted as a whole.
template <class Number, class Convert>
bool ParseWhole(std::string_view field, Number& value, Convert convert)
{
    const std::string text(VexoTrimmed(field));
    if (text.empty())
        return false;
    char* end = nullptr;
    // Cleared so that only a range error from this conversion is seen.
    errno = 0;
    const auto number = convert(text.c_str(), &end);
    // A character left after the number fails the field, so "12x" is refused rather than read as
    // 12.
    if (*end || errno)
        return false;
    // strtol answers a long, so an int is checked against its own limits as well.
    if constexpr (std::is_integral_v<Number>)
        if (number < std::numeric_limits<Number>::min() || number > std::numeric_limits<Number>::max())
            return false;
    value = Number(number);
    return true;
}

}  // namespace

bool VexoParseInt(std::string_view field, int& value)
{
    return ParseWhole(field, value, [](const char* text, char** end) { return strtol(text, end, 10); });
}

bool VexoParseFloat(std::string_view field, float& value)
{
    return ParseWhole(field, value, [](const char* text, char** end) { return strtof(text, end); });
}

bool VexoReadInt(const std::string& text, int& value) { return sscanf(text.c_str(), "%d", &value) == 1; }
bool VexoReadFloat(const std::string& text, float& value) { return sscanf(text.c_str(), "%f", &value) == 1; }
bool VexoReadPreset(const std::string& text, int& value) { return sscanf(text.c_str(), "U%d", &value) == 1; }

std::vector<int> VexoReadInts(const std::string& text, size_t limit)
{
    std::vector<int> numbers;
    size_t start = 0;
    // Using <= visits the empty piece after a trailing comma and visits an empty text once; for
    // "3,,5" the pieces "3", "" and "5" give {3, 5}.
    while (numbers.size() < limit && start <= text.size()) {
        // The last piece has no comma, and the min turns npos into the end of the text.
        const size_t end = std::min(text.find(',', start), text.size());
        int value = 0;
        if (VexoReadInt(text.substr(start, end - start), value))
            numbers.push_back(value);
        start = end + 1;
    }
    return numbers;
}

std::string VexoCut(std::string_view text)
{
    return std::string(text.substr(0, VEXO_TEXT_LENGTH));
}

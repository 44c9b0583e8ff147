// A setting's number is read whole or not at all: what a user may type instead of one is refused,
// never read as the digits it starts with nor wrapped round past the setting's range.
#include "DecimalText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

namespace {

constexpr uint64_t INT_TOP = uint64_t(std::numeric_limits<int>::max());

TEST(DecimalText, ReadsDigitsWithinTheRangeAndNothingElse)
{
    struct Case {
        const char* text;
        uint64_t low;
        uint64_t high;
        std::optional<uint64_t> value;
    };
    const Case cases[] = {
        {"10000000", 0, INT_TOP, 10000000},
        {"0", 0, INT_TOP, 0},
        {"007", 0, INT_TOP, 7},
        {"2147483647", 0, INT_TOP, INT_TOP},
        {"10MB", 0, INT_TOP, std::nullopt},
        {"1e7", 0, INT_TOP, std::nullopt},
        {"0x10", 0, INT_TOP, std::nullopt},
        {"7days", 0, INT_TOP, std::nullopt},
        {"2147483648", 0, INT_TOP, std::nullopt},
        {"3000000000", 0, INT_TOP, std::nullopt},
        {"99999999999", 0, INT_TOP, std::nullopt},
        {"99999999999999999999999", 0, UINT64_MAX, std::nullopt},
        {"18446744073709551615", 0, UINT64_MAX, UINT64_MAX},
        {"-5", 0, INT_TOP, std::nullopt},
        {"-0", 0, INT_TOP, std::nullopt},
        {"+5", 0, INT_TOP, std::nullopt},
        {"", 0, INT_TOP, std::nullopt},
        {" 5", 0, INT_TOP, std::nullopt},
        {"5 ", 0, INT_TOP, std::nullopt},
        {"4", 5, 9, std::nullopt},
        {"10", 5, 9, std::nullopt},
        {"5", 5, 9, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadDecimal(c.text, c.low, c.high), c.value) << '"' << c.text << "\" in " << c.low << ".." << c.high;
}

}  // namespace

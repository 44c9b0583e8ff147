// The one reader of a decimal number in a range, as the doors' settings and arguments hold it.
#include "Decimal.h"

#include <gtest/gtest.h>

#include <string>

TEST(Decimal, ReadsOnlyPlainDigitsInTheRange)
{
    constexpr DecimalRule BYTE_WITH_ZEROS{0, 255, 3, true};
    constexpr DecimalRule OFFSET{0, uint64_t(INT64_MAX), 19, true};
    const struct {
        const char* text;
        DecimalRule rule;
        std::optional<uint64_t> value;
    } cases[] = {
        {"1", PORT_DECIMAL, 1},
        {"65535", PORT_DECIMAL, 65535},
        {"0", PORT_DECIMAL, std::nullopt},
        {"65536", PORT_DECIMAL, std::nullopt},
        {"021", PORT_DECIMAL, std::nullopt},  // a leading zero: another base elsewhere
        {"", PORT_DECIMAL, std::nullopt},
        {"+21", PORT_DECIMAL, std::nullopt},
        {"-1", PORT_DECIMAL, std::nullopt},
        {" 21", PORT_DECIMAL, std::nullopt},
        {"21 ", PORT_DECIMAL, std::nullopt},
        {"0x15", PORT_DECIMAL, std::nullopt},
        {"2\xd9\xa1", PORT_DECIMAL, std::nullopt},  // a digit of another script
        {"000021", PORT_DECIMAL, std::nullopt},
        {"007", BYTE_WITH_ZEROS, 7},
        {"0", BYTE_WITH_ZEROS, 0},
        {"256", BYTE_WITH_ZEROS, std::nullopt},
        {"0255", BYTE_WITH_ZEROS, std::nullopt},  // more digits than the rule's
        {"9223372036854775807", OFFSET, uint64_t(INT64_MAX)},
        {"9223372036854775808", OFFSET, std::nullopt},
        {"18446744073709551616", {0, UINT64_MAX, 20, false}, std::nullopt},  // past 64 bits
        {"18446744073709551615", {0, UINT64_MAX, 20, false}, UINT64_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReadDecimal(c.text, c.rule), c.value);
    }
}

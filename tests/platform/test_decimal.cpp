// The one reader of a decimal number in a range, as the doors' settings and arguments hold it.
#include "Decimal.h"

#include <gtest/gtest.h>

#include <string>

TEST(Decimal, ReadsOnlyPlainDigitsInTheRange)
{
    constexpr DecimalRule BYTE_WITH_ZEROS{0, 255, 3, true};
    constexpr DecimalRule OFFSET{0, uint64_t(INT64_MAX), 19, true};
    constexpr uint64_t INT_TOP = uint64_t(INT32_MAX);
    constexpr DecimalRule SETTING = SettingDecimal(0, INT_TOP);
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
        // A setting's number is read whole or not at all, never as the digits it starts with.
        {"10000000", SETTING, 10000000},
        {"007", SETTING, 7},
        {"2147483647", SETTING, INT_TOP},
        {"10MB", SETTING, std::nullopt},
        {"1e7", SETTING, std::nullopt},
        {"0x10", SETTING, std::nullopt},
        {"7days", SETTING, std::nullopt},
        {"2147483648", SETTING, std::nullopt},
        {"3000000000", SETTING, std::nullopt},
        {"99999999999", SETTING, std::nullopt},
        {"99999999999999999999999", SettingDecimal(0, UINT64_MAX), std::nullopt},
        {"-5", SETTING, std::nullopt},
        {"-0", SETTING, std::nullopt},
        {"+5", SETTING, std::nullopt},
        {"", SETTING, std::nullopt},
        {" 5", SETTING, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReadDecimal(c.text, c.rule), c.value);
    }
}

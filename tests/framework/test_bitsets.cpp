/*
 * Checks the 32-bit set helpers: single bits set, read and searched, with indexes out of range
 * ignored, and sets written as list text and read back. A base of 0 or 1 decides which number
 * stands for bit 0.
 */
#include "basalt.h"

#include <gtest/gtest.h>

TEST(BitSets, SingleBitsAndSearch)
{
    uint32_t set = 0;
    setonebit(&set, 0, 1);
    setonebit(&set, 31, 1);
    setonebit(&set, 32, 1);   // out of range: ignored
    setonebit(&set, -1, 1);
    EXPECT_EQ(set, 0x80000001u);
    EXPECT_EQ(getonebit(&set, 31), 1);
    EXPECT_EQ(getonebit(&set, 32), 0);
    EXPECT_EQ(getonebit(&set, -1), 0);
    // In these three calls, a search over 32 bits starting at 1 finds bit 31. Over 31 bits it
    // finds nothing and gives -1. A negative start is taken as 0 and finds bit 0.
    EXPECT_EQ(findbitset(&set, 32, 1), 31);
    EXPECT_EQ(findbitset(&set, 31, 1), -1);
    EXPECT_EQ(findbitset(&set, 32, -5), 0);
    setonebit(&set, 0, 0);
    EXPECT_EQ(set, 0x80000000u);
}

TEST(BitSets, PrintList)
{
    uint32_t set = (1u << 0) | (1u << 2) | (1u << 31);
    EXPECT_EQ(print_list_based_char(&set, 32, 0, 'u'), "0,2,31");
    EXPECT_EQ(print_list_based_char(&set, 32, 1, 'u'), "1,3,32");
    // A length of 8 prints only bits 0 to 7, so bit 31 is dropped.
    EXPECT_EQ(print_list_based_char(&set, 8, 1, 'u'), "1,3");
    uint32_t empty = 0;
    EXPECT_EQ(print_list_based_char(&empty, 32, 1, 'u'), "");
}

TEST(BitSets, ReadList)
{
    struct Case {
        const char* text;
        int base;
        uint32_t expected;
    } cases[] = {
        {"1,3,32", 1, 0x80000005u},
        {"1-3;5 7", 1, 0x57u},
        {"3-1", 1, 0x7u},
        {"0-40", 1, 0xFFFFFFFFu},
        {"NONE", 1, 0},
        {" none ", 1, 0},
        {"", 1, 0},
        {"0", 1, 0},               // below the first number
        {"33,99999999999999999999", 1, 0},
        {"0,31", 0, 0x80000001u},
        {"32", 0, 0},
        {"x,2", 1, 0x2u},          // a bad item is skipped
        {"4-", 1, 0x8u},
    };
    for (const Case& c : cases) {
        // The set starts with other bits on, so each case also proves that reading replaces the
        // set instead of adding to it.
        uint32_t set = 0x00F0F0F0u;  // replaced, not merged
        int count = put_list_based_char(c.text, &set, 32, c.base, 'u');
        EXPECT_EQ(set, c.expected) << c.text;
        // The count returned is the number of bits that end up set.
        EXPECT_EQ(count, __builtin_popcount(c.expected)) << c.text;
    }
}

TEST(BitSets, ListRoundTrip)
{
    for (int base : {0, 1}) {
        for (uint32_t set : {0u, 1u, 0x80000000u, 0xFFFFFFFFu, 0x12345678u}) {
            // Starting from the complement means every bit has to be written by the read for the
            // check to pass.
            uint32_t back = ~set;
            put_list_based_char(print_list_based_char(&set, 32, base, 'u').c_str(), &back, 32, base, 'u');
            EXPECT_EQ(back, set) << "base " << base << " set " << set;
        }
    }
}

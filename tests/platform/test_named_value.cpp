// A setting's value read as one of the names of a table, in any case and only as a whole.
#include "NamedValue.h"

#include <gtest/gtest.h>

#include <string>

TEST(NamedValue, ReadsOnlyAWholeNameOfTheTable)
{
    enum class Mode { Off, Allowed };
    constexpr NamedValue<Mode> modes[] = {{"off", Mode::Off}, {"allowed", Mode::Allowed}};
    const struct {
        std::string text;
        std::optional<Mode> value;
    } cases[] = {
        {"off", Mode::Off},
        {"OFF", Mode::Off},
        {"Allowed", Mode::Allowed},
        {"", std::nullopt},
        {"of", std::nullopt},  // the start of a name
        {"offx", std::nullopt},
        {" off", std::nullopt},
        {"off ", std::nullopt},
        {std::string("off\0x", 5), std::nullopt},  // a name, then a NUL and more
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadNamedValue(c.text, modes), c.value) << "'" << c.text << "'";
}

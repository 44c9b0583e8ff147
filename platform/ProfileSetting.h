#pragma once
// One value of the settings profile's section "Settings" as data: its key, its type, the value that
// holds while the profile has no line for it, and what it means. A module keeps every value it
// reads in one table of these, its settings header, so the keys are written once and the README's
// list can be checked against them.

#include <cstddef>
#include <string>
#include <string_view>

enum class ProfileType { Text, Number };

struct ProfileSetting {
    const char* key;
    ProfileType type;
    const char* fallback;  // as a line would hold it; "" for none
    const char* meaning;

    // The fallback of a Number as the number it spells (decimal digits); 0 for any other text.
    constexpr int FallbackNumber() const
    {
        int value = 0;
        for (const char* c = fallback; c && *c; ++c) {
            if (*c < '0' || *c > '9')
                return 0;
            value = value * 10 + (*c - '0');
        }
        return value;
    }

    // The message of a value of this setting that does not read: "<key>: '<value>' <why>".
    std::string Refusal(std::string_view value, std::string_view why) const
    {
        return std::string(key) + ": '" + std::string(value) + "' " + std::string(why);
    }
};

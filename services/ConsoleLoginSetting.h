#pragma once
// The settings key that makes the console ask for a login: `ConsoleLogin`, 0 (the default: no
// login, as the console always was) or 1. Any other value does not read and ends the start.

#include "CSettingsProfile.h"

#include <string>

namespace consolelogin {

inline constexpr const char* KEY = "ConsoleLogin";

// "" when the key is missing, 0 or 1; else the message naming the key and its value.
inline std::string Check()
{
    if (!CSettingsProfile::Contains(CSettingsProfile::SECTION, KEY))
        return {};
    const std::string value = CSettingsProfile::ReadString(CSettingsProfile::SECTION, KEY);
    if (value == "0" || value == "1")
        return {};
    return std::string(KEY) + ": '" + value + "' is neither 0 nor 1";
}

// Whether the console asks for a login; the start has refused a value that does not read.
inline bool Required()
{
    return Check().empty() && CSettingsProfile::ReadString(CSettingsProfile::SECTION, KEY) == "1";
}

}  // namespace consolelogin

#pragma once
// The settings key that makes the console ask for a login: `ConsoleLogin`, 0 (the default: no
// login, as the console always was) or 1. Any other value does not read and ends the start; one
// that stops reading after the start asks for a login.

#include "DoorKeys.h"

#include <optional>
#include <string>

namespace consolelogin {

inline constexpr const char* KEY = "ConsoleLogin";

// "" when the key is missing, 0 or 1; else the message naming the key and its value. `required`
// gets whether a login is asked for: also when the value does not read.
inline std::string Read(bool& required)
{
    std::optional<std::string> value;
    std::string refused = ReadDoorKey(KEY, value);
    if (refused.empty() && value && *value != "0" && *value != "1")
        refused = std::string(KEY) + ": '" + *value + "' is neither 0 nor 1";
    required = !refused.empty() || value == "1";
    return refused;
}

// The start's check of the key.
inline std::string Check()
{
    bool required = true;
    return Read(required);
}

// Whether the console asks for a login.
inline bool Required()
{
    bool required = true;
    Read(required);
    return required;
}

}  // namespace consolelogin

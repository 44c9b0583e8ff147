#pragma once
// Texts a user may give for a number of the settings that are no number of it: a unit, an
// exponent, a base prefix, a sign, a value past an int, or nothing. Each is refused whole.

inline constexpr const char* kNotSettingNumbers[] = {
    "10MB", "1e7", "0x10", "7days", "3000000000", "99999999999", "-5", "", "+5", " 5",
};

#pragma once
// A new web session's id: 128 bits from the system's random source, as 32 hex digits.

#include <optional>
#include <string>

// None when the random source fails (no session is opened then).
std::optional<std::string> NewWebSessionId();

#pragma once
// A number as a user writes it in a setting: decimal digits and nothing else. A sign, a space, a
// base prefix, an exponent or a unit ("10MB", "1e7", "0x10", "7days", "+5", "-5") make it no
// number, rather than the number its first digits spell; so does a value past the range the
// setting has, instead of wrapping round.

#include "basalt_export.h"

#include <cstdint>
#include <optional>
#include <string_view>

// The value of `text` when it is one or more decimal digits whose value lies in [low, high];
// nothing otherwise (an empty text too).
BASALT_EXPORT std::optional<uint64_t> ReadDecimal(std::string_view text, uint64_t low, uint64_t high);

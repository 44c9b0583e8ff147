#pragma once
// The times of the token files: ISO 8601 in UTC to the second, "2026-12-18T00:29:57Z".

#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

std::string WebTokenTimeText(std::chrono::system_clock::time_point time);
// The time the text names, in seconds since 1970 (the years a token file may hold lie far beyond
// the clock's); none for anything but a real date and time in exactly that form.
std::optional<std::time_t> WebTokenTimeFromText(std::string_view text);

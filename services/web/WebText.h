#pragma once
// Text between the API (UTF-8) and the station (its code page, Windows-1252). Text that is no
// UTF-8, or holds a character the code page lacks, has no station form: it is refused, never
// changed into something else.

#include <optional>
#include <string>

std::optional<std::string> StationText(const std::string& utf8);
std::string Utf8Text(const std::string& station);

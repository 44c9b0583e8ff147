#pragma once
// The small text helpers of the configuration's lines and fields: trimming, strict numbers of a
// line's fields, the numbers a typed field starts with, and the printf-style texts they are
// written with.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// The text without blanks and tabs around it.
std::string_view VexoTrimmed(std::string_view text);
// A whole field as a number; blanks around it are allowed. False leaves the value as it was.
bool VexoParseInt(std::string_view field, int& value);
bool VexoParseFloat(std::string_view field, float& value);
// The number a typed text starts with, as "%d", "%f" and "U%d" read it; false when there is none.
bool VexoReadInt(const std::string& text, int& value);
bool VexoReadFloat(const std::string& text, float& value);
bool VexoReadPreset(const std::string& text, int& value);
// Up to `limit` decimal integers of a comma-separated text; fields that hold none are skipped.
std::vector<int> VexoReadInts(const std::string& text, size_t limit);
// A type name or label as the configuration keeps it: at most 31 characters.
std::string VexoCut(std::string_view text);

template <class... Arguments>
std::string VexoFormat(const char* format, Arguments... arguments)
{
    char buffer[64];
    snprintf(buffer, sizeof buffer, format, arguments...);
    return buffer;
}

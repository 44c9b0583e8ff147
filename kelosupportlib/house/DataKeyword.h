#pragma once
// The gets of the read-only `data.*` keywords of the display controls: a value offered in one
// numeric form (5 integer or 9 float) and as text (11). The caller's value is replaced, and the
// answer is 1, only when it differs from the current one; every other request, sets included,
// answers 0, so a project line that sets such a keyword is reported as an error line.

#include "HOSTINFO.h"

#include <string>

// A value offered as text only.
BOOL GetDataText(REQUESTITEM* request, const std::string& text);
// A whole number offered as an integer and as text.
BOOL GetDataInteger(REQUESTITEM* request, int value, const std::string& text);
// A float offered as a float and as text; a NaN on either side counts as equal, so a NaN is never
// handed out as a number.
BOOL GetDataFloat(REQUESTITEM* request, float value, const std::string& text);

// printf into a text; for the value texts of the keywords.
std::string DataFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

#pragma once
// The three parts of a keyword line, [object path '*'] keyword ['=' value], as views into the line:
// for readers of many lines that want the parts without copying them.

#include "basalt_export.h"

#include <string_view>

struct KeywordLineParts {
    std::string_view objectPath;
    std::string_view keyword;
    std::string_view value;
};

// The line ends at its first CR or LF. A comment line (';' first) is all object path; the value
// follows the first '=', the object path ends at the last '*' before it.
BASALT_EXPORT KeywordLineParts SplitKeywordLine(std::string_view line);

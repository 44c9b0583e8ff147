#pragma once
// A console line cut into its object path, keyword and parameter, as the keyword lines of the
// project files are cut.

#include <string>

struct LineParts {
    std::string path;
    std::string keyword;
    std::string parameter;
};

// A keyword needs its '=': a line without one is a bare value (or only selects an object).
LineParts Split(const std::string& line);

#pragma once
// A command line of a project as an argument vector: words are split at blanks and tabs, double
// quotes group words (the quotes themselves are dropped), nothing is expanded. The program word
// must be a plain path: not empty, not beginning with '-', no control characters.

#include <optional>
#include <string>
#include <vector>

// The words of the line; none when the line holds no program or its program word is no plain path.
std::optional<std::vector<std::string>> SplitCommandLine(const std::string& line);

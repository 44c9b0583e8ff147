#pragma once
// A command line of a project as an argument vector (SplitCommandWords: white space splits,
// double quotes group, nothing is expanded) whose program word is a plain path: not empty, not
// beginning with '-', no control characters.

#include <optional>
#include <string>
#include <vector>

// The words of the line; none when the line holds no program or its program word is no plain path.
std::optional<std::vector<std::string>> SplitCommandLine(const std::string& line);

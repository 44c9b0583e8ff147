#pragma once
// Paths as the FTP client sees them: "\" is the served root folder and components are separated
// by "\". Clients may write "/" or "\"; replies show "/" only where PWD asks for it.

#include <optional>
#include <string>
#include <vector>

// Longest path a client may name; longer ones are refused.
constexpr size_t kFtpMaxPath = 259;

// Resolves a client argument against the current folder component by component: "/" and "\"
// are equal, "." is dropped, ".." never climbs above the root. Nothing when the result is longer
// than kFtpMaxPath or a name holds a NUL byte.
std::optional<std::string> FtpResolvePath(const std::string& current, const std::string& argument);

// The names of a path in order; the root has none.
std::vector<std::string> FtpSplitPath(const std::string& path);

// The path as PWD shows it: every "\" becomes "/".
std::string FtpDisplayPath(const std::string& path);

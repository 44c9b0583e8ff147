#pragma once
// What one console session keeps from line to line.

#include <cstddef>
#include <string>

struct TelnetSessionState {
    // Longest host, object path, keyword and value a session takes.
    static constexpr size_t FIELD_LIMIT = 127;

    std::string host;     // given in front of an object path with ':'; only echoed
    std::string object;   // path of the selected object
    std::string keyword;  // the selected keyword
    std::string value;    // the last value read or written
};

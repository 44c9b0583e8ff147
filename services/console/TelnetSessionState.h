#pragma once
// What one console session keeps from line to line.

#include "ConsoleUser.h"

#include <cstddef>
#include <optional>
#include <string>

struct TelnetSessionState {
    // Longest host, object path, keyword and value a session takes.
    static constexpr size_t FIELD_LIMIT = 127;

    std::string host;     // given in front of an object path with ':'; only echoed
    std::string object;   // path of the selected object
    std::string keyword;  // the selected keyword
    std::string value;    // the last value read or written

    // The console asks for a login: until `user` is set, no line has an effect.
    bool loginRequired = false;
    // The logged-in user whose rights bound what the session's lines reach; none without a login.
    std::optional<ConsoleUser> user;
};

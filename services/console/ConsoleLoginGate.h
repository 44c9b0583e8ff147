#pragma once
// A console line where the console asks for a login, on the user-interface thread: the login
// line is checked against the project's users, a logged-in session's user is looked up again
// (his password changed or a project without him was loaded: the session is logged out), and
// before a login every line is answered with its own object and keyword and an empty value,
// changing nothing. Without the login asked for, lines run as they always did.

#include "TelnetSessionState.h"

#include <cstdint>
#include <string>

class ConsoleAccounts;
class ConsoleProject;
class HOSTINFO;

// What a session keeps of its login beside its state, and what its last line did to it.
struct ConsoleSessionLogin {
    uint64_t stamp = 0;   // the stamp of the credential the session logged in with
    bool failed = false;  // the last line was a login that failed
    // Set by the session's door, never by a line: the user whose key the door verified. The next
    // line handed over is not run; it logs this user in (or answers login=0 when the project has
    // no such user) and clears the name.
    std::string keyUser;
};

// The project, when given, bounds a logged-in user's lines by its layers.
std::string RunConsoleLine(HOSTINFO* root, const ConsoleAccounts* accounts, const ConsoleProject* project,
                           const std::string& line, TelnetSessionState& state, ConsoleSessionLogin& login);

// The login line's answer: "doc*login=1" or "doc*login=0", never the password.
std::string ConsoleLoginReply(bool passed);

// The answer to a line before the login: its own object and keyword, an empty value; for "dir"
// an empty listing first.
std::string UnansweredLine(const std::string& line);

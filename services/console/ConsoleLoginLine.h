#pragma once
// The console's login line `doc*login=<user>,<password>`: read by the console itself, before the
// root's keyword table. The user's name ends at the first ','; the password is the rest of the
// line, ',' included. Both are wiped when the parsed line goes.

#include <optional>
#include <string>

struct ConsoleLoginLine {
    static constexpr const char* PREFIX = "doc*login=";

    ConsoleLoginLine() = default;
    ConsoleLoginLine(const ConsoleLoginLine&) = delete;
    ConsoleLoginLine& operator=(const ConsoleLoginLine&) = delete;
    ~ConsoleLoginLine();

    std::string name;
    std::string password;
};

// Whether the line asks for a login (well formed or not).
bool IsConsoleLogin(const std::string& line);
// The user and password of a login line; false when the line is none or names no user.
bool ParseConsoleLogin(const std::string& line, ConsoleLoginLine& login);

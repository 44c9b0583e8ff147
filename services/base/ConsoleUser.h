#pragma once
// Whom a console session acts for once it has logged in: the project user's name, his layers and
// whether the user table marks him the administrator. Without a console login a session has no
// user and every right, as the console always had.

#include <cstdint>
#include <string>

struct ConsoleUser {
    std::string name;
    uint32_t layers = 0;         // the user's layer bits, as the user table holds them
    bool administrator = false;  // the entry the user table marks as the administrator
};

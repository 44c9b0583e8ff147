/*
 * Recognises and splits the console's login line: the prefix must open the line, the name runs to
 * the first comma after it, and the password is everything after that comma.
 */
#include "ConsoleLoginLine.h"

#include "WipedText.h"

#include <cstring>

ConsoleLoginLine::~ConsoleLoginLine()
{
    Wipe(name);
    Wipe(password);
}

bool IsConsoleLogin(const std::string& line)
{
    return line.compare(0, strlen(ConsoleLoginLine::PREFIX), ConsoleLoginLine::PREFIX) == 0;
}

bool ParseConsoleLogin(const std::string& line, ConsoleLoginLine& login)
{
    if (!IsConsoleLogin(line))
        return false;
    const size_t start = strlen(ConsoleLoginLine::PREFIX);
    const size_t comma = line.find(',', start);
    // A line without a comma, or with a comma right after the prefix (an empty name), is refused;
    // an empty password is not, so "doc*login=ann," gives the name "ann" and the password "".
    if (comma == std::string::npos || comma == start)
        return false;
    login.name.assign(line, start, comma - start);
    login.password.assign(line, comma + 1, std::string::npos);
    return true;
}

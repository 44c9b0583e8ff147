#pragma once
// Text that may hold a password is wiped before its memory is let go or used again.

#include <string>
#include <string.h>

inline void Wipe(std::string& text)
{
    explicit_bzero(text.data(), text.size());
    text.clear();
}

#pragma once
// Text that may hold a password is wiped before its memory is let go or used again. The wipe is
// never left out by the compiler, as a fill of memory about to be freed may be.

#include <cstddef>
#include <string>
#include <string.h>

inline void Wipe(char* data, size_t size)
{
    explicit_bzero(data, size);
}

inline void Wipe(std::string& text)
{
    Wipe(text.data(), text.size());
    text.clear();
}

#pragma once
// The end of a text's first line: its first CR or LF.

#include <cstring>
#include <string_view>

// Where the first CR or LF of `text` is, npos without either. Two scans at memory speed: a line
// of megabytes is not looked through a character and a set look-up at a time.
inline size_t FindLineEnd(std::string_view text)
{
    if (text.empty())
        return std::string_view::npos;  // and memchr is never given an empty view's null pointer
    const char* begin = text.data();
    const char* cr = static_cast<const char*>(std::memchr(begin, '\r', text.size()));
    const size_t beforeCr = cr ? size_t(cr - begin) : text.size();
    if (const char* lf = static_cast<const char*>(std::memchr(begin, '\n', beforeCr)))
        return size_t(lf - begin);
    return cr ? beforeCr : std::string_view::npos;
}

#pragma once
// Reading and answering text requests (data type 11) in keyword handlers.

#include "HOSTINFO.h"

#include <algorithm>
#include <cstring>
#include <string>

inline bool IsTextGet(const REQUESTITEM* request)
{
    return request->dwOperation == REQ_GET && request->dwType == TYPE_TEXT && request->pValue;
}

inline bool IsTextSet(const REQUESTITEM* request)
{
    return request->dwOperation == REQ_SET && request->dwType == TYPE_TEXT;
}

// The value of a set request; empty when it carries none.
inline const char* TextOf(const REQUESTITEM* request)
{
    return request->pValue ? static_cast<const char*>(request->pValue) : "";
}

// Answers a get request with `text` in its buffer of REQUEST_TEXT_SIZE bytes. Values longer than
// the buffer are refused when they are set, so nothing is cut here in practice.
inline BOOL PutText(REQUESTITEM* request, const std::string& text)
{
    const size_t length = std::min(text.size(), REQUEST_TEXT_SIZE - 1);
    char* buffer = static_cast<char*>(request->pValue);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = 0;
    return 1;
}

/*
 * Answers the gets of the read-only data keywords. A get in the numeric form offered writes the
 * number. Any other request falls to GetDataText, which answers only a text get, so sets and gets
 * of other forms answer 0.
 */
#include "house/DataKeyword.h"

#include "TextRequest.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

bool IsGet(const REQUESTITEM* request, uint32_t type)
{
    return request->dwOperation == REQ_GET && request->dwType == type && request->pValue;
}

BOOL PutChangedText(REQUESTITEM* request, const std::string& text)
{
    // The caller's current text is compared first, so an unchanged text answers 0 without writing.
    return strcmp(static_cast<const char*>(request->pValue), text.c_str()) == 0 ? 0 : PutText(request, text);
}

}  // namespace

BOOL GetDataText(REQUESTITEM* request, const std::string& text)
{
    return IsGet(request, TYPE_TEXT) ? PutChangedText(request, text) : 0;
}

BOOL GetDataInteger(REQUESTITEM* request, int value, const std::string& text)
{
    if (!IsGet(request, TYPE_INT))
        return GetDataText(request, text);
    int& held = *static_cast<int*>(request->pValue);
    if (held == value)
        return 0;
    held = value;
    return 1;
}

BOOL GetDataFloat(REQUESTITEM* request, float value, const std::string& text)
{
    if (!IsGet(request, TYPE_FLOAT))
        return GetDataText(request, text);
    float& held = *static_cast<float*>(request->pValue);
    if (std::isnan(held) || std::isnan(value) || held == value)
        return 0;
    held = value;
    return 1;
}

std::string DataFormat(const char* format, ...)
{
    char text[64];
    va_list arguments;
    va_start(arguments, format);
    // vsnprintf cuts a text longer than 63 characters and still ends it.
    vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
}

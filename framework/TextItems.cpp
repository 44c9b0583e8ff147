// Text services of the dialogs: case-blind search, comma-list membership, inserting in front.

#include "basalt.h"

#include <cctype>
#include <cstring>

// Searches case-blind by comparing at each position up to and including the terminator. An empty
// part matches at the start, and ("Hello", "LL") gives "llo".
const char* a_StrStrI(const char* text, const char* part)
{
    if (!text || !part)
        return nullptr;
    const size_t length = strlen(part);
    for (const char* at = text;; ++at) {
        if (strncasecmp(at, part, length) == 0)
            return at;
        if (!*at)
            return nullptr;
    }
}

// Matches only a whole entry: item "b" in "a,bc,b" gives the third entry, not "bc". An empty item
// matches an empty entry, as in "a,,b".
const char* a_FindItem(const char* list, char separator, const char* item)
{
    if (!list || !item)
        return nullptr;
    const size_t length = strlen(item);
    for (const char* start = list;;) {
        const char* end = strchr(start, separator);
        const size_t size = end ? size_t(end - start) : strlen(start);
        if (size == length && strncmp(start, item, length) == 0)
            return start;
        if (!end)
            return nullptr;
        start = end + 1;
    }
}

void a_InsertText(std::string& buffer, std::string_view text)
{
    buffer.insert(0, text);
}

/*
 * Helpers that the keyword handlers share to read and answer a REQUESTITEM: typed access to pValue
 * by dwType, text writes bounded by REQUEST_TEXT_SIZE, number answers given only on change, and
 * lenient yes/no and decimal parsing. Each accessor returns null when the item's type does not
 * match, and callers use that to choose a branch.
 */
#include "RequestValues.h"

#include "CDocumentHost.h"
#include "CPNDoc.h"
#include "DocumentKeywords.h"
#include "basalt.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace keywords {

char* TextOf(REQUESTITEM* request)
{
    return request->dwType == TYPE_TEXT ? static_cast<char*>(request->pValue) : nullptr;
}

int* IntOf(REQUESTITEM* request)
{
    return request->dwType == TYPE_INT ? static_cast<int*>(request->pValue) : nullptr;
}

float* FloatOf(REQUESTITEM* request)
{
    return request->dwType == TYPE_FLOAT ? static_cast<float*>(request->pValue) : nullptr;
}

const char* SetTextOf(REQUESTITEM* request)
{
    return request->dwOperation == REQ_SET ? TextOf(request) : nullptr;
}

BOOL WriteText(char* buffer, const char* text)
{
    // The buffer is taken to hold REQUEST_TEXT_SIZE bytes; longer text is cut and still
    // terminated.
    snprintf(buffer, REQUEST_TEXT_SIZE, "%s", text);
    return 1;
}

BOOL WriteIntIfChanged(int* value, int current)
{
    // An unchanged value returns 0, which a polling get reads as no news.
    if (*value == current)
        return 0;
    *value = current;
    return 1;
}

BOOL WriteNumberIfChanged(REQUESTITEM* request, int current)
{
    if (int* number = IntOf(request))
        return WriteIntIfChanged(number, current);
    if (float* real = FloatOf(request)) {
        if (*real == float(current))
            return 0;
        *real = float(current);
        return 1;
    }
    char* text = TextOf(request);
    if (!text)
        return 0;
    // 16 bytes hold any int in %d, "-2147483648" included, with its terminator.
    char formatted[16];
    snprintf(formatted, sizeof formatted, "%d", current);
    if (strcmp(text, formatted) == 0)
        return 0;
    return WriteText(text, formatted);
}

bool ParseYesNo(const char* text, bool& value)
{
    const int first = tolower(static_cast<unsigned char>(text[0]));
    if (first != 'y' && first != 'n')
        return false;
    value = first == 'y';
    return true;
}

bool ParseDecimal(const char* text, int& value)
{
    char* end = nullptr;
    errno = 0;
    const long number = strtol(text, &end, 10);
    if (end == text)
        return false;
    // Out-of-range numbers are clamped: "99999999999" gives INT_MAX and "-99999999999" gives
    // INT_MIN, whether strtol reports ERANGE or long is wider than int.
    value = number > INT_MAX || errno == ERANGE ? (number < 0 ? INT_MIN : INT_MAX) : number < INT_MIN ? INT_MIN : int(number);
    return true;
}

CPNDoc* DocumentOf(CDocumentHost* root) { return dynamic_cast<CPNDoc*>(root); }

CDocumentView* ViewOf(CDocumentHost* root) { return root ? root->GetView() : nullptr; }

CDocumentFrame* FrameOf(CDocumentHost* root) { return root ? root->GetFrame() : nullptr; }

const char* KeywordOf(const REQUESTITEM* request)
{
    // An index outside the table gives an empty keyword instead of reading past the table.
    return request->dwIndex < uint32_t(DOCUMENT_KEYWORD_ROWS) ? g_documentKeywords[request->dwIndex].keyword : "";
}

BOOL NotImplemented(REQUESTITEM* request, CDocumentHost* root)
{
    if (request->dwOperation == REQ_SET) {
        const char* value = TextOf(request);
        EDITTRACE(root->m_hTraceWnd, "Not implemented %s=%s", KeywordOf(request), value ? value : "");
    }
    return 0;
}

}  // namespace keywords

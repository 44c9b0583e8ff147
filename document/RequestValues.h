#pragma once
// Reading and answering the REQUESTITEMs that reach the root's keyword handlers.

#include "HOSTINFO.h"

#include <string>

class CDocumentHost;
class CPNDoc;
class CDocumentFrame;
class CDocumentView;

namespace keywords {

char* TextOf(REQUESTITEM* request);
int* IntOf(REQUESTITEM* request);
float* FloatOf(REQUESTITEM* request);
// The text of a set; null for gets and other data types.
const char* SetTextOf(REQUESTITEM* request);

// Copies at most the request buffer's size; always 1.
BOOL WriteText(char* buffer, const char* text);
// Gets that pollers use to notice changes: the caller's value is only overwritten when it differs.
BOOL WriteIntIfChanged(int* value, int current);
// A changed-only get of a number as int, float or text ("%d").
BOOL WriteNumberIfChanged(REQUESTITEM* request, int current);

// y/Y is true, n/N false; anything else is not a yes/no text.
bool ParseYesNo(const char* text, bool& value);
// A decimal number as "%d" reads it: leading blanks, a sign, digits; the rest is ignored.
bool ParseDecimal(const char* text, int& value);

// A yes/no flag: get as int (changed only, 1 or 0) or text "yes"/"no"; set from an int
// (nonzero = on) or a yes/no text, through `set`.
template <class Setter>
BOOL YesNoFlag(REQUESTITEM* request, bool on, Setter set)
{
    int* number = IntOf(request);
    char* text = TextOf(request);
    if (request->dwOperation == REQ_GET) {
        if (number)
            return WriteIntIfChanged(number, on ? 1 : 0);
        return text ? WriteText(text, on ? "yes" : "no") : 0;
    }
    if (request->dwOperation != REQ_SET)
        return 0;
    bool wanted = false;
    if (number)
        wanted = *number != 0;
    else if (!text || !ParseYesNo(text, wanted))
        return 0;
    set(wanted);
    return 1;
}

// The document and the view behind the root; null where a test builds the root alone.
CPNDoc* DocumentOf(CDocumentHost* root);
CDocumentView* ViewOf(CDocumentHost* root);
// The main frame that shows the root; null without one.
CDocumentFrame* FrameOf(CDocumentHost* root);

// The keyword of the request's row, for traces.
const char* KeywordOf(const REQUESTITEM* request);
// A row whose feature is not in this program yet: traced, refused.
BOOL NotImplemented(REQUESTITEM* request, CDocumentHost* root);

}  // namespace keywords

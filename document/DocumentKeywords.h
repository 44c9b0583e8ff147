#pragma once
// The root object's keyword table: sorted by strcmp, dummy row 0, ended by a null keyword.

#include "HOSTINFO.h"

class CDocumentHost;

using DOCKEYWORDENTRY = KEYWORDENTRY_T<CDocumentHost>;

// Row 0 and the keyword rows; the terminating row is not counted.
constexpr int DOCUMENT_KEYWORD_ROWS = 74;

extern const DOCKEYWORDENTRY g_documentKeywords[DOCUMENT_KEYWORD_ROWS + 1];

#pragma once
// The wall station's keyword table: 77 rows searched one by one, ended by a null row. A handler
// gets the request, the row's selector (slot | index << 16) and the station, and answers 1 when
// it handled the request.

#include "HOSTINFO.h"

#include <cstdint>

class CVexoWnd;

// Row flags.
constexpr uint32_t VEXO_KW_SAVED = 0x4;      // written by OnSave
constexpr uint32_t VEXO_KW_LISTED = 0x8;     // in the answer to WM_APP+0x32
constexpr uint32_t VEXO_KW_PROPERTY = 0x10;  // shown in the property list

struct VEXOKEYWORDENTRY {
    const char* keyword;
    BOOL (*handler)(REQUESTITEM* request, uint32_t selector, CVexoWnd* station);
    uint16_t slot;
    uint16_t index;
    uint32_t flags;
};

constexpr int VEXO_KEYWORD_COUNT = 77;
constexpr int VEXO_ROW_CONNECTION = 0;

// The rows 0..76 and the null row after them.
const VEXOKEYWORDENTRY* VexoKeywords();
// The row of the keyword; -1 when the table has none.
int VexoFindKeyword(const char* keyword);
// The handler of the row with the row's selector; 0 for a row outside the table.
BOOL VexoCallRow(int row, REQUESTITEM* request, CVexoWnd* station);
// The keywords with a handler and flag 0x8, null-terminated; rebuilt on every call.
const char* const* VexoListedKeywords();

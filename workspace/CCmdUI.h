#pragma once
// The state of one command as an update handler sets it: enabled and checked.

#include "wintypes.h"

struct CCmdUI {
    UINT id = 0;
    BOOL enabled = TRUE;
    BOOL checked = FALSE;
    bool checkSet = false;  // a handler set the check; otherwise the item keeps its own

    void Enable(BOOL on = TRUE) { enabled = on ? TRUE : FALSE; }
    void SetCheck(BOOL on = TRUE)
    {
        checked = on ? TRUE : FALSE;
        checkSet = true;
    }
};

#pragma once
// What one build of the functions-and-connections dialog chooses: its caption and list id, which
// windows it lists, how it asks a window for its keywords, and two of its rules. The defaults
// are the workspace's dialog.

#include "wintypes.h"

#include <string>

struct ParameterDialogSettings {
    // A window's keyword array, ended by a null entry; null when it offers none.
    using KeywordQuery = const char* const* (*)(HWND window);
    // WM_APP_KEYWORDLIST with TYPE_TEXT and the address of a zeroed pointer.
    static const char* const* AskKeywordList(HWND window);

    std::string caption = "Modify Functions & Connections";
    UINT listId = 1099;
    // Only windows of exactly this class fill the tree; empty: every window.
    std::string windowClass;
    KeywordQuery keywords = &AskKeywordList;
    // Grouping a dotted keyword again reuses the item just before its place when that item is
    // already the group (else a new group item is made every time).
    bool reuseGroupBefore = true;
    // A row dropped on an object window is named after the object's display name when the row
    // begins with it (else the row's part from its first '.' follows the object's name).
    bool nameAfterDisplayName = true;
};

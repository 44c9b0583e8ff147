#pragma once
// The framework's popup editor: a one-line edit over a field (a list cell, a tab). Tests script
// it through a handler, as they do message boxes.

#include "HOSTINFO.h"
#include "basalt_export.h"

#include <functional>
#include <string>

// (record) -> 1 accepted (the record's text holds the edited text), 0 cancelled.
using POPUPEDITHANDLER = std::function<int(POPUPSTRUCT& popup)>;

// Returns the handler it replaces; an empty handler restores the editor.
BASALT_EXPORT POPUPEDITHANDLER a_SetPopupEditHandler(POPUPEDITHANDLER handler);
// The handler of a program without a screen, where nobody can type: every edit is cancelled.
BASALT_EXPORT int a_CancelPopupEdit(POPUPSTRUCT& popup);
// Edits popup->szText over popup->rcField (screen coordinates); 1 when the user accepted, which
// is also stored in nResult. A text that does not fit the record is never opened (0), so that
// accepting can never cut it.
BASALT_EXPORT int a_PopupEdit(POPUPSTRUCT* popup);
// Clears the record and copies the text in; false (traced) when the text is over 127 characters:
// such texts are changed through their keyword line or property dialog, never cut by the editor.
BASALT_EXPORT bool a_FillPopupText(POPUPSTRUCT& popup, const std::string& text);

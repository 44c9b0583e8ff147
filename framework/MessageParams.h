#pragma once
// What the framework's window messages carry in their LPARAM, and answers that are addresses,
// packed and unpacked in one place: object windows, controls and modules call these instead of
// casting between addresses and the message's integers. A module's own messages use
// a_SendPointer (ObjectWindow.h) to send an address and a_PointerOf to read it back.

#include "HOSTINFO.h"
#include "ObjectWindow.h"
#include "basalt_export.h"
#include "wintypes.h"

// The object whose value changed (WM_APP+4).
BASALT_EXPORT HOSTINFO* a_ChangedObject(LPARAM param);
// Where a control that opens its own property dialog leaves the dialog's window (WM_APP+0x35).
BASALT_EXPORT HWND* a_PropertyWindowField(LPARAM param);
// The context menu an object's entries are added to (WM_APP+0x36).
BASALT_EXPORT HMENU a_MenuToExtend(LPARAM param);
// A window's answer to WM_APP+0x16: writes `caption` (cut to CAPTION_SIZE) into the asker's
// buffer; 0 when no buffer was given.
BASALT_EXPORT LRESULT a_AnswerCaption(LPARAM buffer, const char* caption);
// A window's answer that is an address (a keyword list, a version text), as the message defines it.
BASALT_EXPORT LRESULT a_AnswerPointer(const void* pointer);
// a_SendPointer through the sender's memory of the window (a_SendRemembered), for a sender that
// sends to one window again and again.
BASALT_EXPORT LRESULT a_SendPointerRemembered(WindowTarget& target, HWND window, UINT message, WPARAM wParam,
                                              const void* pointer);

// The address an LPARAM or an answer carries, as its message defines it: the receiving side of
// a_SendPointer and a_AnswerPointer. The type is the one the message's declaration names.
template <class T>
T* a_PointerOf(intptr_t value)
{
    return reinterpret_cast<T*>(value);
}

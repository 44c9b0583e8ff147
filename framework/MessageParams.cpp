/*
 * Packs and unpacks addresses carried in message LPARAMs and answers in one place;
 * a_SendPointerRemembered turns its address into an LPARAM for a_SendRemembered.
 */
#include "MessageParams.h"

#include <cstdio>

HOSTINFO* a_ChangedObject(LPARAM param)
{
    return reinterpret_cast<HOSTINFO*>(param);
}

HWND* a_PropertyWindowField(LPARAM param)
{
    return reinterpret_cast<HWND*>(param);
}

HMENU a_MenuToExtend(LPARAM param)
{
    return reinterpret_cast<HMENU>(param);
}

LRESULT a_AnswerCaption(LPARAM buffer, const char* caption)
{
    if (!buffer)
        return 0;
    // A longer caption is cut to CAPTION_SIZE-1 characters plus the terminator; a null caption
    // writes an empty text.
    snprintf(reinterpret_cast<char*>(buffer), CAPTION_SIZE, "%s", caption ? caption : "");
    return 1;
}

LRESULT a_AnswerPointer(const void* pointer)
{
    return reinterpret_cast<LRESULT>(pointer);
}

LRESULT a_SendPointerRemembered(WindowTarget& target, HWND window, UINT message, WPARAM wParam, const void* pointer)
{
    return a_SendRemembered(target, window, message, wParam, reinterpret_cast<LPARAM>(pointer));
}

#pragma once
// Shared by the test modules' object windows.

#include "basalt.h"

#include <optional>

// An object that goes with its window leaves its root's table first (when it is still there
// under its name) and has the framework forget it.
inline void LeaveTreeAndClean(HOSTINFO* object)
{
    HOSTINFO* root = a_FindRootHostinfo(object);
    if (root && root != object && a_FindHostinfo(root, object->GetName()) == object) {
        a_RemoveHostinfo(object->m_pParent, object);
        a_HostinfoDestroyed(root, object);
    }
    a_CleanHostinfo(object);
}

// The object protocol every test object window answers alike: its object, requests, lines and
// saving; nothing for the other messages.
inline std::optional<LRESULT> AnswerObjectProtocol(HOSTINFO* object, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_APP_GETHOSTINFO:
        return reinterpret_cast<LRESULT>(object);
    case WM_APP_REQUEST:
        return object->OnMessage(0, lParam);
    case WM_APP_LINE:
        return object->OnLoad(UINT(wParam), lParam);
    case WM_APP_SAVE:
        return object->OnSave(UINT(wParam), lParam);
    default:
        return std::nullopt;
    }
}

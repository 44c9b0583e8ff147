#pragma once
// Shared by the test modules' object windows.

#include "basalt.h"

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

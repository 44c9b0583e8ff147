#pragma once
// Framework-internal: the object tree finds a request's object, and sends to its window, through
// the request's memory.

#include "basalt.h"

// a_FindHostinfo(root, path), answered from `last` while the root's table is the one it was
// found in, with the same stamp; otherwise looked up and remembered in `last`.
HOSTINFO* a_FindRequestTarget(HOSTINFO* root, const char* path, REQUESTTARGET& last);
// a_SendObjectRequest through the sender's memory of the object's window (a_SendRemembered).
LRESULT a_SendObjectRequestRemembered(HOSTINFO* object, REQUESTITEM* request, WindowTarget& memory);

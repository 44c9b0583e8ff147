#pragma once
// Framework-internal: the object tree finds a request's object through the request's memory.

#include "basalt.h"

// a_FindHostinfo(root, path), answered from `last` while the root's table is the one it was
// found in, with the same stamp; otherwise looked up and remembered in `last`.
HOSTINFO* a_FindRequestTarget(HOSTINFO* root, const char* path, REQUESTTARGET& last);

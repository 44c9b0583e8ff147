// Plug-in entry of the user-control library.
#include "basalt.h"

namespace {
const char kVersionText[] = __DATE__ "  " __TIME__ "\tRevision: " KELONET_REVISION;
}

MODULE_EXPORT LRESULT fnCallback(UINT message, HOSTINFO* object, intptr_t parameter)
{
    switch (message) {
    case 13:
        return reinterpret_cast<LRESULT>(kVersionText);
    default:
        return 0;
    }
}

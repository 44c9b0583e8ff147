// Plug-in entry of the user-control library: its window classes and its fnCallback.
#include "CSupportModule.h"
#include "ControlClasses.h"
#include "basalt.h"

namespace {

const char kVersionText[] = __DATE__ "  " __TIME__ "\tRevision: " KELONET_REVISION;

// Made while the module is loaded (the framework knows then which module registers), released
// when it is unloaded.
const CSupportModule g_module(ControlClasses());

}  // namespace

MODULE_EXPORT LRESULT fnCallback(UINT message, HOSTINFO* object, intptr_t parameter)
{
    switch (message) {
    case 13:
        return reinterpret_cast<LRESULT>(kVersionText);
    default:
        return 0;
    }
}

// Plug-in entry of the user-control library: its window classes and its fnCallback.
#include "display/CScopeBitmap.h"
#include "CSupportModule.h"
#include "weather/CWMR928Dial.h"
#include "ControlClasses.h"
#include "basalt.h"

namespace {

const char kVersionText[] = __DATE__ "  " __TIME__ "\tRevision: " KELONET_REVISION;

// Made while the module is loaded (the framework knows then which module registers), released
// when it is unloaded.
const CSupportModule g_module(ControlClasses());
const CScopeBitmap g_scopeBitmap;
const CWMR928Dial g_weatherDial;  // after the weather display's class

LRESULT VersionText(HOSTINFO*, intptr_t) { return reinterpret_cast<LRESULT>(kVersionText); }

// Every other message is answered with 0 and does nothing.
constexpr ModuleMessageHandler kMessages[] = {
    {MODULE_VERSION, &VersionText},
};

}  // namespace

MODULE_EXPORT LRESULT fnCallback(UINT message, HOSTINFO* object, intptr_t parameter)
{
    return DispatchModuleMessage(kMessages, message, object, parameter);
}

// The module's own class list, for a test that loads the module and checks that each class of it
// was registered.
MODULE_EXPORT const CSupportModule::ControlClass* ControlClassesOfModule(size_t* count)
{
    *count = ControlClasses().size();
    return ControlClasses().data();
}

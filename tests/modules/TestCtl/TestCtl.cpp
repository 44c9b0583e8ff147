// Test plug-in: registers its window classes while it is loaded and answers the module entry.

#include "TestCtlWindow.h"

namespace {

[[maybe_unused]] const bool g_registered = [] {
    a_RegisterWindowClass("TESTCTL", &TestCtlWindow::Create);
    a_RegisterWindowClass("TESTMFC", &TestCtlWindow::Create);
    return true;
}();

const char kVersionText[] = "TestCtl " __DATE__ " " __TIME__ "\tRevision: 1";

HWND CreateMfcWindow(HOSTINFO* parent, const char* name)
{
    if (!name)
        return nullptr;
    CREATESTRUCT cs;
    cs.lpCreateParams = parent;
    cs.name = name;
    cs.className = "TESTMFC";
    return a_CreateWindow(cs);
}

}  // namespace

MODULE_EXPORT LRESULT fnCallback(UINT message, HOSTINFO* object, intptr_t parameter)
{
    switch (message) {
    case 9:
        return reinterpret_cast<LRESULT>(CreateMfcWindow(object, reinterpret_cast<const char*>(parameter)));
    case 13:
        return reinterpret_cast<LRESULT>(kVersionText);
    case 15:
        return 1;
    default:
        return 0;
    }
}

// Test plug-in: a matrix device module that registers the class "Z4700" while it is loaded.
#include "FakeMatrixDevice.h"

namespace {

[[maybe_unused]] const bool g_registered = [] {
    a_RegisterWindowClass("Z4700", &FakeMatrixDevice::Create);
    return true;
}();

// A device window for an mfccontrol line, entered under the object of the call.
HWND CreateDevice(HOSTINFO* object, const char* name)
{
    HOSTINFO* root = object ? a_FindRootHostinfo(object) : nullptr;
    CREATESTRUCT cs;
    cs.lpCreateParams = object;
    cs.hwndParent = root ? root->m_hWnd : nullptr;
    cs.name = name;
    cs.className = "Z4700";
    return a_CreateWindow(cs);
}

}  // namespace

MODULE_EXPORT LRESULT fnCallback(UINT message, HOSTINFO* object, intptr_t parameter)
{
    if (message != MODULE_CREATE_WINDOW || !parameter)
        return 0;
    return reinterpret_cast<LRESULT>(CreateDevice(object, reinterpret_cast<const char*>(parameter)));
}

MODULE_EXPORT Z4700Probe* Z4700GetProbe() { return &FakeMatrixDevice::Probe(); }

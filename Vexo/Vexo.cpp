// Plug-in entry of the wall-panel module.
#include "AddStations.h"
#include "CCreateDeviceDlg.h"
#include "CVexoApp.h"
#include "basalt.h"

#include <cstring>

namespace {

const char kVersionText[] = __DATE__ "  " __TIME__ "\tRevision: " KELONET_REVISION;

// Message 1 also comes from the host's drop command, whose record starts with its own size;
// wall stations are added only through the create command, whose record starts with the
// document node.
bool IsDropRecord(intptr_t parameter)
{
    uint32_t size = 0;
    memcpy(&size, reinterpret_cast<const void*>(parameter), sizeof size);
    return size == sizeof(DropControlParam);
}

LRESULT CreateStations(HOSTINFO*, intptr_t parameter)
{
    if (!parameter)
        return 0;
    if (IsDropRecord(parameter)) {
        TRACE("Vexo: dropped stations are not made; add them with the create command\n");
        return 0;
    }
    HOSTINFO* node = reinterpret_cast<const ModuleCommandParam*>(parameter)->pRoot;
    if (CCreateDevicePrompt* prompt = CVexoApp::Get().CreatePrompt())
        return AddStations(node, *prompt);
    CCreateDeviceDlg dialog;
    return AddStations(node, dialog);
}

// A hidden child of the root's window, its object bound to the object of the call.
LRESULT CreateStationWindow(HOSTINFO* object, intptr_t parameter)
{
    if (!parameter)
        return 0;
    HOSTINFO* root = object ? a_FindRootHostinfo(object) : nullptr;
    CREATESTRUCT cs;
    cs.lpCreateParams = object;
    cs.hwndParent = root ? root->m_hWnd : nullptr;
    cs.style = WS_CHILD;
    cs.name = reinterpret_cast<const char*>(parameter);
    cs.className = CVexoApp::CLASS_NAME;
    return reinterpret_cast<LRESULT>(a_CreateWindow(cs));
}

LRESULT VersionText(HOSTINFO*, intptr_t) { return reinterpret_cast<LRESULT>(kVersionText); }

// Every other message is answered with 0 and does nothing.
constexpr ModuleMessageHandler kMessages[] = {
    {MODULE_CREATE, &CreateStations},
    {MODULE_CREATE_WINDOW, &CreateStationWindow},
    {MODULE_VERSION, &VersionText},
};

}  // namespace

MODULE_EXPORT LRESULT fnCallback(UINT message, HOSTINFO* object, intptr_t parameter)
{
    return DispatchModuleMessage(kMessages, message, object, parameter);
}

// Lets a test answer the create-stations dialog; null brings the dialog back.
MODULE_EXPORT CCreateDevicePrompt* VexoSetCreatePrompt(CCreateDevicePrompt* prompt)
{
    return CVexoApp::Get().SetCreatePrompt(prompt);
}

namespace {
// The module while it is loaded: made at load, gone at unload.
CVexoApp theApp;
}  // namespace

CVexoApp& CVexoApp::Get() { return theApp; }

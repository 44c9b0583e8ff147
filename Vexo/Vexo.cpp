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

LRESULT CreateStationWindow(HOSTINFO*, intptr_t parameter)
{
    TRACE("Vexo: no station window for \"%s\" in this build\n",
          parameter ? reinterpret_cast<const char*>(parameter) : "");
    return 0;
}

LRESULT VersionText(HOSTINFO*, intptr_t) { return reinterpret_cast<LRESULT>(kVersionText); }

struct MessageHandler {
    UINT message;
    LRESULT (*handle)(HOSTINFO* object, intptr_t parameter);
};

// Every other message (10, 11, 12, 14, 15, 16, ...) is answered with 0 and does nothing.
constexpr MessageHandler kMessages[] = {
    {1, &CreateStations},
    {9, &CreateStationWindow},
    {13, &VersionText},
};

}  // namespace

MODULE_EXPORT LRESULT fnCallback(UINT message, HOSTINFO* object, intptr_t parameter)
{
    for (const MessageHandler& handler : kMessages) {
        if (handler.message == message)
            return handler.handle(object, parameter);
    }
    return 0;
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

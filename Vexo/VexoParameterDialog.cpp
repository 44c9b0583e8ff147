#include "VexoParameterDialog.h"

#include "CParameterDialog.h"
#include "MessageParams.h"
#include "ObjectWindow.h"

namespace {

const char* const* AskPanelKeywords(HWND window)
{
    return a_PointerOf<const char* const>(a_SendPointer(window, WM_APP_PANELKEYWORDS, PANELKEYWORDS_TYPE, nullptr));
}

}  // namespace

ParameterDialogSettings VexoParameterDialogSettings()
{
    ParameterDialogSettings settings;
    settings.caption = "Vexo: Modify Functions & Connections";
    settings.listId = 1001;
    settings.windowClass = VEXO_DEVICE_CLASS;
    settings.keywords = &AskPanelKeywords;
    settings.reuseGroupBefore = false;
    settings.nameAfterDisplayName = false;
    return settings;
}

CParameterDialog* OpenVexoParameterDialog(HOSTINFO* station)
{
    return CParameterDialog::Open(station, VexoParameterDialogSettings());
}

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

// The module's functions dialogs, for a test that loads the module: they live in the module's
// copy of the dialog's code, with its list of open dialogs and its remembered choices.
MODULE_EXPORT CParameterDialog* VexoParameterDialogOpenOfModule(HOSTINFO* station)
{
    return OpenVexoParameterDialog(station);
}
// The open dialog at `index`, null past the last.
MODULE_EXPORT CParameterDialog* ParameterDialogOpenOfModule(size_t index)
{
    const std::vector<CParameterDialog*> open = CParameterDialog::OpenDialogs();
    return index < open.size() ? open[index] : nullptr;
}
MODULE_EXPORT void ParameterDialogsForgetOfModule() { CParameterDialog::ForgetRemembered(); }
MODULE_EXPORT void ParameterDialogsCloseOfModule(HOSTINFO* root) { CParameterDialog::CloseAll(root); }
// A dialog of the caller's with the module's settings, or with the workspace's defaults asking the
// devices as the module does; deleted by the caller.
MODULE_EXPORT CParameterDialog* ParameterDialogMadeOfModule(HOSTINFO* root, bool vexoSettings)
{
    ParameterDialogSettings settings;
    settings.keywords = VexoParameterDialogSettings().keywords;
    return new CParameterDialog(root, vexoSettings ? VexoParameterDialogSettings() : settings);
}
MODULE_EXPORT QRadioButton* ParameterDialogScopeOfModule(const CParameterDialog* dialog,
                                                         ParameterDialogRules::Scope scope)
{
    return dialog->ScopeButton(scope);
}
MODULE_EXPORT bool ParameterDialogBeginDragOfModule(CParameterDialog* dialog) { return dialog->BeginListDrag(); }
MODULE_EXPORT bool ParameterDialogEndDragOfModule(CParameterDialog* dialog, QWidget* target)
{
    return dialog->EndListDrag(target);
}
MODULE_EXPORT void ParameterDialogRegroupOfModule(CParameterDialog* dialog, QTreeWidgetItem* item)
{
    dialog->OnFunctionStructure(item);
}

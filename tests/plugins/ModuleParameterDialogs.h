#pragma once
// The wall-panel module's functions dialogs as a test that loads the module reaches them: through
// the module's own copy of the dialog's code, which keeps the open dialogs and remembered choices.

#include "CParameterDialog.h"
#include "TestSupport.h"

#include <cstddef>
#include <vector>

class ModuleParameterDialogs {
public:
    ModuleParameterDialogs()
        : openFor(Entry<CParameterDialog* (*)(HOSTINFO*)>("VexoParameterDialogOpenOfModule")),
          openAt(Entry<CParameterDialog* (*)(size_t)>("ParameterDialogOpenOfModule")),
          forget(Entry<void (*)()>("ParameterDialogsForgetOfModule")),
          closeAll(Entry<void (*)(HOSTINFO*)>("ParameterDialogsCloseOfModule")),
          make(Entry<CParameterDialog* (*)(HOSTINFO*, bool)>("ParameterDialogMadeOfModule")),
          scope(Entry<QRadioButton* (*)(const CParameterDialog*, ParameterDialogRules::Scope)>(
              "ParameterDialogScopeOfModule")),
          beginDrag(Entry<bool (*)(CParameterDialog*)>("ParameterDialogBeginDragOfModule")),
          endDrag(Entry<bool (*)(CParameterDialog*, QWidget*)>("ParameterDialogEndDragOfModule")),
          regroup(Entry<void (*)(CParameterDialog*, QTreeWidgetItem*)>("ParameterDialogRegroupOfModule"))
    {
    }
    // Whether the module is loaded and offers every entry.
    bool Found() const
    {
        return openFor && openAt && forget && closeAll && make && scope && beginDrag && endDrag && regroup;
    }
    // The open dialogs that are shown.
    std::vector<CParameterDialog*> Visible() const
    {
        std::vector<CParameterDialog*> visible;
        for (size_t i = 0; CParameterDialog* dialog = openAt(i); ++i)
            if (dialog->isVisible())
                visible.push_back(dialog);
        return visible;
    }
    size_t OpenCount() const
    {
        size_t count = 0;
        while (openAt(count))
            ++count;
        return count;
    }

    CParameterDialog* (*const openFor)(HOSTINFO* station);
    CParameterDialog* (*const openAt)(size_t index);
    void (*const forget)();
    void (*const closeAll)(HOSTINFO* root);
    // A dialog of the caller's, with the module's settings or the workspace's asking as the module does.
    CParameterDialog* (*const make)(HOSTINFO* root, bool vexoSettings);
    QRadioButton* (*const scope)(const CParameterDialog* dialog, ParameterDialogRules::Scope scope);
    bool (*const beginDrag)(CParameterDialog* dialog);
    bool (*const endDrag)(CParameterDialog* dialog, QWidget* target);
    void (*const regroup)(CParameterDialog* dialog, QTreeWidgetItem* item);

private:
    template <class F>
    static F Entry(const char* name)
    {
        return LoadedModuleEntry<F>("Vexo", name);
    }
};

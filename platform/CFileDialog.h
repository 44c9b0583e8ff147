#pragma once
// Every file dialog of the program goes through this one interface so tests can script the
// choice. Without a handler a Qt file dialog is shown (nothing is chosen when there is no
// application).

#include "basalt_export.h"

#include <functional>
#include <string>

struct FILEDIALOGREQUEST {
    bool save = false;      // a save dialog, else an open dialog
    bool mustExist = true;  // an open dialog wants a file that exists
    std::string title;      // empty: "Open" or "Save As"
    std::string folder;     // where the dialog starts (file system path)
    std::string fileName;   // proposed name, in `folder` (an absolute path stands as it is)
    std::string filters;    // Qt form: "Text (*.txt);;All files (*)"
};

// The chosen file (file system path), empty when cancelled.
using FILEDIALOGHANDLER = std::function<std::string(const FILEDIALOGREQUEST& request)>;

// Returns the handler it replaces; an empty handler restores the Qt file dialog.
BASALT_EXPORT FILEDIALOGHANDLER a_SetFileDialogHandler(FILEDIALOGHANDLER handler);
BASALT_EXPORT std::string a_FileDialog(const FILEDIALOGREQUEST& request);

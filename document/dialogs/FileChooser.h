#pragma once
// Every file chooser of the document's dialogs goes through this one interface so tests can
// script the answers. Without a handler a Qt file dialog is shown.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QWidget;

// What a chooser asks for. Texts are in code page 1252; paths are file-system paths.
struct FILECHOICE {
    std::string title;
    std::string folder;  // the folder shown first
    std::string file;    // the file name proposed first; empty for none
    std::vector<std::pair<std::string, std::string>> filters;  // (name, patterns separated by ';')
    bool mustExist = true;
};

// The chosen file's path, or nothing when the user cancelled.
using FILECHOOSERHANDLER = std::function<std::optional<std::string>(const FILECHOICE& choice)>;

// Returns the handler it replaces; an empty handler restores the Qt file dialog.
FILECHOOSERHANDLER SetFileChooserHandler(FILECHOOSERHANDLER handler);

std::optional<std::string> ChooseFileToOpen(QWidget* parent, const FILECHOICE& choice);

// The folder a chooser starts in: the program folder's "WORK" when it exists, else the folder
// of the open project, else the program folder.
std::string DefaultChooserFolder();

#pragma once
// The file choosers of the document's dialogs, described with Windows-style filters, shown
// through the program's one file dialog (a_FileDialog), which tests script.

#include <optional>
#include <string>
#include <utility>
#include <vector>

// What a chooser asks for. Texts are in code page 1252; paths are file-system paths.
struct FILECHOICE {
    std::string title;
    std::string folder;  // the folder shown first
    std::string file;    // the file name proposed first; empty for none
    std::vector<std::pair<std::string, std::string>> filters;  // (name, patterns separated by ';')
    bool mustExist = true;
};

// The filters as a Qt file dialog takes them: "Name (patterns)" entries joined by ";;".
std::string QtFilterOf(const FILECHOICE& choice);

// The chosen file's path, or nothing when the user cancelled.
std::optional<std::string> ChooseFileToOpen(const FILECHOICE& choice);

// The folder a chooser starts in: the program folder's "WORK" when it exists, else the folder
// of the open project, else the program folder.
std::string DefaultChooserFolder();

/*
 * Turns FILECHOICE descriptions into requests for the program's file dialog and picks a starting
 * folder. QtFilterOf rewrites Windows-style filters into Qt's form. ChooseFileToOpen fills a
 * FILEDIALOGREQUEST from the choice and treats an empty answer as a cancel. DefaultChooserFolder
 * tries the mapped WORK folder, then the document's folder, then the program folder.
 */
#include "FileChooser.h"

#include "CFileDialog.h"
#include "basalt.h"

#include <QStringList>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

bool IsFolder(const std::string& path)
{
    std::error_code ec;
    // The error_code overload keeps a missing or unreadable path from throwing; such a path then
    // counts as no folder.
    return !path.empty() && fs::is_directory(path, ec);
}

}  // namespace

// Example: ("Text Files (*.txt)", "*.txt;*.log") becomes "Text Files (*.txt *.log)". The
// semicolons turn into spaces, and the name's own bracket part is cut and rebuilt from the
// patterns.
std::string QtFilterOf(const FILECHOICE& choice)
{
    QStringList entries;
    for (const auto& [name, patterns] : choice.filters) {
        QString qtPatterns = a_AnsiToQString(patterns);
        qtPatterns.replace(';', ' ');
        // "All Files (*.*)" means every file, with or without an extension.
        if (qtPatterns == "*.*")
            qtPatterns = "*";
        QString shown = a_AnsiToQString(name);
        const qsizetype bracket = shown.indexOf(" (");
        if (bracket >= 0)
            shown.truncate(bracket);
        entries << shown + " (" + qtPatterns + ")";
    }
    return entries.join(";;").toStdString();
}

std::optional<std::string> ChooseFileToOpen(const FILECHOICE& choice)
{
    FILEDIALOGREQUEST request;
    request.mustExist = choice.mustExist;
    request.title = a_AnsiToQString(choice.title).toStdString();
    request.folder = choice.folder;
    request.fileName = choice.file;
    request.filters = QtFilterOf(choice);
    std::string chosen = a_FileDialog(request);
    // An empty answer means cancelled, so an empty path is never returned as a choice.
    if (chosen.empty())
        return std::nullopt;
    return chosen;
}

std::string DefaultChooserFolder()
{
    const std::string work = a_MapPath("WORK");
    if (IsFolder(work))
        return work;
    // The parent of the document path, i.e. the folder holding the open project file.
    const std::string project = fs::path(a_GetDocumentPath()).parent_path().string();
    if (IsFolder(project))
        return project;
    return a_GetProgramFolder();
}

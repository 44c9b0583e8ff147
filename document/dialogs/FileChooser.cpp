/*
 * Sends every open-file request either to a replaceable handler, held in a function-local static,
 * or, when none is set, to a Qt file dialog built from the FILECHOICE. SetFileChooserHandler swaps
 * in a new handler and returns the old one, so a caller can put the previous handler back
 * afterwards. DefaultChooserFolder picks the first folder that exists, trying WORK, then the
 * project's folder, then the program folder.
 */
#include "FileChooser.h"

#include "basalt.h"

#include <QFile>
#include <QFileDialog>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

FILECHOOSERHANDLER& Handler()
{
    static FILECHOOSERHANDLER handler;
    return handler;
}

bool IsFolder(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

// The filter text of a Qt file dialog: "Name (patterns)" entries joined by ";;".
QString QtFilterOf(const FILECHOICE& choice)
{
    QStringList entries;
    for (const auto& [name, patterns] : choice.filters) {
        QString qtPatterns = a_AnsiToQString(patterns);
        // Qt separates patterns with spaces, so "*.bmp;*.png" becomes "*.bmp *.png".
        qtPatterns.replace(';', ' ');
        // "All Files (*.*)" means every file, with or without an extension.
        if (qtPatterns == "*.*")
            qtPatterns = "*";
        QString shown = a_AnsiToQString(name);
        // A " (...)" part already in the name is dropped so the patterns are not shown twice;
        // "Pictures (*.bmp)" with "*.bmp;*.png" becomes "Pictures (*.bmp *.png)".
        const qsizetype bracket = shown.indexOf(" (");
        if (bracket >= 0)
            shown.truncate(bracket);
        entries << shown + " (" + qtPatterns + ")";
    }
    return entries.join(";;");
}

std::optional<std::string> ShowFileDialog(QWidget* parent, const FILECHOICE& choice)
{
    QFileDialog dialog(parent, a_AnsiToQString(choice.title), QFile::decodeName(choice.folder.c_str()),
                       QtFilterOf(choice));
    dialog.setFileMode(choice.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (!choice.file.empty())
        dialog.selectFile(QFile::decodeName(choice.file.c_str()));
    // A cancelled dialog, or one with no selection, gives nullopt; otherwise the first selected
    // path is encoded back into the local file-name form.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return std::string(QFile::encodeName(dialog.selectedFiles().front()).constData());
}

}  // namespace

FILECHOOSERHANDLER SetFileChooserHandler(FILECHOOSERHANDLER handler)
{
    return std::exchange(Handler(), std::move(handler));
}

std::optional<std::string> ChooseFileToOpen(QWidget* parent, const FILECHOICE& choice)
{
    // A non-empty std::function means a handler is installed, and it answers in place of any
    // dialog.
    if (Handler())
        return Handler()(choice);
    return ShowFileDialog(parent, choice);
}

std::string DefaultChooserFolder()
{
    const std::string work = a_MapPath("WORK");
    if (IsFolder(work))
        return work;
    // The project's folder is the parent of the document path.
    const std::string project = fs::path(a_GetDocumentPath()).parent_path().string();
    if (IsFolder(project))
        return project;
    return a_GetProgramFolder();
}

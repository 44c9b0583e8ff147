/*
 * Routes every file dialog through one process-wide handler guarded by a mutex.
 * a_SetFileDialogHandler swaps a handler in, and a_FileDialog copies it under the lock, then calls
 * it; when none is installed it shows a modal Qt dialog instead.
 */
#include "CFileDialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

#include <mutex>

namespace {

std::mutex g_mutex;
FILEDIALOGHANDLER g_handler;

std::string ShowDefault(const FILEDIALOGREQUEST& request)
{
    // A core application or none at all cannot show widgets, so the request yields an empty path,
    // as a cancel would.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return {};
    const QString start = QDir(QString::fromStdString(request.folder)).filePath(QString::fromStdString(request.fileName));
    const QString title = !request.title.empty() ? QString::fromStdString(request.title)
                                                 : QString(request.save ? "Save As" : "Open");
    QFileDialog dialog(QApplication::activeWindow(), title, start, QString::fromStdString(request.filters));
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // An open dialog with mustExist false accepts a name that is not there yet, like a save
    // dialog.
    dialog.setFileMode(request.save || !request.mustExist ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // Only the first selected file is returned, converted to the local 8-bit encoding.
    return dialog.selectedFiles().front().toLocal8Bit().toStdString();
}

}  // namespace

FILEDIALOGHANDLER a_SetFileDialogHandler(FILEDIALOGHANDLER handler)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    std::swap(g_handler, handler);
    return handler;
}

std::string a_FileDialog(const FILEDIALOGREQUEST& request)
{
    FILEDIALOGHANDLER handler;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // The handler is copied and the lock released before it runs, so a handler that itself
        // calls a_SetFileDialogHandler does not deadlock.
        handler = g_handler;
    }
    return handler ? handler(request) : ShowDefault(request);
}

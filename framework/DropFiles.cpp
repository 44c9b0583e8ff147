// Files dropped on an object's window go to the page under it, at the point of the drop.

#include "basalt.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

BOOL a_DropFiles(HWND root, const QDropEvent* drop, HWND own)
{
    if (!root || !drop || !own) {
        TRACE("a_DropFiles: no window or no drop\n");
        return FALSE;
    }
    DROPFILESINFO info;
    for (const QUrl& url : drop->mimeData()->urls())
        if (url.isLocalFile())
            info.files.push_back(url.toLocalFile().toStdString());
    if (info.files.empty()) {
        TRACE("a_DropFiles: no local files\n");
        return FALSE;
    }
    const QPoint point = drop->position().toPoint();
    const QPoint at = root->isAncestorOf(own) ? own->mapTo(root, point) : root->mapFromGlobal(own->mapToGlobal(point));
    info.point = {at.x(), at.y()};
    info.shift = (drop->modifiers() & Qt::ShiftModifier) ? TRUE : FALSE;
    return a_SendPointer(root, WM_DROPFILES, 0, &info) ? TRUE : FALSE;
}

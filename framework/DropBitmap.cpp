// A picture file dropped on a control becomes the control's bitmap.

#include "PictureReader.h"
#include "basalt.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace {

// The file system path of a dropped entry that can be the bitmap, empty (traced) otherwise.
std::string UsablePicture(const QUrl& url)
{
    // Only local files qualify; for a remote URL the function returns an empty name, which the
    // caller skips.
    if (!url.isLocalFile()) {
        TRACE("Drop: %s is no local file\n", url.toString().toLocal8Bit().constData());
        return {};
    }
    const QString local = url.toLocalFile();
    const std::string file = QFile::encodeName(local).toStdString();
    if (!QFileInfo(local).isFile()) {
        TRACE("Drop: %s is no file\n", file.c_str());
        return {};
    }
    // The name is spliced into a single "bitmap=" line for a_LoadLine, and a CR or LF in it would
    // split that line, so such names are refused.
    if (file.find_first_of("\r\n") != std::string::npos) {
        TRACE("Drop: %s has a line break in its name\n", file.c_str());
        return {};
    }
    return IsReadablePicture(file) ? file : std::string();
}

} // namespace

BOOL a_DropBitmap(HOSTINFO* object, const QMimeData* drop)
{
    if (!object || !drop || !drop->hasUrls()) {
        TRACE("Drop: no files\n");
        return FALSE;
    }
    // Only the first usable picture is tried: success or refusal returns at once, and any files
    // dropped after it are never looked at.
    for (const QUrl& url : drop->urls()) {
        std::string name = UsablePicture(url);
        if (name.empty())
            continue;
        a_MakeRelativePath(name);
        std::string line = "bitmap=" + name;
        if (a_LoadLine(object, line.c_str()))
            return TRUE;
        TRACE("Drop: %s refused the line %s\n", object->GetName(), line.c_str());
        return FALSE;
    }
    TRACE("Drop: no picture among the dropped files\n");
    return FALSE;
}

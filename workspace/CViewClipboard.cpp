/*
 * Handles clipboard commands and files dropped on the view. Copy writes the selected objects'
 * definition lines into a memory stream, and clipboardtext rewrites them relative to the group's
 * top-left corner before they go on the clipboard as text. Paste runs the clipboard text line by
 * line through the document root. Every line that runs, whether pasted or from a drop, is placed
 * through an insert point that is set before the lines and reset after them. A dropped picture is
 * copied into the project's Bitmaps folder and becomes a bitmap object, or with shift the active
 * layer's background; a dropped project text is loaded only with shift. OnCommand, OnUpdateCommand
 * and the kKeys table route menu commands and key presses onto these methods.
 */
#include "CViewClipboard.h"

#include "CDocumentHost.h"
#include "CLayerList.h"
#include "CPNDoc.h"
#include "CPNView.h"
#include "ClipboardText.h"
#include "CommandIds.h"
#include "FileHelpers.h"
#include "LAYERENTRY.h"
#include "basalt.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

// The blanks a line begins with and the character after them: enough to tell a skipped line.
QStringView LineStart(QStringView line)
{
    // For example, "  \tx = 1" gives 3 blanks and returns "  \tx". A blank-only line is returned
    // whole, and an empty line stays empty.
    qsizetype blanks = 0;
    while (blanks < line.size() && (line[blanks] == u' ' || line[blanks] == u'\t'))
        ++blanks;
    return line.first(std::min(blanks + 1, line.size()));
}

// A stdio stream into memory, as the objects' OnSave writes to a file handle.
class MemoryStream {
public:
    // Same ownership as in a file's memory stream: a null m_file means no stream, and m_data and
    // m_size are valid only after the stream is closed.
    MemoryStream() : m_file(open_memstream(&m_data, &m_size)) {}
    ~MemoryStream()
    {
        Close();
        free(m_data);
    }
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    FILE* Get() const { return m_file; }
    // The text written, once the stream is closed.
    std::string_view Close()
    {
        // Close runs again from the destructor; nulling m_file keeps the second call from closing
        // the stream twice, and it returns the same text.
        if (m_file) {
            fclose(m_file);
            m_file = nullptr;
        }
        // The view points into m_data, which the destructor frees, so it must not outlive the
        // stream.
        return m_data ? std::string_view(m_data, m_size) : std::string_view();
    }

private:
    char* m_data = nullptr;
    size_t m_size = 0;
    FILE* m_file;
};

struct KeyCommand {
    int key;
    Qt::KeyboardModifiers modifiers;
    UINT command;
};

// Each command has its usual shortcut and its Insert/Delete alternative.
const KeyCommand kKeys[] = {
    {Qt::Key_C, Qt::ControlModifier, ID_EDIT_COPY},      {Qt::Key_Insert, Qt::ControlModifier, ID_EDIT_COPY},
    {Qt::Key_X, Qt::ControlModifier, ID_EDIT_CUT},       {Qt::Key_Delete, Qt::ShiftModifier, ID_EDIT_CUT},
    {Qt::Key_V, Qt::ControlModifier, ID_EDIT_PASTE},     {Qt::Key_Insert, Qt::ShiftModifier, ID_EDIT_PASTE},
    {Qt::Key_Delete, Qt::NoModifier, ID_EDIT_CLEAR},
};

constexpr const char* PICTURE_EXTENSIONS[] = {"bmp", "jpg", "png", "ico", "gif", "tiff"};
constexpr const char* PROJECT_EXTENSION = "pn";
constexpr const char* BITMAPS_FOLDER = "Bitmaps";
// The project's own pictures, as a line names them: they travel with the project.
constexpr const char* BITMAPS_RELATIVE = ".\\Temp\\Bitmaps\\";

bool EqualsIgnoringCase(const std::string& a, const char* b)
{
    // Only the first argument is lowered, so `b` must be lower case: "PNG" matches "png". The
    // four-iterator form also requires equal lengths.
    return std::equal(a.begin(), a.end(), b, b + strlen(b),
                      [](char x, char y) { return tolower(static_cast<unsigned char>(x)) == y; });
}

std::string ExtensionOf(const std::string& fileName)
{
    // The last dot decides: "a.b.png" gives "png", and "name" or "name." gives an empty extension,
    // which is Ignored.
    const size_t dot = fileName.rfind('.');
    return dot == std::string::npos ? std::string() : fileName.substr(dot + 1);
}

}  // namespace

CViewClipboard::CViewClipboard(CPNView& view) : m_view(view) {}

bool CViewClipboard::OnCommand(UINT id)
{
    switch (id) {
    case ID_EDIT_COPY:
        OnEditCopy();
        return true;
    case ID_EDIT_CUT:
        OnEditCut();
        return true;
    case ID_EDIT_PASTE:
        // Menu and key pastes have no mouse point and use the fixed point (20, 20).
        PasteFromClipboard(QPoint(COMMAND_PASTE_POINT.x, COMMAND_PASTE_POINT.y));
        return true;
    case ID_EDIT_CLEAR:
        OnEditClear();
        return true;
    default:
        return false;
    }
}

bool CViewClipboard::OnUpdateCommand(CCmdUI& ui, size_t selected) const
{
    switch (ui.id) {
    case ID_EDIT_COPY:
    case ID_EDIT_CUT:
    case ID_EDIT_CLEAR:
        ui.Enable(selected != 0);
        return true;
    case ID_EDIT_PASTE:
        ui.Enable(ClipboardHasText());
        return true;
    default:
        return false;
    }
}

std::optional<UINT> CViewClipboard::CommandForKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Modifiers other than Ctrl, Shift and Alt are dropped, and the comparison is exact:
    // Ctrl+Shift+C matches no entry.
    const Qt::KeyboardModifiers held = modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    for (const KeyCommand& entry : kKeys)
        if (entry.key == key && entry.modifiers == held)
            return entry.command;
    return std::nullopt;
}

bool CViewClipboard::OnEditCopy()
{
    const std::vector<HOSTINFO*>& selection = m_view.GetSelection();
    if (selection.empty())
        return false;
    MemoryStream stream;
    if (!stream.Get()) {
        TRACE("Copy: no stream for the definition lines\n");
        return false;
    }
    // The corner starts at the last object's position and takes the minimum left and top over all
    // objects. For example, objects at (30, 40) and (10, 50) give (10, 40); right and bottom are
    // not used.
    RECT corner = selection.back()->m_rcPosition;
    for (auto object = selection.rbegin(); object != selection.rend(); ++object) {
        a_SaveObject(*object, stream.Get());
        corner.left = std::min(corner.left, (*object)->m_rcPosition.left);
        corner.top = std::min(corner.top, (*object)->m_rcPosition.top);
    }
    // The stream is closed first so the buffer holds every line before it is split.
    const std::string text =
        clipboardtext::RewriteLines(clipboardtext::SplitLines(stream.Close()), corner.left, corner.top);
    QGuiApplication::clipboard()->setText(a_AnsiToQString(text));
    return true;
}

void CViewClipboard::OnEditCut()
{
    // The selection is deleted only when the copy succeeded, so a failed copy loses nothing.
    if (OnEditCopy())
        m_view.DeleteSelection();
}

void CViewClipboard::OnEditClear()
{
    m_view.DeleteSelection();
}

bool CViewClipboard::ClipboardHasText()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}

void CViewClipboard::PasteFromClipboard(QPoint client)
{
    CDocumentHost* root = m_view.GetRoot();
    if (!root || !ClipboardHasText())
        return;
    const QString text = QGuiApplication::clipboard()->text();
    m_view.SelectObjectsInRect(root, RECT{});
    // Every line loaded before the reset below is placed relative to this point.
    root->SetInsertPoint(InsertPoint(client));
    // Whole lines, however long, run one by one as a project text's lines do. Each is converted
    // on its own, and a line the root skips not at all: its start tells, so a pasted comment of
    // megabytes costs one look for its end.
    clipboardtext::ForEachLine(text, [root](QStringView line) {
        if (!CDocumentHost::IsSkippedLine(a_QStringToAnsi(LineStart(line)).c_str()))
            root->LoadLine(a_QStringToAnsi(line).c_str());
    });
    root->ResetInsertPoint();
}

POINT CViewClipboard::InsertPoint(QPoint client) const
{
    QSize area;
    // Fills `area` with the client size that InsertPointInClient needs along with the point.
    m_view.GetCursorInClient(area);
    return CDocumentHost::InsertPointInClient(POINT{client.x(), client.y()}, area.width(), area.height());
}

CViewClipboard::DropKind CViewClipboard::KindOf(const std::string& fileName)
{
    const std::string extension = ExtensionOf(fileName);
    for (const char* picture : PICTURE_EXTENSIONS)
        if (EqualsIgnoringCase(extension, picture))
            return DropKind::Picture;
    // Picture extensions match in any case, while the project extension must be exactly "pn":
    // "a.PN" is ignored.
    return extension == PROJECT_EXTENSION ? DropKind::ProjectText : DropKind::Ignored;
}

bool CViewClipboard::IsSafeDropName(const std::string& fileName, bool background)
{
    // A quote would end the picture's name in the line and start the program it opens; a
    // backslash would make a folder of the name; a comma shifts the fields of a layer line.
    const char* refused = background ? "\"\r\n\\," : "\"\r\n\\";
    // An empty name is refused as well.
    return !fileName.empty() && fileName.find_first_of(refused) == std::string::npos;
}

void CViewClipboard::OnDropFiles(const QStringList& paths, QPoint client, bool shift)
{
    // All files of one drop share the same insert point.
    const POINT insert = InsertPoint(client);
    for (const QString& path : paths) {
        const std::string fsPath = path.toStdString();
        const std::string fileName = QFileInfo(path).fileName().toStdString();
        switch (KindOf(fileName)) {
        case DropKind::Picture:
            // Shift also selects the stricter check, because with shift the name becomes a layer
            // background.
            if (IsSafeDropName(fileName, shift))
                DropPicture(fsPath, fileName, insert, shift);
            else
                TRACE("Dropped file skipped, its name can not go into a line: %.200s\n", fileName.c_str());
            break;
        case DropKind::ProjectText:
            // Project texts dropped without shift are ignored.
            if (shift)
                DropProjectText(fsPath, insert);
            break;
        case DropKind::Ignored:
            break;
        }
    }
    // Brings the frame forward after the drop.
    if (QWidget* frame = m_view.window())
        frame->activateWindow();
}

bool CViewClipboard::CopyIntoBitmaps(const std::string& path, const std::string& fileName)
{
    namespace fs = std::filesystem;
    const std::string temp = OwnTempFolder();
    // Without the project's temporary folder, nothing is copied and the drop is skipped.
    if (temp.empty())
        return false;
    const fs::path folder = fs::path(temp) / BITMAPS_FOLDER;
    const fs::path target = folder / fileName;
    std::error_code error;
    fs::create_directories(folder, error);
    // symlink_status also detects a dangling link. An existing entry is kept and used under the
    // dropped name.
    if (fs::exists(fs::symlink_status(target, error)))
        return true;  // the file of that name already there is used
    // copy_options::none fails when the target exists, so after a failure the result is whether
    // the target is there now.
    if (!fs::copy_file(path, target, fs::copy_options::none, error)) {
        TRACE("Dropped picture not copied to %s: %s\n", target.c_str(), error.message().c_str());
        return fs::exists(fs::symlink_status(target, error));
    }
    return true;
}

void CViewClipboard::DropPicture(const std::string& path, const std::string& fileName, POINT insert, bool shift)
{
    if (!CopyIntoBitmaps(path, fileName))
        return;
    // The backslash-separated relative path is safe only because IsSafeDropName keeps backslashes
    // out of fileName.
    const std::string relative = BITMAPS_RELATIVE + fileName;
    if (!shift) {
        RunLine("bitmap=0,0,0,1x1," + relative, insert);
        return;
    }
    CLayerList* layers = m_view.GetLayerList();
    LAYERENTRY* layer = layers ? layers->GetActiveLayer() : nullptr;
    if (!layer)
        return;
    // The layer keeps only the relative path; RebuildBackground redraws from it.
    layer->background = relative;
    m_view.RebuildBackground();
}

void CViewClipboard::RunLine(const std::string& line, POINT insert)
{
    CDocumentHost* root = m_view.GetRoot();
    if (!root)
        return;
    std::string text = line;
    root->SetInsertPoint(insert);
    a_LoadLine(root, text.c_str());
    root->ResetInsertPoint();
}

void CViewClipboard::DropProjectText(const std::string& path, POINT insert)
{
    CDocumentHost* root = m_view.GetRoot();
    if (!root)
        return;
    root->SetInsertPoint(insert);
    // The file's lines run through the root like pasted ones, placed at the insert point.
    a_LoadFile(root, nullptr, path.c_str());
    root->ResetInsertPoint();
    // The lines may have changed anything; the save prompt has to know.
    if (auto* doc = dynamic_cast<CPNDoc*>(root))
        doc->SetModifiedFlag(TRUE);
}

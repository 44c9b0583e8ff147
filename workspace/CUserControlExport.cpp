/*
 * Saves the view's selected objects as a user control. Save first checks the name and category. It
 * then collects the windowed objects' definition lines and the rectangles that the windowed and
 * drawn objects cover, and derives the panel from those rectangles. It renders the drawn objects
 * inside the panel to a PNG, appends the connection lines, writes the definition file into the
 * temporary "User Controls" folder and copies both into the library. WriteObjectLines must run
 * with save code 0 before the panel exists, because only that call measures the objects. Each
 * failing step ends Save with false, after a message box or a trace.
 */
#include "CUserControlExport.h"

#include "CBoundedRead.h"
#include "CMessageBox.h"
#include "CPNView.h"
#include "FileHelpers.h"
#include "PlainFile.h"
#include "UserControlDefinition.h"
#include "basalt.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr char PANEL_CLASS[] = "PANEL";
constexpr char IN_USE[] = "This User Control is still in use!\nPlease release all instances before modifying!";

// The objects' lines are gathered in memory: a file handle for OnSave and WM_APP+2 to write to.
class MemoryFile {
public:
    // open_memstream allocates m_buffer and keeps m_size up to date as the stream grows; a null
    // m_file means the stream could not be made, which callers detect through Get().
    MemoryFile() : m_file(open_memstream(&m_buffer, &m_size)) {}
    ~MemoryFile()
    {
        if (m_file)
            fclose(m_file);
        // The buffer belongs to this object, not to the stream, so it is freed after fclose; free
        // of a null buffer does nothing.
        free(m_buffer);
    }
    // Copying is deleted because two owners would close the same stream and free the same buffer
    // twice.
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    FILE* Get() const { return m_file; }
    std::string Text() const
    {
        // m_buffer and m_size only reflect the written text after a flush, so Text flushes first;
        // a failed flush yields an empty string.
        if (!m_file || fflush(m_file) != 0)
            return {};
        return std::string(m_buffer, m_size);
    }

private:
    char* m_buffer = nullptr;
    size_t m_size = 0;
    FILE* m_file;
};

bool IsUserControlWindow(HWND window)
{
    return window && a_GetWindowClassName(window) == PANEL_CLASS;
}

std::string TempPath(const std::string& relative)
{
    return a_MakeFullTempPathName((".\\User Controls\\" + relative).c_str());
}

bool WriteWholeFile(const std::string& path, const std::string& text)
{
    FilePtr file(OpenPlainFileStream(path.c_str(), "wb"));
    if (!file)
        return false;
    // fclose's result is checked too, since buffered bytes may fail to reach the disk only at the
    // close; release keeps FilePtr from closing the stream a second time.
    const bool written = fwrite(text.data(), 1, text.size(), file.get()) == text.size();
    return fclose(file.release()) == 0 && written;
}

}  // namespace

bool CUserControlExport::HoldsUserControl(const std::vector<HOSTINFO*>& selection)
{
    return std::any_of(selection.begin(), selection.end(),
                       [](const HOSTINFO* object) { return IsUserControlWindow(object->m_hWnd); });
}

// Definition lines (save code 0) as the project file gets them from the object, connection lines
// (save code 1) from its window; drawn objects write nothing but are measured.
std::string CUserControlExport::WriteObjectLines(const std::vector<HOSTINFO*>& selection, UINT saveCode,
                                                 RECT* windowed, RECT* drawn)
{
    MemoryFile scratch;
    if (!scratch.Get()) {
        TRACE("user control: no memory for the objects' lines\n");
        return {};
    }
    for (HOSTINFO* object : selection) {
        HWND window = object->m_hWnd;
        // Objects without a window are drawn objects. They only widen `drawn`, and only when a
        // rectangle is passed: the second call passes null.
        if (!window) {
            if (drawn)
                usercontrol::AddRect(*drawn, object->m_rcPosition);
            continue;
        }
        // With save code 0, `windowed` must be non-null; the connection call passes null but never
        // reaches this branch.
        if (saveCode == 0) {
            usercontrol::AddRect(*windowed, object->m_rcPosition);
            a_SaveObject(object, scratch.Get());
        } else if (!IsUserControlWindow(window)) {
            a_SendSave(window, scratch.Get(), saveCode);
        }
    }
    return scratch.Text();
}

// The drawn objects of the active layer that meet the panel, on a transparent ground.
bool CUserControlExport::SavePicture(const std::string& name, const RECT& panel)
{
    std::error_code ec;
    // A failure here is not reported; it surfaces later when writing the picture fails.
    fs::create_directories(TempPath(name), ec);
    // For example, panel {10, 20, 110, 70} gives a 100 by 50 image. A zero or negative size, or
    // failed allocation, yields a null image.
    QImage picture(panel.right - panel.left, panel.bottom - panel.top, QImage::Format_ARGB32);
    if (picture.isNull())
        return false;
    picture.fill(Qt::transparent);
    {
        QPainter dc(&picture);
        m_view.DrawObjectsInRect(dc, &panel);
    }
    QByteArray png;
    QBuffer buffer(&png);
    return picture.save(&buffer, "PNG") &&
           WriteWholeFile(a_MakeFullTempPathName(usercontrol::PictureName(name).c_str()), png.toStdString());
}

bool CUserControlExport::CopyIntoLibrary(const std::string& name, const std::string& category)
{
    const fs::path library = fs::path(a_MakeFullPathName(nullptr, "\\User Controls")) / category;
    std::error_code ec;
    fs::create_directories(library / name, ec);
    const UniqueFd definition = OpenPlainFile(TempPath(name + ".pn").c_str());
    const bool copied = definition.IsOpen() &&
                        CopyPlainFile(definition.Get(), (library / (name + ".pn")).c_str(), CBoundedRead::TEXT_BOUND);
    return a_CopyDirectory(TempPath(name).c_str(), (library / name).c_str(), PICTURE_READ_BOUND,
                           USER_CONTROL_PICTURES_BOUND) &&
           copied;
}

bool CUserControlExport::Save(const std::string& name, const std::string& category)
{
    const std::vector<HOSTINFO*> selection = m_view.GetSelection();
    // A non-empty result from CheckName refuses the name. An empty category is checked as "-"
    // rather than as an empty string.
    if (!usercontrol::CheckName(name).empty() || !usercontrol::CheckName(category.empty() ? "-" : category).empty()) {
        TRACE("user control: name refused: %s, %s\n", name.c_str(), category.c_str());
        return false;
    }
    // Both start zeroed; AddRect grows them object by object.
    RECT windowed{}, drawn{};
    std::string lines = WriteObjectLines(selection, 0, &windowed, &drawn);
    const RECT panel = usercontrol::PanelRect(windowed, drawn);
    // Any picture failure is shown as the in-use message.
    if (!SavePicture(name, panel)) {
        a_MessageBox(IN_USE, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // Connection lines come after all definition lines in the text.
    lines += WriteObjectLines(selection, 1, nullptr, nullptr);
    HOSTINFO* root = m_root;
    // DefinitionText is told, for each target name, whether the object found under the root
    // belongs to the selection.
    const auto inGroup = [root, &selection](const std::string& target) {
        HOSTINFO* found = a_FindHostinfo(root, target.c_str());
        return found && std::find(selection.begin(), selection.end(), found) != selection.end();
    };
    const std::string definition = TempPath(name + ".pn");
    if (!WriteWholeFile(definition, usercontrol::DefinitionText(name, panel, lines, inGroup))) {
        a_MessageBox("The User Control could not be written:\n" + definition, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (!CopyIntoLibrary(name, category)) {
        a_MessageBox("The User Control could not be copied into the User Control library!", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

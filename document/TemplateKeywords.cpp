// Windows the framework builds from templates, and saved user controls inserted into a page.

#include "KeywordHandlers.h"

#include "CDocumentHost.h"
#include "CLineFileRun.h"
#include "CProjectArchive.h"
#include "CursorInsertPoint.h"
#include "FileHelpers.h"
#include "PlainFile.h"
#include "RequestValues.h"
#include "CDocumentFrame.h"
#include "WindowFunctions.h"
#include "ReadLinesThrough.h"
#include "basalt.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

namespace keywords {

namespace {

// The file system path of a user control named by a line; empty (with the reason) when refused.
std::string UserControlPath(const char* value, std::string& error)
{
    // An empty value is refused before any path or file-system work, so the later steps can rely
    // on a non-empty name.
    if (!*value) {
        error = "no path";
        return {};
    }
    const std::string title = a_GetFileTitle(value);
    // The file title later becomes the base name "title_1" that replaces "%n" in every loaded
    // line, so an empty title, or one holding any of * = or ", is refused before the file is
    // touched.
    if (title.empty() || title.find_first_of("*=\"") != std::string::npos) {
        error = "the file title can not name objects";
        return {};
    }
    // PathBelowProgramFolder answers empty for a value outside the program folder; that empty
    // result is how the refusal reaches the caller.
    std::string fsPath = PathBelowProgramFolder(value);
    if (fsPath.empty()) {
        error = "not below the program folder";
        return {};
    }
    return fsPath;
}

// Whether the control's copy keeps Temp within what a save can pack; a copy of the same name is
// replaced by it.
bool FitsIntoTheProject(int fd, const std::string& fsPath)
{
    struct stat source {};
    // Answering true lets the open or copy step report its own failure instead of this size check.
    if (fstat(fd, &source) != 0)
        return true;  // the copy fails on its own
    const std::string copy =
        a_MakeFullTempPathName("User Controls") + "/" + std::filesystem::path(fsPath).filename().string();
    struct stat replaced {};
    // Only a regular file of the same name counts as replaced; its size leaves the Temp total
    // because the new copy takes its place.
    const uint64_t old = lstat(copy.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode) ? replaced.st_size : 0;
    const uint64_t temp = TempFolderSize();
    // The min keeps the subtraction from wrapping when the old copy is larger than what
    // TempFolderSize reported.
    const uint64_t others = temp - std::min(temp, old);
    // Subtracting from the limit avoids an overflowing sum. For example, with a limit of 100, Temp
    // at 70 and an old copy of 10, others is 60, so a 40-byte control fits and a 41-byte one does
    // not.
    return others <= ARCHIVE_EXTRACT_LIMIT && uint64_t(source.st_size) <= ARCHIVE_EXTRACT_LIMIT - others;
}

// Every placeholder: a saved control's connections name the instance's children with it too.
void ReplaceAll(std::string& line, const std::string& placeholder, const std::string& text)
{
    // The next search starts after the inserted text, so a base name that itself contains the
    // placeholder is not replaced again and the loop always ends.
    for (size_t at = line.find(placeholder); at != std::string::npos; at = line.find(placeholder, at + text.size()))
        line.replace(at, placeholder.size(), text);
}

}  // namespace

BOOL ImportTemplate(REQUESTITEM* request, CDocumentHost* root)
{
    const char* value = SetTextOf(request);
    if (!value)
        return 0;
    // A null window means the template could not be imported; it is traced and the request fails
    // with 0.
    HWND window = a_ImportTemplate(0, root, value);
    if (!window) {
        EDITTRACE(root->m_hTraceWnd, "Template not found: %s", value);
        return 0;
    }
    // WS_CLIPSIBLINGS is added to whatever style the template already gave the window.
    a_SetWindowStyle(window, a_GetWindowStyle(window) | WS_CLIPSIBLINGS);
    // A window with host info is placed by the document itself; any other window is shifted by the
    // insert point. For example, a child rect at (10,5) with the insert point at (100,50) moves to
    // (110,55).
    if (HOSTINFO* object = a_GetWindowHostinfo(window)) {
        root->PlaceNewObject(object, false);
    } else {
        const POINT insert = root->GetInsertPoint();
        RECT rect{};
        a_GetChildRect(window, &rect);
        a_MoveWindowTo(window, rect.left + insert.x, rect.top + insert.y);
    }
    return 1;
}

BOOL NewUserControl(REQUESTITEM* request, CDocumentHost* root)
{
    const char* value = SetTextOf(request);
    if (!value)
        return 0;
    std::string error;
    const std::string fsPath = UserControlPath(value, error);
    if (fsPath.empty()) {
        EDITTRACE(root->m_hTraceWnd, "newusercontrol refused (%s): %s", error.c_str(), value);
        return 0;
    }
    const UniqueFd file = OpenPlainFile(fsPath.c_str());
    // A control file that cannot be opened is only traced and answers 1, unlike the refusals above
    // and below, which answer 0.
    if (!file.IsOpen()) {
        EDITTRACE(root->m_hTraceWnd, "newusercontrol: no user control %s", value);
        return 1;
    }
    // The size check runs before the control is registered or any line is loaded, so a refusal
    // leaves the document unchanged.
    if (!FitsIntoTheProject(file.Get(), fsPath)) {
        EDITTRACE(root->m_hTraceWnd, "newusercontrol refused (Temp would unpack to more than %llu bytes): %s",
                  static_cast<unsigned long long>(ARCHIVE_EXTRACT_LIMIT), value);
        return 0;
    }
    // The run is tied to this request's keyword; when it refuses, nothing has been added yet.
    const CLineFileRun run(file.Get(), KeywordOf(request), fsPath, root->m_hTraceWnd);
    if (run.Refused())
        return 0;
    const std::string baseName = a_GetFileTitle(value) + "_1";
    // The control is registered from the same descriptor before its lines are read through it.
    a_AddUserControl(nullptr, fsPath.c_str(), file.Get());
    // insertPoint lives until the function returns, so it spans the loading of every line below.
    CursorInsertPoint insertPoint(*root);
    // Each line gets its "%n" placeholders replaced by the base name before the document loads it.
    a_ReadLinesThrough(file.Get(), fsPath, run.Source(), [&](std::string& line) {
        ReplaceAll(line, "%n", baseName);
        root->LoadLine(line.c_str());
    });
    return 1;
}

BOOL Template(REQUESTITEM* request, CDocumentHost* root)
{
    const char* value = SetTextOf(request);
    if (!value)
        return 0;
    HWND window = a_LoadTemplate(root, value);
    if (!window) {
        EDITTRACE(root->m_hTraceWnd, "Creating Template failed: %s", value);
        return 0;
    }
    ShowWindow(window, SW_SHOW);
    HOSTINFO* object = a_GetWindowHostinfo(window);
    // A loaded window joins the active layer only when it has host info and the document has
    // dialog layers.
    if (object && root->GetDialogLayers())
        root->JoinActiveLayer(object);
    return 1;
}

// Saved with an empty value; a set shows the template as the user interface instead of the frame.
BOOL Ui(REQUESTITEM* request, CDocumentHost* root)
{
    // A get always writes an empty value, and answers 0 only when the request has no text buffer.
    if (request->dwOperation == REQ_GET) {
        char* text = TextOf(request);
        return text ? WriteText(text, "") : 0;
    }
    const char* value = SetTextOf(request);
    if (!value)
        return 0;
    // An empty value, as saved, is accepted and loads nothing.
    if (!*value)
        return 1;
    HWND window = a_LoadTemplate(root, value);
    if (!window) {
        EDITTRACE(root->m_hTraceWnd, "ui: template not opened: %s", value);
        // A template that fails to load is traced but still answers 1, and the frame stays
        // visible.
        return 1;
    }
    // The template is shown without taking activation, and then the document's frame, if there is
    // one, is hidden.
    ShowWindow(window, SW_SHOWNOACTIVATE);
    if (CDocumentFrame* frame = FrameOf(root))
        ShowWindow(frame->GetFrameWindow(), SW_HIDE);
    return 1;
}

}  // namespace keywords

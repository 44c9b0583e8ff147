// The document's own commands: open, save, reload, the tool bar, the tool windows, the "Errors"
// window and the overlap rule for moved objects.
#include "CPNDoc.h"

#include "CDocumentFrame.h"
#include "CDocumentView.h"
#include "CFileDialog.h"
#include "CTextFileWindow.h"
#include "CommandIds.h"
#include "ObjectPlacement.h"
#include "WindowFunctions.h"
#include "basalt.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr const char* PROJECT_FILTERS = "Filetype Kelo-Net. (*.pn);;All files (*)";
constexpr const char* PROJECTS_FOLDER = "Projects";
constexpr const char* TEMP_FOLDER = "Temp";

struct ToolWindowCommand {
    UINT id;
    const char* templateName;
    const char* title;
    bool foreground;
};

constexpr ToolWindowCommand kToolWindows[] = {
    {ID_PROJECT_INFORMATION, "ProjectInfo", "Project Info", true},
    {ID_SPL_CALCULATOR, "splcalculator", "SPL Calculator", false},
    {ID_LIMITER_THRESHOLD, "limthreshcalc", "Limiter Threshold Calculator", false},
    {ID_ASSIGN_RESOURCE_FILE, "curvend", "Approximation", false},
    {ID_EVENT_SCHEDULER, "chronel", "Event Scheduler", false},
};

// With the error_code overload, a missing folder or a failed lookup gives false instead of
// throwing.
bool SameFolder(const fs::path& a, const fs::path& b)
{
    std::error_code ec;
    return fs::equivalent(a, b, ec);
}

}  // namespace

// ---- open, save, reload -------------------------------------------------------------------------

std::string CPNDoc::AskOpenFileName()
{
    if (!ConfirmCloseWhileOnline())
        return {};
    FILEDIALOGREQUEST request;
    request.folder = a_MapPath(PROJECTS_FOLDER);
    request.filters = PROJECT_FILTERS;
    return a_FileDialog(request);
}

// A project in the temporary folder would be saved into the folder its archive is made of.
bool CPNDoc::IsSavedToProjects() const
{
    // An unnamed project, or one whose document path lies in the Temp folder, counts as saved to
    // Projects; OnFileSave then goes through Save As.
    return m_pathName.empty() || SameFolder(fs::path(a_GetDocumentPath()).parent_path(), a_MapPath(TEMP_FOLDER));
}

std::string CPNDoc::GetSaveFolder() const
{
    // Otherwise the folder of the project's current file.
    return IsSavedToProjects() ? a_MapPath(PROJECTS_FOLDER) : fs::path(m_pathName).parent_path().string();
}

BOOL CPNDoc::OnFileSave()
{
    return IsSavedToProjects() ? OnFileSaveAs() : DoFileSave();
}

BOOL CPNDoc::OnFileSaveAs()
{
    FILEDIALOGREQUEST request;
    request.save = true;
    request.folder = GetSaveFolder();
    // Proposes the current file's name, which is empty for an unnamed project.
    request.fileName = fs::path(m_pathName).filename().string();
    request.filters = PROJECT_FILTERS;
    const std::string chosen = a_FileDialog(request);
    return chosen.empty() ? FALSE : SaveAs(chosen.c_str());
}

bool CPNDoc::OnFileReload()
{
    // Stops if reload is not possible, if closing while online is not confirmed, or if saving
    // changes is refused. The path is copied before reopening, and the modified flag is cleared
    // both before and after the open, so the reloaded project starts unmodified.
    if (!CanReload() || !ConfirmCloseWhileOnline() || !SaveModified())
        return false;
    SetModifiedFlag(FALSE);
    const std::string path = m_pathName;
    const bool opened = OnOpenDocument(path.c_str()) != FALSE;
    SetModifiedFlag(FALSE);
    return opened;
}

// ---- tool bar and tool windows -------------------------------------------------------

bool CPNDoc::IsToolBarVisible() const
{
    return GetFrame() && GetFrame()->IsToolBarVisible();
}

void CPNDoc::OnViewToolbar()
{
    if (CDocumentFrame* frame = GetFrame())
        frame->ShowToolBar(!frame->IsToolBarVisible());
}

// An unknown template makes no window; the framework traces it.
bool CPNDoc::OnToolWindowCommand(UINT id)
{
    for (const ToolWindowCommand& command : kToolWindows) {
        if (command.id != id)
            continue;
        // The template line is the template name followed by the quoted title, e.g. ProjectInfo
        // "Project Info".
        const std::string definition = std::string(command.templateName) + " \"" + command.title + "\"";
        if (HWND window = a_LoadTemplate(this, definition.c_str())) {
            a_ShowWindowOnTop(window);
            // Only Project Info is brought to the foreground; the others just go on top.
            if (command.foreground)
                SetForegroundWindow(window);
        }
        // A listed id counts as handled even when no window could be made.
        return true;
    }
    return false;
}

// ---- the "Errors" window ---------------------------------------------------------------------------

bool CPNDoc::HasTextFileWindow() const
{
    return m_textFileWindow && m_textFileWindow->IsWindow();
}

void CPNDoc::ShowTextFileWindow()
{
    // An open window is kept. One that was closed is dropped and a new one made over the same log
    // file.
    if (HasTextFileWindow())
        return;
    m_textFileWindow.reset();
    if (CDocumentFrame* frame = GetFrame())
        m_textFileWindow = frame->CreateTextFileWindow(m_logFile.get());
}

// What was logged since the last tick goes into the open window; new text opens it.
void CPNDoc::UpdateTextFileWindow()
{
    // An open window takes the new text; otherwise pending text opens the window. Either way the
    // pending flag is cleared.
    if (HasTextFileWindow()) {
        m_textFileWindow->AppendNewText();
        m_dwNewLogText = 0;
    } else if (m_dwNewLogText) {
        ShowTextFileWindow();
        m_dwNewLogText = 0;
    }
}

// ---- placement -------------------------------------------------------------------------------------

BOOL CPNDoc::AdjustObjectRect(HOSTINFO* moved, RECT& rect, bool shift)
{
    // Every other object in the table, skipping empty entries and the moved one, is described by
    // its position, its layers and whether it has a window. The free AdjustObjectRect then places
    // the rectangle on the active layer's page, which is the view's page size or a default square
    // when there is no view. The result is always TRUE.
    const auto describe = [](const HOSTINFO& object) {
        return PlacementObject{object.m_rcPosition, object.m_dwLayers, object.m_hWnd != nullptr};
    };
    std::vector<PlacementObject> others;
    for (auto* entry = GetHostinfoTable()->GetFirst(); entry; entry = entry->next)
        if (entry->value && entry->value != moved)
            others.push_back(describe(*entry->value));
    PlacementRules rules;
    rules.activeLayer = m_layers.GetActiveLayerNumber();
    rules.shift = shift;
    const QSize page = GetView() ? GetView()->GetPageSize()
                                 : QSize(CDocumentView::DEFAULT_PAGE_SIDE, CDocumentView::DEFAULT_PAGE_SIDE);
    rules.pageWidth = page.width();
    rules.pageHeight = page.height();
    rect = ::AdjustObjectRect(describe(*moved), rect, others, rules);
    return TRUE;
}

/*
 * Runs the view's design commands. OnCommand recognises Add commands through
 * viewcommands::FindObjectBar before its switch over the other ids. OnUpdateCommand leaves
 * enabling to viewcommands::ViewCommandEnabled, given administrator state and the selection size.
 * Object bars are made on first use and kept per command in m_bars. Logout first remembers the
 * scroll position and layer, deselects the layer, hides frame parts and clears the tabs, then runs
 * the login. A failed login posts an application exit. A successful one selects a layer, restores
 * scroll and tabs, and shows the hidden parts again according to the user's rights.
 */
#include "CViewCommands.h"

#include "CMainFrame.h"
#include "CObjectBar.h"
#include "COutlookBar.h"
#include "CPNView.h"

#include "CFileDialog.h"
#include "CMessageBox.h"
#include "CPNDoc.h"
#include "CommandIds.h"
#include "basalt.h"

#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include <string>

using viewcommands::LogoutParts;
using viewcommands::LogoutVariant;

namespace {

// The user's layers that the project has.
uint32_t AccessibleLayers(CPNDoc& doc)
{
    const USERENTRY* user = doc.GetUserTable().GetCurrentUser();
    // The user's layer bits intersected with the layers the list has; with no current user the
    // result is 0.
    return user ? uint32_t(user->layers) & doc.GetLayerList().NumberSet() : 0;
}

// Returns whether it hid the part, so a restore shows only parts that were visible before the
// logout.
bool HideIfVisible(QWidget* part)
{
    if (!part || part->isHidden())
        return false;
    part->hide();
    return true;
}

} // namespace

CViewCommands::CViewCommands(CPNView& view) : m_view(view) {}

CViewCommands::~CViewCommands()
{
    // A QPointer turns null when its bar is destroyed elsewhere, and deleting null does nothing.
    for (auto& [command, bar] : m_bars)
        delete bar.data();  // null when its frame went first
}

CPNDoc* CViewCommands::Document() const
{
    // Null when the root is not a CPNDoc; every caller checks.
    return dynamic_cast<CPNDoc*>(m_view.GetRoot());
}

bool CViewCommands::OnUpdateCommand(CCmdUI& ui, size_t selected) const
{
    const CPNDoc* doc = Document();
    // No value means the id is not one of the view's commands.
    const std::optional<bool> enabled = viewcommands::ViewCommandEnabled(ui.id, doc && doc->IsAdministrator(), selected);
    if (!enabled)
        return false;
    ui.Enable(*enabled);
    return true;
}

bool CViewCommands::OnCommand(UINT id)
{
    if (viewcommands::FindObjectBar(id)) {
        OnAddObject(id);
        return true;
    }
    switch (id) {
    case ID_MODIFY_PROPERTIES:
        OnModifyProperties();
        return true;
    case ID_ADD_LAYER:
        OnAddLayer();
        return true;
    case ID_DELETE_LAYER:
        OnDeleteLayer();
        return true;
    case ID_ASSIGN_RESOURCE_FILE:
        OnAssignResourceFile();
        return true;
    case ID_WORKING_ONLINE:
    case ID_WORKING_OFFLINE:
        OnWorkingOnline();
        return true;
    case ID_LOGOUT:
        Logout(LogoutVariant::Command);
        return true;
    default:
        return false;
    }
}

// ---- object bars ----

CObjectBar* CViewCommands::GetObjectBar(UINT command) const
{
    const auto found = m_bars.find(command);
    return found == m_bars.end() ? nullptr : found->second.data();
}

void CViewCommands::OnAddObject(UINT command)
{
    const viewcommands::ObjectBarEntry* entry = viewcommands::FindObjectBar(command);
    if (!entry)
        return;
    // The first use of a command inserts a null pointer, which the branch below fills.
    QPointer<CObjectBar>& bar = m_bars[command];
    if (!bar) {
        bar = new CObjectBar(QString::fromUtf8(entry->title), entry->controlId, g_pMainFrame);  // deleted with the view
        COutlookBar* content = bar->GetOutlookBar();
        (content->GetModel().*entry->load)();
        content->RecalcLayout();
    }
    // Repeated commands reuse and reshow the existing bar.
    bar->show();
}

// ---- property dialogs ----

void CViewCommands::OnModifyProperties()
{
    const std::vector<HOSTINFO*>& selection = m_view.GetSelection();
    if (selection.empty()) {
        // With nothing selected, the properties are the root's.
        ShowPropertyDialog(m_view.GetRoot());
        return;
    }
    // With several objects selected, nothing is shown.
    HOSTINFO* object = selection.size() == 1 ? selection.front() : nullptr;
    if (!object || !object->m_hWnd)
        return;  // a drawn object has its own dialog in the context menu
    if (!ModuleShowsProperties(m_view.GetRoot(), object, MODULE_PROPERTIES))
        ShowPropertyDialog(object);
}

bool CViewCommands::ModuleShowsProperties(HOSTINFO* root, HOSTINFO* object, ModuleMessage message)
{
    CModule* module = a_GetClassModule(a_GetWindowClassName(object->m_hWnd).c_str());
    FNCALLBACK callback = module ? a_GetModuleCallback(module) : nullptr;
    // A nonzero answer means the module handled the message and the generic dialog is not shown.
    return a_CallModule(callback, message, root, object) != 0;
}

void CViewCommands::ShowPropertyDialog(HOSTINFO* object) const
{
    if (!object)
        return;
    // A dialog is created only when no live property window exists; either way it is then shown.
    if (!a_IsWindow(object->m_hPropertyWnd))
        a_PropertyDlg(0, m_view.GetRoot(), object);
    if (HWND dialog = object->m_hPropertyWnd)
        dialog->show();
}

// ---- layers, resource file, online ----

void CViewCommands::OnAddLayer()
{
    CPNDoc* doc = Document();
    LAYERENTRY* layer = doc ? doc->NewLayer() : nullptr;
    if (!layer)
        return;
    doc->GetLayerList().UpdateLayer(layer);
    m_view.ShowActiveLayer();
}

void CViewCommands::OnDeleteLayer()
{
    if (CPNDoc* doc = Document()) {
        doc->DeleteLayer();
        m_view.ShowActiveLayer();
    }
}

void CViewCommands::OnAssignResourceFile()
{
    CDocumentHost* root = m_view.GetRoot();
    if (!root)
        return;
    FILEDIALOGREQUEST request;
    request.mustExist = true;
    // The dialog opens in the mapped Projects folder with the current resource file preselected.
    request.folder = a_MapPath(RESOURCE_FOLDER);
    if (!root->GetResourceFile().empty())
        request.fileName = a_MapPath(root->GetResourceFile());
    request.filters = RESOURCE_FILTER;
    const std::string chosen = a_FileDialog(request);
    if (chosen.empty())
        return;
    // The choice is applied as a keyword line, the same way a project line would set it.
    std::string line = "resourcefile=" + chosen;
    a_LoadLine(root, line.c_str());
}

void CViewCommands::OnWorkingOnline()
{
    if (CDocumentHost* root = m_view.GetRoot())
        root->SetOnline(root->IsOnline() ? 0 : 1);
}

// ---- logout ----

CViewCommands::HiddenParts CViewCommands::HideParts(CMainFrame& frame, const LogoutParts& parts)
{
    HiddenParts hidden;
    if (parts.objectBar)
        hidden.objectBar = HideIfVisible(frame.GetObjectBar());
    if (parts.statusAndRebars) {
        // The status bar is not recorded; RestoreParts shows it whenever statusAndRebars is set.
        frame.statusBar()->hide();
        hidden.reBar1 = HideIfVisible(frame.GetToolBar());
        hidden.reBar2 = HideIfVisible(frame.GetReBar2());
    }
    if (parts.menuBar)
        frame.menuBar()->hide();
    return hidden;
}

void CViewCommands::RestoreParts(CMainFrame& frame, const LogoutParts& parts, const HiddenParts& hidden,
                                 bool administrator, bool fullScreen)
{
    if (parts.statusAndRebars) {
        frame.statusBar()->show();
        if (hidden.reBar1)
            frame.GetToolBar()->show();
        if (hidden.reBar2)
            frame.GetReBar2()->show();
    }
    // Only administrators get the object bar back.
    if (hidden.objectBar && administrator)
        frame.GetObjectBar()->show();
    // The menu is shown only to administrators. In full screen it is restored only when the
    // variant allows the menu there; otherwise it stays hidden.
    if (parts.menuBar && (parts.menuInFullScreen || !fullScreen))
        frame.menuBar()->setVisible(administrator);
}

void CViewCommands::Logout(LogoutVariant variant, const std::function<bool()>& login)
{
    CPNDoc* doc = Document();
    if (!doc)
        return;
    const LogoutParts parts = viewcommands::PartsOf(variant);
    // Scroll and layer are read before SelectLayer(-1) deselects the layer.
    const QPoint scroll = m_view.GetScrollPosition();
    const int layer = m_view.GetActiveLayerNumber();
    doc->GetLayerList().SelectLayer(-1, false);
    CMainFrame* frame = g_pMainFrame;
    HiddenParts hidden;
    if (frame) {
        hidden = HideParts(*frame, parts);
        doc->ClearLayerTabs();
        m_view.SetScrollSizes(false);
        m_view.ShowActiveLayer();
        if (parts.invalidateFrame)
            frame->update();
    }
    doc->LogUserChange(false);
    // A given login function takes precedence over the stored dialog.
    const std::function<bool()>& loginAgain = login ? login : m_loginDialog;
    // No login function, or a failed login, posts an application exit; the parts stay hidden.
    if (!loginAgain || !loginAgain()) {
        if (frame)
            PostMessage(frame, WM_COMMAND, ID_APP_EXIT, 0);
        return;
    }
    // The parts are shown again only when the user has a layer; after the no-access message they
    // stay hidden.
    if (LoginAgain(*doc, layer, scroll, parts) && frame)
        RestoreParts(*frame, parts, hidden, doc->IsAdministrator(), m_view.IsFullScreen());
}

// After the dialog: the user's layer, the scroll position and his tabs; false (with the message)
// when he may see no layer.
bool CViewCommands::LoginAgain(CPNDoc& doc, int rememberedLayer, QPoint rememberedScroll, const LogoutParts& parts)
{
    doc.LogUserChange(true);
    // A negative result means none of the user's layers exists.
    const int chosen = viewcommands::LayerAfterLogin(AccessibleLayers(doc), rememberedLayer);
    if (chosen < 0) {
        a_MessageBox(NO_ACCESS_LAYERS, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    doc.GetLayerList().SelectLayer(chosen, false);
    const bool fullScreen = m_view.IsFullScreen();
    // Scroll sizes are set before scrolling so the remembered position is applied to the new
    // sizes; full screen gets none.
    m_view.SetScrollSizes(!fullScreen);
    if (fullScreen && parts.invalidateViewInFullScreen)
        m_view.update();
    m_view.ScrollToPosition(rememberedScroll);
    doc.FillLayerTabs();
    m_view.ShowActiveLayer();
    return true;
}

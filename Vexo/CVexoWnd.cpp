/*
 * Implements the station window object. Attach enters it in the host tree, fixes its symbol
 * rectangle and creates the configuration model; Detach undoes this, closing the configuration
 * window first. A keyword line goes to the model first and otherwise to its keyword-table row as a
 * text request. Saving writes the window's place, the saved keyword rows and the model's lines.
 * Host messages route requests, the menu extension and the configuration command, and a double
 * click opens the live panel or, with no front units, the configuration.
 */
#include "CVexoWnd.h"

#include "CMainDialog.h"
#include "CMessageBox.h"
#include "CVexoApp.h"
#include "CVexoDlg.h"
#include "MessageParams.h"
#include "VexoKeywords.h"

#include "WindowFunctions.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace {

constexpr uint16_t kObjectType = 1;
constexpr uint16_t kObjectSubtype = 8;

// The row's value as text through a get request into an empty buffer.
std::string RowText(int row, CVexoWnd* station)
{
    std::string buffer(REQUEST_TEXT_SIZE, '\0');
    REQUESTITEM request{REQ_GET, uint32_t(row), TYPE_TEXT, 0, buffer.data()};
    VexoCallRow(row, &request, station);
    buffer.resize(strnlen(buffer.data(), REQUEST_TEXT_SIZE - 1));
    return buffer;
}

}  // namespace

CVexoWnd::CVexoWnd()
{
    // The state records this window as its station before anything reads it.
    m_state.station = this;
}

CVexoWnd::~CVexoWnd() = default;

void CVexoWnd::Attach(HWND window, const CREATESTRUCT& cs)
{
    // lpCreateParams carries the parent host entry; without one the object is set up but entered
    // under no parent.
    auto* parent = static_cast<HOSTINFO*>(cs.lpCreateParams);
    SetName(cs.name.c_str());
    a_InitializeHostinfo(window, this, parent);
    if (parent && !a_AddHostinfo(parent, this))
        TRACE("Vexo \"%s\": not entered under its parent\n", GetName());
    CVexoApp::Get().ToolTip().AddTool(window, {});
    // The symbol keeps a fixed size from the create position; KeepSymbolSize restores it on each
    // loaded line.
    m_rcPosition = RECT{cs.x, cs.y, cs.x + SYMBOL_WIDTH, cs.y + SYMBOL_HEIGHT};
    m_wType = kObjectType;
    m_wReserved30 = kObjectSubtype;
    m_dwLayers = 0;
    m_nEditMark = 0;
    m_bModified = 0;
    m_hPropertyWnd = nullptr;
    m_dwTimer = POLL_INTERVAL;
    m_dwReserved24 = 0;
    // The model gets this window as its station; the request names come after it and use the name
    // set at the start.
    m_manager = std::make_unique<CVexoManager>(this);
    BuildRequestNames();
    m_attached = true;
}

void CVexoWnd::Detach()
{
    if (!m_attached)
        return;
    // Cleared first, so a second Detach does nothing.
    m_attached = false;
    // The window's pages work on the model and the state: they go first.
    delete m_configWindow.data();
    for (CRequestList& list : m_requests)
        a_EmptyRequestList(list);
    for (CStringList& names : m_requestNames)
        a_EmptyStringList(names);
    // The entry under the parent is confirmed by name lookup; only then is the root told and the
    // entry removed, and a root is not told of its own removal.
    HOSTINFO* root = a_FindRootHostinfo(this);
    const bool entered = m_pParent && a_FindHostinfo(m_pParent, GetName()) == this;
    if (entered && root != this)
        a_HostinfoDestroyed(root, this);
    Disconnect(true);
    a_CleanHostinfo(this);
    if (entered)
        a_RemoveHostinfo(m_pParent, this);
    // The model goes last, after the pages that use it and the host cleanup.
    m_manager.reset();
}

void CVexoWnd::BuildRequestNames()
{
    for (int k = 0; k < VEXO_REQUEST_COUNT; ++k) {
        char name[HOSTINFO_NAME_SIZE + 64];
        // Each request name is the table's format filled with the object name; the buffer leaves
        // 64 characters beyond the name, and snprintf cuts anything longer.
        snprintf(name, sizeof name, VexoRequestNames[size_t(k)], GetName());
        m_requestNames[size_t(k)] = {name};
    }
}

void CVexoWnd::TraceToParent(const char* format, const char* line) const
{
    if (m_pParent)
        EDITTRACE(m_pParent->m_hTraceWnd, format, line);
}

void CVexoWnd::PostRunTimeLine(const std::string& line)
{
    // Without a window the line is dropped.
    if (m_hWnd)
        a_SendLine(m_hWnd, line.c_str(), 0);
}

void CVexoWnd::ShowMessage(const std::string& message)
{
    a_MessageBox(message);
}

void CVexoWnd::Repaint() const
{
    if (m_hWnd)
        m_hWnd->update();
}

// ---- object protocol ------------------------------------------------------------------------

void CVexoWnd::KeepSymbolSize()
{
    // Restores width and height to the symbol size and keeps the top left corner.
    m_rcPosition.right = m_rcPosition.left + SYMBOL_WIDTH;
    m_rcPosition.bottom = m_rcPosition.top + SYMBOL_HEIGHT;
}

long CVexoWnd::OnLoad(UINT, long line)
{
    const char* text = a_LineText(line);
    if (!text || !m_manager)
        return 0;
    KeepSymbolSize();
    std::string keyword;
    std::string value;
    a_GetKeyword(text, keyword);
    a_GetParameter(text, value);
    // The model takes its own keywords first; only lines it rejects are looked up in the keyword
    // table.
    if (m_manager->LoadLine(keyword, value))
        return 1;
    const int row = VexoFindKeyword(keyword.c_str());
    if (row < 0) {
        TRACE("Keyword not found: %s (Vexo)\n", keyword.c_str());
        TraceToParent("Vexo: Not implemented %s", text);
        return 0;
    }
    // The value is cut to REQUEST_TEXT_SIZE-1 characters and padded with NULs, so the handler gets
    // a terminated buffer of the full request size.
    value.resize(std::min(value.size(), REQUEST_TEXT_SIZE - 1));
    value.resize(REQUEST_TEXT_SIZE, '\0');
    REQUESTITEM request{REQ_SET, uint32_t(row), TYPE_TEXT, 0, value.data()};
    // A handler that refuses the value is traced to the parent, and the line counts as not taken.
    if (!VexoCallRow(row, &request, this)) {
        TraceToParent("Vexo: Error reading line %s", text);
        return 0;
    }
    return 1;
}

long CVexoWnd::OnSave(UINT saveCode, long file)
{
    HANDLE handle = a_SaveFile(file);
    const std::string name = GetName();
    // Save code 0 writes the window line, the saved keyword rows and the model's lines; code 1
    // writes only the connection line; any other code writes nothing.
    if (saveCode == 0 && m_hWnd) {
        RECT rect{m_hWnd->x(), m_hWnd->y(), m_hWnd->x() + m_hWnd->width(), m_hWnd->y() + m_hWnd->height()};
        // The page scrolls as a whole: the window's place on it is its place in the page.
        a_WriteText(handle, "mfccontrol=Vexo " + a_GetWindowClassName(m_hWnd) + " \"" + name + "\" " +
                                a_GetRectString(rect) + "\r\n");
        for (int row = 0; row < VEXO_KEYWORD_COUNT; ++row) {
            const VEXOKEYWORDENTRY& entry = VexoKeywords()[row];
            // Only rows with a handler and the saved flag are written, each read back as text
            // through RowText.
            if (entry.handler && (entry.flags & VEXO_KW_SAVED))
                a_WriteText(handle, name + "*" + entry.keyword + "=" + RowText(row, this) + "\r\n");
        }
        std::ostringstream lines;
        m_manager->SaveLines(lines, name);
        a_WriteText(handle, lines.str());
    } else if (saveCode == 1) {
        a_WriteText(handle, name + "*connection=" + a_BuildString(m_connections) + "\r\n");
    }
    // Answers 0 for every save code.
    return 0;
}

long CVexoWnd::OnSaveToListCtrl(UINT, long listView)
{
    HWND list = a_ListView(listView);
    if (!list)
        return 0;
    for (int row = 0; row < VEXO_KEYWORD_COUNT; ++row) {
        const VEXOKEYWORDENTRY& entry = VexoKeywords()[row];
        // Lists each row with a handler and the property flag as its keyword and current text.
        if (entry.handler && (entry.flags & VEXO_KW_PROPERTY))
            a_AddListRow(list, entry.keyword, RowText(row, this).c_str());
    }
    return 0;
}

long CVexoWnd::OnMessage(UINT, long param)
{
    REQUESTITEM* request = a_RequestOf(param);
    if (!request)
        return 0;
    switch (request->dwOperation) {
    case REQ_GET:
    case REQ_SET:
        // The find reports row 0 as none, so a request for row 0 runs it only when it names the
        // row's keyword: a keyword the table lacks must not reach the connection.
        if (request->dwIndex == VEXO_ROW_CONNECTION &&
            (!request->pKeyword || strcmp(request->pKeyword, VexoKeywords()[VEXO_ROW_CONNECTION].keyword) != 0))
            return 0;
        // Any other row goes to its handler by index, and the handler's answer is returned.
        return VexoCallRow(int(request->dwIndex), request, this);
    case REQ_FIND: {
        // A find may carry a prefix ("Slot1" with "Caption1") where get and set carry the keyword.
        std::string keyword = request->pValue ? static_cast<const char*>(request->pValue) : "";
        if (request->pKeyword && *request->pKeyword)
            keyword = std::string(request->pKeyword) + "." + keyword;
        const int row = VexoFindKeyword(keyword.c_str());
        // A missing keyword and row 0 both answer 0 with index 0.
        request->dwIndex = row > 0 ? uint32_t(row) : 0;
        return row > 0 ? 1 : 0;
    }
    default:
        // An unknown operation gets operation code 3 written back and answers 0.
        request->dwOperation = 3;
        return 0;
    }
}

// The matrix device leaving the tree takes the link with it: nothing more is sent to it.
long CVexoWnd::OnSystem(UINT code, long param)
{
    // Only the removal of the linked matrix device is acted on; the window then repaints to show
    // the lost link.
    if (code == SYSTEM_OBJECT_REMOVED && m_device && a_SystemObject(param) == m_device) {
        TRACE("Vexo \"%s\": matrix device %s is gone\n", GetName(), m_device->GetName());
        Disconnect(false);
        Repaint();
    }
    return 0;
}

LRESULT CVexoWnd::WindowMessage(UINT message, WPARAM, LPARAM lParam)
{
    switch (message) {
    case WM_APP_REQUEST:
        return OnMessage(0, long(lParam));
    case WM_APP_GETHOSTINFO:
        return a_AnswerHostinfo(this);
    case WM_APP_KEYWORDLIST:
        return a_AnswerPointer(VexoListedKeywords());
    case WM_APP_CONTROLKIND:
        return 0;
    case WM_APP_DISPLAYNAME:
        // The display name is written to the caller's buffer at lParam; lParam is answered when
        // that succeeds, 0 otherwise.
        return a_AnswerDisplayName(lParam, ("Vexo Device (" + std::string(GetName()) + ")").c_str()) ? lParam : 0;
    case WM_APP_EXTENDMENU:
        ExtendMenu(a_MenuToExtend(lParam));
        return 0;
    case WM_APP_RUNMENU:
        // Only the configuration command that ExtendMenu adds is handled.
        if (UINT(lParam) == ID_CONFIGURATION)
            OpenConfiguration();
        return 0;
    default:
        return 0;
    }
}

void CVexoWnd::ExtendMenu(QMenu* menu) const
{
    if (!menu)
        return;
    menu->addSeparator();
    // The action's data carries ID_CONFIGURATION, which comes back through WM_APP_RUNMENU.
    menu->addAction("Configuration")->setData(ID_CONFIGURATION);
}

// ---- what the window shows ------------------------------------------------------------------

std::string CVexoWnd::SlotsText() const
{
    // Every slot contributes, an empty one as an empty field, so positions stay fixed: slots 1 and
    // 3 occupied give "Vexo-4,,Vexo-6".
    std::string text;
    for (int slot = 1; slot <= VEXO_SLOTS; ++slot) {
        if (slot > 1)
            text += ",";
        text += m_manager->GetUnitName(slot);
    }
    return text;
}

std::string CVexoWnd::ToolTipText() const
{
    std::string units;
    for (int slot = 1; slot <= VEXO_SLOTS; ++slot) {
        const std::string unit = m_manager->GetUnitName(slot);
        // Unlike SlotsText, empty slots are left out here.
        if (!unit.empty())
            units += (units.empty() ? "" : ",") + unit;
    }
    char text[1024];
    // The object name is cut to 128 characters and the whole text to the 1024-byte buffer.
    snprintf(text, sizeof text, "Objectname:\t%.128s\nAddress:\t%d (%#x)\nUnits:\t\t%s\nName:\t\t%s", GetName(),
             GetAddress(), unsigned(GetAddress()), units.c_str(), m_state.panelName.c_str());
    return text;
}

void CVexoWnd::OnDoubleClick()
{
    // With no front unit there is nothing for the live panel, so the configuration opens instead.
    if (m_manager->CountFrontUnits() == 0) {
        OpenConfiguration();
        return;
    }
    // An open live dialog is brought forward instead of a second one being opened.
    if (a_IsWindow(m_liveDialog)) {
        m_liveDialog->activateWindow();
        m_liveDialog->setFocus();
        return;
    }
    std::array<int, VEXO_SLOTS> types{};
    // The live panel gets each slot's type code, 0 for an empty slot.
    for (int slot = 1; slot <= VEXO_SLOTS; ++slot)
        types[size_t(slot - 1)] = m_manager->GetFrontUnit(slot) ? m_manager->GetFrontUnit(slot)->type : 0;
    m_liveDialog = CVexoDlg::Open(m_pParent, GetName(), types);
    if (!m_liveDialog)
        TRACE("Vexo \"%s\": the live panel could not be opened\n", GetName());
}

void CVexoWnd::OpenConfiguration()
{
    // An open configuration window is raised rather than opened again.
    if (m_configWindow) {
        m_configWindow->activateWindow();
        m_configWindow->setFocus();
        return;
    }
    m_configWindow = CMainDialog::Open(*m_manager, *this, this, GetName());
}

long CVexoWnd::PageLine(const std::string& line)
{
    // Without a window the line is not taken and 0 is answered.
    return m_hWnd ? long(a_SendLine(m_hWnd, line.c_str(), 0)) : 0;
}

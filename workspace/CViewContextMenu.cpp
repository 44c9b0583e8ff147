/*
 * Turns a right press on the workspace view into one of three popup menus and carries out the
 * chosen command. Users who are not administrators get the user menu, and only on an empty place.
 * Administrators get the object menu when an object is hit and the page menu otherwise, with item
 * states from StateFor and item tables from contextmenu. The menu is shown through m_showMenu,
 * which answers the chosen item's command data. Dispatch looks that command up in a static action
 * table and sends any command it does not know to the hit object's window.
 */
#include "CViewContextMenu.h"

#include "CMainFrame.h"
#include "CObjectBar.h"
#include "CPNView.h"
#include "CViewClipboard.h"
#include "CViewCommands.h"

#include "CDocumentHost.h"
#include "CLayerList.h"
#include "CPNDoc.h"
#include "CPlacedObject.h"
#include "CommandIds.h"
#include "ViewCommandRules.h"
#include "ViewEditing.h"
#include "WindowFunctions.h"
#include "basalt.h"

#include <QAction>
#include <QMenu>

#include <algorithm>
#include <string>

using contextmenu::Axis;
using contextmenu::Edge;
using contextmenu::HitKind;
using contextmenu::MenuKind;
using contextmenu::MenuState;
using contextmenu::MenuTable;

namespace {

// The pair the page menu's "notify object windows" command sends every object window with
// WM_APP+0x15. The windows that answer it (the framework's and the modules') give it its meaning;
// the view passes it on as it is.
constexpr WPARAM NOTIFY_OBJECT_WINDOWS_CODE = 2;
constexpr LPARAM NOTIFY_OBJECT_WINDOWS_PARAM = 3;

// A popup's items from its table; the states when `menu` is given.
void AddItems(QMenu& popup, const MenuTable& table, MenuKind menu, const MenuState* state)
{
    // A table entry with command 0 becomes a separator. Every other entry stores its command as
    // the action's data, which CommandOf reads back. Without a state, items keep Qt's default of
    // enabled; the user menu and the Alignment and Spacing popups are built this way.
    for (const contextmenu::MenuItem& item : table.items) {
        if (!item.command) {
            popup.addSeparator();
            continue;
        }
        QAction* action = popup.addAction(QString::fromUtf8(item.text));
        action->setData(uint(item.command));
        if (state)
            action->setEnabled(contextmenu::ItemEnabled(menu, item.command, *state));
    }
}

std::unique_ptr<QMenu> BuildMenu(const MenuTable& table, MenuKind menu, const MenuState* state)
{
    // The table's title becomes the menu title. The caller owns the returned menu and with it
    // every action and submenu added later.
    auto popup = std::make_unique<QMenu>(QString::fromUtf8(table.title));
    AddItems(*popup, table, menu, state);
    return popup;
}

UINT ExecMenu(QMenu& menu, QPoint global)
{
    // exec runs its own event loop until the menu closes and answers null when it was dismissed,
    // which CommandOf turns into 0.
    return CViewContextMenu::CommandOf(menu.exec(global));
}

} // namespace

// The default seam really shows the menu; SetMenuSeam can replace it. m_layerSelection stays empty
// until a hook is set, and until then EditObjectVisibility does nothing.
CViewContextMenu::CViewContextMenu(CPNView& view) : m_view(view), m_showMenu(ExecMenu) {}

UINT CViewContextMenu::CommandOf(const QAction* action)
{
    // A null action, as from a dismissed menu, gives 0, which stands for no choice.
    return action ? action->data().toUInt() : 0;
}

// ---- building ----

std::unique_ptr<QMenu> CViewContextMenu::BuildObjectMenu(const MenuState& state)
{
    return BuildMenu(contextmenu::ObjectMenu(), MenuKind::Object, &state);
}

std::unique_ptr<QMenu> CViewContextMenu::BuildPageMenu(const MenuState& state)
{
    return BuildMenu(contextmenu::PageMenu(), MenuKind::Page, &state);
}

std::unique_ptr<QMenu> CViewContextMenu::BuildUserMenu()
{
    return BuildMenu(contextmenu::UserMenu(), MenuKind::User, nullptr);
}

void CViewContextMenu::AppendSelectionPopups(QMenu& menu, size_t selected)
{
    // Both popups are owned by `menu` and are built without a state, so all their items are
    // enabled. Their commands reach Align and Space through Dispatch.
    if (contextmenu::HasAlignment(selected)) {
        menu.addSeparator();
        QMenu* alignment = menu.addMenu(QString::fromUtf8(contextmenu::AlignmentMenu().title));  // owned by the menu
        AddItems(*alignment, contextmenu::AlignmentMenu(), MenuKind::Object, nullptr);
    }
    if (contextmenu::HasSpacing(selected)) {
        QMenu* spacing = menu.addMenu(QString::fromUtf8(contextmenu::SpacingMenu().title));  // owned by the menu
        AddItems(*spacing, contextmenu::SpacingMenu(), MenuKind::Object, nullptr);
    }
}

HitKind CViewContextMenu::KindOf(const HOSTINFO* hit) const
{
    // No hit gives None, an object without a window gives Windowless, and a window that is the
    // view's direct child gives Windowed. A window nested deeper gives NotDirectChild, unless the
    // object has a nonzero m_dwPlacedKind, which counts as Windowed.
    if (!hit)
        return HitKind::None;
    if (!hit->m_hWnd)
        return HitKind::Windowless;
    if (hit->m_hWnd->parentWidget() == &m_view || hit->m_dwPlacedKind != 0)
        return HitKind::Windowed;
    return HitKind::NotDirectChild;
}

MenuState CViewContextMenu::StateFor(HOSTINFO* hit) const
{
    MenuState state;
    const std::vector<HOSTINFO*>& selection = m_view.GetSelection();
    state.selected = selection.size();
    state.hit = KindOf(hit);
    // typeCode5 is true as soon as one selected object has the NO_USER_CONTROL_TYPE type. layers
    // and users keep their MenuState defaults when the view has no layer list or its root is not a
    // CPNDoc.
    state.typeCode5 = std::ranges::any_of(
        selection, [](const HOSTINFO* object) { return object->m_wType == contextmenu::NO_USER_CONTROL_TYPE; });
    if (const CLayerList* layers = m_view.GetLayerList())
        state.layers = layers->Size();
    if (auto* doc = dynamic_cast<CPNDoc*>(m_view.GetRoot()))
        state.users = doc->GetUserTable().Size();
    return state;
}

// ---- the right click ----

UINT CViewContextMenu::Track(QMenu& menu, QPoint cursor) const
{
    // Without a seam, no menu is shown and the result is 0, the same as a dismissed menu.
    return m_showMenu ? m_showMenu(menu, cursor) : 0;
}

void CViewContextMenu::OnRButtonDown(WPARAM flags, QPoint client, QPoint cursor)
{
    HOSTINFO* hit = m_view.HitTest(client);
    // Without administrator rights a click on an object does nothing. On an empty place only
    // ID_LOGOUT is acted on, directly rather than through Dispatch.
    if (!m_view.IsAdministrator()) {
        if (hit)
            return;
        const std::unique_ptr<QMenu> menu = BuildUserMenu();
        if (Track(*menu, cursor) == ID_LOGOUT)
            m_view.GetCommands().Logout(viewcommands::LogoutVariant::UserMenu);
        return;
    }
    // A right click outside the selection clears it first, so the menu's commands work on the
    // clicked object and not on an unrelated selection; a click on a selected object keeps the
    // selection. The loop always takes the front, since DeselectObject erases it from the same
    // vector.
    if (!hit || !m_view.IsSelected(hit))
        while (!m_view.GetSelection().empty())
            m_view.DeselectObject(m_view.GetSelection().front());
    const Click click{hit, client, cursor};
    if (hit)
        OnObject(flags, click);
    else
        OnEmptyPlace(flags, click);
}

void CViewContextMenu::OnObject(WPARAM flags, const Click& click)
{
    HOSTINFO* hit = click.hit;
    // Ctrl with a right click opens no menu: it opens the property dialog at the cursor, unless
    // the object's property window already exists.
    if (flags & MK_CONTROL) {
        if (!a_IsWindow(hit->m_hPropertyWnd))
            OpenPropertyDialogAt(hit, click.cursor);
        return;
    }
    const MenuState state = StateFor(hit);
    // When the rules pick no object menu for this kind of hit, the click does nothing.
    if (contextmenu::MenuFor(true, state.hit) != MenuKind::Object)
        return;
    const std::unique_ptr<QMenu> menu = BuildObjectMenu(state);
    // The object's window gets a pointer to the menu so it can add its own items. Any command
    // Dispatch does not know goes back to that window.
    if (hit->m_hWnd)
        a_SendPointer(hit->m_hWnd, WM_APP_EXTENDMENU, 0, menu.get());
    // The Alignment and Spacing popups come after anything the object's window added.
    AppendSelectionPopups(*menu, state.selected);
    const UINT command = Track(*menu, click.cursor);
    // The menu runs its own event loop: the object may have gone meanwhile.
    Dispatch(command, InRootTable(hit) ? hit : nullptr, click.client, click.cursor);
}

void CViewContextMenu::OnEmptyPlace(WPARAM flags, const Click& click)
{
    // Shift opens the "Execute Tasks" object dialog for the root; Ctrl opens nothing.
    if (flags & MK_SHIFT) {
        a_ObjectDlg2(1, m_view.GetRoot(), "Execute Tasks");
        return;
    }
    if (flags & MK_CONTROL)
        return;
    const std::unique_ptr<QMenu> menu = BuildPageMenu(StateFor(nullptr));
    // The page menu dispatches with no hit. Object commands then do nothing or work on the
    // selection, and an unknown command is sent to no window.
    Dispatch(Track(*menu, click.cursor), nullptr, click.client, click.cursor);
}

bool CViewContextMenu::InRootTable(const HOSTINFO* object) const
{
    HOSTINFO* root = m_view.GetRoot();
    CHashTable<HOSTINFO*>* table = root ? root->GetHostinfoTable() : nullptr;
    if (!table)
        return false;
    // Walks the root's hostinfo table and compares pointer values only, so a stale `object` is
    // never dereferenced here.
    for (auto* entry = table->GetFirst(); entry; entry = entry->next)
        if (entry->value == object)
            return true;
    return false;
}

// ---- dispatch ----

const CViewContextMenu::Action* CViewContextMenu::FindAction(UINT command)
{
    using M = CViewContextMenu;
    // The lambdas capture nothing, so they convert to plain function pointers and the table can be
    // constexpr. The lookup is a linear search by command.
    static constexpr Action ACTIONS[] = {
        {ID_MODIFY_PROPERTIES, [](M& m, const Click& c) { m.ModifyProperties(c); }},
        {ID_MODIFY_FUNCTIONS, [](M& m, const Click& c) { m.ModifyFunctions(c.hit); }},
        {ID_ADMINISTRATE_CONNECTIONS,
         [](M& m, const Click& c) {
             // The connection dialog opens only for objects that have a window.
             if (c.hit && c.hit->m_hWnd)
                 a_ConnectionDlg(1, m.m_view.GetRoot(), c.hit);
         }},
        {ID_EDIT_COPY, [](M& m, const Click&) { m.m_view.GetClipboard().OnEditCopy(); }},
        {ID_EDIT_CUT, [](M& m, const Click&) { m.m_view.GetClipboard().OnEditCut(); }},
        {ID_EDIT_PASTE, [](M& m, const Click& c) { m.m_view.GetClipboard().PasteFromClipboard(c.client); }},
        {ID_EDIT_CLEAR, [](M& m, const Click& c) { m.DeleteComponents(c.hit); }},
        {ID_MOVE_TO_FOREGROUND, [](M& m, const Click& c) { m.MoveInOrder(c.hit, true); }},
        {ID_MOVE_TO_BACKGROUND, [](M& m, const Click& c) { m.MoveInOrder(c.hit, false); }},
        {ID_EDIT_OBJECT_VISIBILITY, [](M& m, const Click&) { m.EditObjectVisibility(); }},
        {ID_SAVE_USER_CONTROL, [](M& m, const Click&) { m.m_view.OnSaveUserControl(); }},
        {ID_ALIGN_LEFT, [](M& m, const Click&) { m.Align(Edge::Left); }},
        {ID_ALIGN_TOP, [](M& m, const Click&) { m.Align(Edge::Top); }},
        {ID_ALIGN_RIGHT, [](M& m, const Click&) { m.Align(Edge::Right); }},
        {ID_ALIGN_BOTTOM, [](M& m, const Click&) { m.Align(Edge::Bottom); }},
        {ID_SPACE_ACROSS, [](M& m, const Click&) { m.Space(Axis::Across); }},
        {ID_SPACE_DOWN, [](M& m, const Click&) { m.Space(Axis::Down); }},
        {ID_ADD_DEVICE, [](M& m, const Click& c) { m.ShowObjectBar(ID_ADD_DEVICE, c.cursor); }},
        {ID_ADD_INTERFACE, [](M& m, const Click& c) { m.ShowObjectBar(ID_ADD_INTERFACE, c.cursor); }},
        {ID_ADD_CONTROL, [](M& m, const Click& c) { m.ShowObjectBar(ID_ADD_CONTROL, c.cursor); }},
        {ID_ADD_USER_CONTROLS, [](M& m, const Click& c) { m.ShowObjectBar(ID_ADD_USER_CONTROLS, c.cursor); }},
        {ID_ADD_BITMAP, [](M& m, const Click& c) { m.ShowObjectBar(ID_ADD_BITMAP, c.cursor); }},
        {ID_ADD_TEXTBOX, [](M& m, const Click& c) { m.ShowObjectBar(ID_ADD_TEXTBOX, c.cursor); }},
        {ID_ADD_LAYER, [](M& m, const Click&) { m.m_view.GetCommands().OnAddLayer(); }},
        {ID_DELETE_LAYER, [](M& m, const Click&) { m.m_view.GetCommands().OnDeleteLayer(); }},
        {ID_PASSWORDS, [](M& m, const Click&) { m.PostPasswords(); }},
        {ID_LOGOUT, [](M& m, const Click&) { m.m_view.GetCommands().Logout(viewcommands::LogoutVariant::PageMenu); }},
        {ID_ASSIGN_RESOURCE_FILE, [](M& m, const Click&) { m.m_view.GetCommands().OnAssignResourceFile(); }},
        {ID_NOTIFY_OBJECT_WINDOWS, [](M& m, const Click&) { m.NotifyObjectWindows(); }},
    };
    const auto found = std::ranges::find(ACTIONS, command, &Action::command);
    return found == std::end(ACTIONS) ? nullptr : found;
}

void CViewContextMenu::Dispatch(UINT command, HOSTINFO* hit, QPoint client, QPoint cursor)
{
    // A known command runs its action. Otherwise a hit object with a window gets the command
    // synchronously in LPARAM of WM_APP_RUNMENU. A dismissed menu (0) with no hit does nothing.
    if (const Action* action = FindAction(command))
        action->run(*this, Click{hit, client, cursor});
    else if (hit && hit->m_hWnd)
        SendMessage(hit->m_hWnd, WM_APP_RUNMENU, 0, LPARAM(command));
}

// ---- property dialogs ----

void CViewContextMenu::OpenPropertyDialogAt(HOSTINFO* object, QPoint cursor)
{
    // The dialog is created for the object's parent and is moved to the cursor only when a window
    // comes back.
    HWND dialog = a_PropertyDlg(1, object->m_pParent, object);
    if (dialog)
        a_MoveWindowTo(dialog, cursor.x(), cursor.y());
}

void CViewContextMenu::ModifyProperties(const Click& click)
{
    HOSTINFO* root = m_view.GetRoot();
    HOSTINFO* object = click.hit;
    const POINT cursor{click.cursor.x(), click.cursor.y()};
    // With no object (page menu), the root's property window is created only if it does not exist
    // yet. It is then moved to the cursor, shown and passed to a_CheckWindowPos.
    if (!object) {
        if (!root)
            return;
        if (!a_IsWindow(root->m_hPropertyWnd))
            a_PropertyDlg(0, root, root);
        a_MoveWindowTo(root->m_hPropertyWnd, cursor.x, cursor.y);
        ShowWindow(root->m_hPropertyWnd, SW_SHOW);
        a_CheckWindowPos(root->m_hPropertyWnd, cursor);
        return;
    }
    // Of the objects without a window, only a CPlacedObject shows a property dialog; any other
    // does nothing.
    if (!object->m_hWnd) {
        if (auto* placed = dynamic_cast<CPlacedObject*>(object))
            placed->ShowPropertyDialog();
        return;
    }
    // When no module shows the properties itself, the object's window is asked to store its own
    // dialog in m_hPropertyWnd. The generic property dialog opens only if that left no window. The
    // position is checked in both cases.
    if (!CViewCommands::ModuleShowsProperties(root, object, MODULE_MENU_PROPERTIES)) {
        a_SendPointer(object->m_hWnd, WM_APP_OWNPROPDLG, 0, &object->m_hPropertyWnd);
        if (!a_IsWindow(object->m_hPropertyWnd))
            a_PropertyDlg(1, root, object);
    }
    a_CheckWindowPos(object->m_hPropertyWnd, cursor);
}

void CViewContextMenu::ModifyFunctions(HOSTINFO* hit)
{
    if (!hit || !hit->m_hWnd)
        return;
    // The view gets a "*parameterdlg=" line with the object's name, and only for objects that have
    // a window.
    std::string line = std::string("*parameterdlg=") + hit->GetName();
    a_SendLine(&m_view, line.c_str());
}

// ---- page edits ----

void CViewContextMenu::DeleteComponents(HOSTINFO* hit)
{
    // A hit outside the selection is deleted alone and the document is marked here. Otherwise the
    // whole selection goes, and DeleteSelection marks the document itself when the selection was
    // not empty.
    if (hit && !m_view.IsSelected(hit)) {
        m_view.DeleteObject(hit);
        m_view.MarkDocumentModified();
    } else {
        m_view.DeleteSelection();
    }
}

void CViewContextMenu::MoveInOrder(HOSTINFO* hit, bool toForeground)
{
    HOSTINFO* root = m_view.GetRoot();
    if (!hit || !root)
        return;
    // The foreground command moves the object to the tail of the root's list and the background
    // command to its head. Only the object's own area is rebuilt afterwards.
    if (toForeground)
        a_MoveHostinfoToTail(root, hit);
    else
        a_MoveHostinfoToHead(root, hit);
    const RECT area = hit->m_rcPosition;
    m_view.RebuildBackground(&area);
    m_view.MarkDocumentModified();
}

void CViewContextMenu::EditObjectVisibility()
{
    // The hook must exist and report OK before the active layer is shown again.
    if (m_layerSelection && m_layerSelection(m_view))
        m_view.ShowActiveLayer();
}

void CViewContextMenu::Align(Edge edge)
{
    // The selection is copied, and rects is filled in the same order, so offsets[i] belongs to
    // selection[i]. Left and Right move along x only, Top and Bottom along y only. Zero offsets
    // are skipped to save a move and repaint.
    const std::vector<HOSTINFO*> selection = m_view.GetSelection();
    std::vector<RECT> rects;
    for (const HOSTINFO* object : selection)
        rects.push_back(object->m_rcPosition);
    const std::vector<int> offsets = contextmenu::AlignOffsets(rects, edge, m_view.GetPageSize());
    const bool across = edge == Edge::Left || edge == Edge::Right;
    for (size_t i = 0; i < selection.size(); ++i)
        if (offsets[i])
            MoveObject(selection[i], across ? POINT{offsets[i], 0} : POINT{0, offsets[i]});
}

void CViewContextMenu::Space(Axis axis)
{
    // A reference, because Space reorders the view's own selection. spacing.order lists selection
    // indices by centre, and spacing.offsets is indexed by that sorted position, not by the
    // original one.
    std::vector<HOSTINFO*>& selection = m_view.GetSelection();
    std::vector<RECT> rects;
    for (const HOSTINFO* object : selection)
        rects.push_back(object->m_rcPosition);
    const contextmenu::Spacing spacing = contextmenu::SpaceOffsets(rects, axis, m_view.GetPageSize());
    std::vector<HOSTINFO*> sorted;
    for (size_t index : spacing.order)
        sorted.push_back(selection[index]);
    selection = sorted;  // the selection keeps the order of the centres
    for (size_t i = 0; i < sorted.size(); ++i) {
        const int offset = spacing.offsets[i];
        if (offset)
            MoveObject(sorted[i], axis == Axis::Across ? POINT{offset, 0} : POINT{0, offset});
    }
}

// The view's own coordinates are the page's: the window goes to the moved rectangle, whatever
// the scroll position.
void CViewContextMenu::MoveObject(HOSTINFO* object, POINT offset)
{
    // m_bModified is set to -1 for the moved object. Both the old and the new area are rebuilt, so
    // the place it leaves is repainted as well as where it lands.
    const RECT old = object->m_rcPosition;
    const RECT moved = ViewEditing::OffsetRect(old, offset);
    object->m_rcPosition = moved;
    object->m_bModified = -1;
    if (object->m_hWnd)
        a_MoveWindowTo(object->m_hWnd, moved.left, moved.top);
    m_view.RebuildBackground(&old);
    m_view.RebuildBackground(&moved);
}

// ---- the rest of the page menu ----

void CViewContextMenu::ShowObjectBar(UINT command, QPoint cursor)
{
    CViewCommands& commands = m_view.GetCommands();
    // OnAddObject runs before the bar is looked up. A bar that exists is floated at the cursor and
    // shown.
    commands.OnAddObject(command);
    if (CObjectBar* bar = commands.GetObjectBar(command)) {
        bar->setFloating(true);
        bar->move(cursor);
        bar->show();
    }
}

void CViewContextMenu::NotifyObjectWindows()
{
    HOSTINFO* root = m_view.GetRoot();
    CHashTable<HOSTINFO*>* table = root ? root->GetHostinfoTable() : nullptr;
    if (!table)
        return;
    std::vector<HWND> windows;  // a window may change the table
    for (auto* entry = table->GetFirst(); entry; entry = entry->next)
        if (entry->value && entry->value->m_hWnd)
            windows.push_back(entry->value->m_hWnd);
    // Every collected window gets the same code and parameter, synchronously.
    for (HWND window : windows)
        SendMessage(window, WM_APP_FRAMEWORK15, NOTIFY_OBJECT_WINDOWS_CODE, NOTIFY_OBJECT_WINDOWS_PARAM);
}

// The password administration belongs to the document: it runs once the menu has gone.
void CViewContextMenu::PostPasswords()
{
    // Without a main frame nothing is posted.
    if (CMainFrame* frame = g_pMainFrame)
        QMetaObject::invokeMethod(frame, [frame] { frame->OnCommand(ID_PASSWORDS); }, Qt::QueuedConnection);
}

#pragma once
// The view's context menus: a right click on the page opens the object, page or user menu and
// runs the chosen command at once. The menu is shown through a seam that returns the chosen
// command, so the view dispatches it itself.

#include "ContextMenuRules.h"
#include "wintypes.h"

#include <QPoint>

#include <functional>
#include <memory>

class CPNView;
class HOSTINFO;
class QAction;
class QMenu;

class CViewContextMenu {
public:
    // Shows `menu` at `global` (screen coordinates) and answers the chosen command, 0 when the
    // menu was dismissed.
    using MENUSEAM = std::function<UINT(QMenu& menu, QPoint global)>;
    // Shows the layer selection dialog modally; true when it was closed with OK.
    using LAYERSELECTIONHOOK = std::function<bool(CPNView& view)>;

    explicit CViewContextMenu(CPNView& view);
    CViewContextMenu(const CViewContextMenu&) = delete;
    CViewContextMenu& operator=(const CViewContextMenu&) = delete;

    void SetMenuSeam(MENUSEAM seam) { m_showMenu = std::move(seam); }
    void SetLayerSelectionHook(LAYERSELECTIONHOOK hook) { m_layerSelection = std::move(hook); }

    // A right press: key flags MK_*, the client point of the press, the cursor on the screen.
    void OnRButtonDown(WPARAM flags, QPoint client, QPoint cursor);

    // The menus with their item states; each item's data is its command.
    static std::unique_ptr<QMenu> BuildObjectMenu(const contextmenu::MenuState& state);
    static std::unique_ptr<QMenu> BuildPageMenu(const contextmenu::MenuState& state);
    static std::unique_ptr<QMenu> BuildUserMenu();
    // "Alignment" after a separator for 2 or more selected objects, "Spacing" for 3 or more.
    static void AppendSelectionPopups(QMenu& menu, size_t selected);

    // Runs a command of the object or page menu; `hit` the object under the click, or null.
    void Dispatch(UINT command, HOSTINFO* hit, QPoint client, QPoint cursor);

    // The item states of one click on `hit`, with the selection as it is now.
    contextmenu::MenuState StateFor(HOSTINFO* hit) const;
    contextmenu::HitKind KindOf(const HOSTINFO* hit) const;

    // The command of a menu item (its data); 0 for none.
    static UINT CommandOf(const QAction* action);

private:
    // One right click: nothing of it survives the click.
    struct Click {
        HOSTINFO* hit;
        QPoint client;
        QPoint cursor;
    };
    struct Action {
        UINT command;
        void (*run)(CViewContextMenu& menu, const Click& click);
    };
    static const Action* FindAction(UINT command);

    void OnObject(WPARAM flags, const Click& click);
    void OnEmptyPlace(WPARAM flags, const Click& click);
    UINT Track(QMenu& menu, QPoint cursor) const;
    // Compares pointers only: `object` may have been deleted.
    bool InRootTable(const HOSTINFO* object) const;
    void OpenPropertyDialogAt(HOSTINFO* object, QPoint cursor);
    void ModifyProperties(const Click& click);
    void ModifyFunctions(HOSTINFO* hit);
    void DeleteComponents(HOSTINFO* hit);
    void MoveInOrder(HOSTINFO* hit, bool toForeground);
    void EditObjectVisibility();
    void Align(contextmenu::Edge edge);
    void Space(contextmenu::Axis axis);
    void MoveObject(HOSTINFO* object, POINT offset);
    void ShowObjectBar(UINT command, QPoint cursor);
    void NotifyObjectWindows();
    void PostPasswords();

    CPNView& m_view;
    MENUSEAM m_showMenu;
    LAYERSELECTIONHOOK m_layerSelection;
};

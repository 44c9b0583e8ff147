/*
 * Builds the main window's menu bar from kMainMenu and offers lookups over the finished bar.
 * BuildMainMenu walks the table in order: it opens a popup whenever the popup title changes and
 * adds a separator for each row with id 0. AppendMenuItem wires each item's triggered signal to
 * the command sink with that item's id. FindSubMenu and CollectMenuActions read back the bar that
 * has been built.
 */
#include "MainFrameMenu.h"

#include "CommandIds.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <iterator>

namespace {

// Rows of one popup must stay together, because a title that comes back after another popup opens
// a second popup with the same name.
constexpr MENUITEMDEF kMainMenu[] = {
    {"&File", ID_FILE_NEW, "&New"},
    {"&File", ID_FILE_OPEN, "&Open..."},
    {"&File", ID_FILE_RELOAD, "&Reload"},
    {"&File", ID_FILE_SAVE, "&Save"},
    {"&File", ID_FILE_SAVE_AS, "Save &As..."},
    {"&File", 0, nullptr},
    {"&File", ID_FILE_PRINT, "&Print..."},
    {"&File", ID_FILE_PRINT_SETUP, "P&rint Setup..."},
    {"&File", 0, nullptr},
    {"&File", ID_APP_EXIT, "E&xit"},
    {"&Edit", ID_EDIT_COPY, "Copy Component(s)"},
    {"&Edit", ID_EDIT_CUT, "Cut Component(s)"},
    {"&Edit", ID_EDIT_PASTE, "Paste Component(s)"},
    {"&Edit", ID_EDIT_CLEAR, "Delete Component(s)"},
    {"&Edit", 0, nullptr},
    {"&Edit", ID_MODIFY_PROPERTIES, "Modify Properties"},
    {"&View", ID_VIEW_TOOLBAR, "&Toolbar"},
    {"&View", ID_OBJECT_BAR, "&Object List"},
    {"&View", 0, nullptr},
    {"&View", ID_WORKING_ONLINE, "Working Online"},
    {"&View", ID_WORKING_OFFLINE, "Working Offline"},
    {"&View", 0, nullptr},
    {"&View", ID_SETTINGS, "Settings ..."},
    {"&Insert", ID_ADD_DEVICE, "Add Device ..."},
    {"&Insert", ID_ADD_INTERFACE, "Add Interface ..."},
    {"&Insert", ID_ADD_CONTROL, "Add Control ..."},
    {"&Insert", ID_ADD_USER_CONTROLS, "Add User Controls ..."},
    {"&Insert", ID_ADD_BITMAP, "Add Bitmap ..."},
    {"&Insert", ID_ADD_TEXTBOX, "Add Textbox ..."},
    {"&Insert", 0, nullptr},
    {"&Insert", ID_ADD_LAYER, "Add Layer"},
    {"&Insert", ID_DELETE_LAYER, "Delete Layer"},
    {"&Insert", 0, nullptr},
    {"&Insert", ID_ASSIGN_RESOURCE_FILE, "Assign Resource File"},
    {"&Insert", ID_PASSWORDS, "Passwords ..."},
    {"&Insert", ID_LOGOUT, "Logout"},
    {"&Tools", ID_PROJECT_INFORMATION, "Project Information"},
    {"&Tools", ID_SPL_CALCULATOR, "SPL Calculator"},
    {"&Tools", ID_LIMITER_THRESHOLD, "Limiter Threshold Calculator"},
    {"&Tools", ID_EVENT_SCHEDULER, "Event Scheduler"},
    {"&Tools", 0, nullptr},
    {"&Tools", ID_SHOW_ERRORS, "Show Errors"},
    {"&?", ID_HELP_FINDER, "Help &Topics"},
    {"&?", 0, nullptr},
    {"&?", ID_APP_ABOUT, "&About Kelo-Net..."},
};

}  // namespace

const MENUITEMDEF* MainMenuItems(size_t& count)
{
    // count is the number of rows, separators included, which is 45 here.
    count = std::size(kMainMenu);
    return kMainMenu;
}

QAction* AppendMenuItem(QMenu& menu, UINT id, const QString& text, const COMMANDSINK& sink)
{
    QAction* action = menu.addAction(text);
    action->setData(id);
    // The lambda keeps its own copy of the sink and the id. With the menu as context object, Qt
    // drops the connection when the menu is destroyed. An empty sink makes the item do nothing.
    QObject::connect(action, &QAction::triggered, &menu, [sink, id] {
        if (sink)
            sink(id);
    });
    return action;
}

void BuildMainMenu(QMenuBar& bar, const COMMANDSINK& sink)
{
    QMenu* popup = nullptr;
    QString title;
    for (const MENUITEMDEF& item : kMainMenu) {
        // The null check creates the first popup; after that, a new popup starts only when the
        // title differs from the previous row's.
        if (!popup || title != item.popup) {
            title = item.popup;
            popup = bar.addMenu(title);
        }
        if (item.id)
            AppendMenuItem(*popup, item.id, item.text, sink);
        else
            popup->addSeparator();
    }
}

QMenu* FindSubMenu(QMenuBar& bar, const QString& text)
{
    // Titles are compared exactly, mnemonic '&' included, so "&File" matches and "File" does not;
    // actions without a menu are skipped.
    for (QAction* action : bar.actions())
        if (action->menu() && action->text() == text)
            return action->menu();
    return nullptr;
}

void CollectMenuActions(QMenu& menu, QList<QAction*>& actions)
{
    for (QAction* action : menu.actions()) {
        if (action->isSeparator())
            continue;
        // A popup's own action is not collected; only the items inside it are, and this goes down
        // recursively.
        if (QMenu* sub = action->menu())
            CollectMenuActions(*sub, actions);
        else
            actions.append(action);
    }
}

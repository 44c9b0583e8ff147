#pragma once
// The main window's menu bar, built from a table of popups and items. Building only creates the
// actions (each carries its command id as data); running a command goes through the sink.

#include "FrameHelpers.h"

#include <QString>

class QAction;
class QMenu;
class QMenuBar;

struct MENUITEMDEF {
    const char* popup;  // popup text; a new popup starts where it changes
    UINT id;            // 0 = separator
    const char* text;
};

// The menu bar's popups and items in order.
const MENUITEMDEF* MainMenuItems(size_t& count);

void BuildMainMenu(QMenuBar& bar, const COMMANDSINK& sink);
// Appends an item with a command id to a popup.
QAction* AppendMenuItem(QMenu& menu, UINT id, const QString& text, const COMMANDSINK& sink);
// The first popup of the bar whose title equals the text exactly; null when none.
QMenu* FindSubMenu(QMenuBar& bar, const QString& text);
// Every action of the menu and its popups, depth first.
void CollectMenuActions(QMenu& menu, QList<QAction*>& actions);

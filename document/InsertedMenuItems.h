#pragma once
// Main-menu entries that keyword lines add: the root keeps each entry's line under its command id
// ("<popup path>*<item>=<command line>"), and choosing the entry runs the command line.

#include "KeloMenu.h"

#include <map>
#include <string>

class CDocumentHost;

using MENUCOMMANDS = std::map<int, std::string>;

// The menu bar of the main frame that shows the root; null while there is none.
KeloMenu MainMenu(CDocumentHost* root);

// What became of a menu line; all but Done leave the menu and the stored lines as they were.
enum class MenuResult { Done, Malformed, NoMenu, NoFreeId, NotAdded, NotFound };

// Adds (or finds) the entry and stores the whole value under its id: the entry's own id when the
// menu has it, else the lowest free inserted-command id. `error` says why nothing changed.
MenuResult InsertMenuCommand(MENUCOMMANDS& commands, KeloMenu menu, const std::string& value,
                              std::string& error);
// Forgets the line of "<popup path>*<item>[=...]" and removes its entry.
MenuResult RemoveMenuCommand(MENUCOMMANDS& commands, KeloMenu menu, const std::string& value, std::string& error);
// Removes every stored entry from the menu (when there is one) and forgets the lines.
void RemoveAllMenuCommands(MENUCOMMANDS& commands, KeloMenu menu);

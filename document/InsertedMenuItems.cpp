/*
 * Parses values of the form "<popup path>*<item>=<command line>" into a popup path and an item,
 * adds or removes the matching main-menu entry, and keeps the whole value in the command map under
 * the entry's id. Insert reuses the id the menu already has for that path and item, and otherwise
 * takes the lowest inserted-range id not yet used as a map key. The map is written only after the
 * menu accepts the entry. RemoveAll splits each stored value again to find its entry before
 * clearing the map.
 */
#include "InsertedMenuItems.h"

#include "CDocumentFrame.h"
#include "CDocumentHost.h"
#include "CommandIds.h"
#include "basalt.h"

namespace {

struct MenuLine {
    std::string path;
    std::string item;
};

// The popup path and item of a stored or given line; false when either is missing.
bool SplitMenuLine(const std::string& value, MenuLine& line, std::string& error)
{
    if (value.empty()) {
        error = "empty value";
        return false;
    }
    if (!a_GetObjectName(value.c_str(), line.path)) {
        error = "no menu path ('*' before the item expected)";
        return false;
    }
    if (!a_GetKeyword(value.c_str(), line.item)) {
        error = "no item text";
        return false;
    }
    return true;
}

int LowestFreeId(const MENUCOMMANDS& commands)
{
    // Linear scan of the range, so with FIRST and FIRST+1 already used as keys it returns FIRST+2;
    // the 0 result, meaning every id in the range is a key, is reported by the caller as NoFreeId.
    for (int id = int(ID_INSERTED_MENU_FIRST); id <= int(ID_INSERTED_MENU_LAST); ++id)
        if (!commands.count(id))
            return id;
    return 0;
}

}  // namespace

KeloMenu MainMenu(CDocumentHost* root)
{
    CDocumentFrame* frame = root ? root->GetFrame() : nullptr;
    return frame ? frame->GetMainMenu() : nullptr;
}

MenuResult InsertMenuCommand(MENUCOMMANDS& commands, KeloMenu menu, const std::string& value,
                              std::string& error)
{
    MenuLine line;
    if (!SplitMenuLine(value, line, error))
        return MenuResult::Malformed;
    // SplitMenuLine does not check for a command part, so it is checked here; a value ending in
    // its first '=' is refused too.
    const size_t equals = value.find('=');
    if (equals == std::string::npos || equals + 1 == value.size()) {
        error = "no command line after '='";
        return MenuResult::Malformed;
    }
    if (!menu) {
        error = "no main menu";
        return MenuResult::NoMenu;
    }
    // An entry the menu already has keeps its id, so inserting the same path and item again
    // replaces the value stored under that id.
    int id = int(a_FindMenuItem(menu, line.path.c_str(), line.item.c_str()));
    if (id == 0)
        id = LowestFreeId(commands);
    if (id == 0) {
        error = "every inserted-menu command id is taken";
        return MenuResult::NoFreeId;
    }
    if (!a_AddMenuItem(menu, UINT(id), line.path.c_str(), line.item.c_str())) {
        error = "the menu refused the entry";
        return MenuResult::NotAdded;
    }
    commands[id] = value;
    return MenuResult::Done;
}

MenuResult RemoveMenuCommand(MENUCOMMANDS& commands, KeloMenu menu, const std::string& value, std::string& error)
{
    MenuLine line;
    if (!SplitMenuLine(value, line, error))
        return MenuResult::Malformed;
    if (!menu) {
        error = "no main menu";
        return MenuResult::NoMenu;
    }
    const UINT id = a_FindMenuItem(menu, line.path.c_str(), line.item.c_str());
    if (id == 0) {
        error = "no such menu entry";
        return MenuResult::NotFound;
    }
    // The id comes from the menu, not from the map, so an entry that was never stored is still
    // taken off the menu; erasing a missing key changes nothing.
    commands.erase(int(id));
    a_RemoveMenuItem(menu, line.path.c_str(), line.item.c_str());
    return MenuResult::Done;
}

void RemoveAllMenuCommands(MENUCOMMANDS& commands, KeloMenu menu)
{
    if (menu) {
        for (const auto& [id, value] : commands) {
            MenuLine line;
            std::string error;
            // A stored value that no longer splits leaves its menu entry in place, but the clear
            // below still forgets it.
            if (SplitMenuLine(value, line, error))
                a_RemoveMenuItem(menu, line.path.c_str(), line.item.c_str());
        }
    }
    commands.clear();
}

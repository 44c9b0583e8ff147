#pragma once
// The rules of the view's design commands, without widgets: who may use a command, which bar an
// Add command shows, what each logout variant hides and brings back, and the layer a user sees
// after logging in again.

#include "CObjectBarModel.h"
#include "wintypes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace viewcommands {

// Fills an object bar from one source: menu files of a kind, or a folder tab.
using ObjectBarLoader = void (CObjectBarModel::*)();

// One Add command and the object bar it shows.
struct ObjectBarEntry {
    UINT command;
    const char* text;
    const char* title;
    UINT controlId;  // given to the bar when it is made
    ObjectBarLoader load;  // the bar's one source
};

// The Add command's bar; null for any other command.
const ObjectBarEntry* FindObjectBar(UINT command);

// The main frame's bar holds every source, loaded in this order.
std::span<const ObjectBarLoader> FrameObjectBarSources();

// The view's update of a command: empty when the view does not have it, else whether it is
// enabled. Logout and the online toggles are always enabled.
std::optional<bool> ViewCommandEnabled(UINT command, bool administrator, size_t selected);

// Where a logout starts from: the Logout command, the page's or the user's context menu.
enum class LogoutVariant { Command, PageMenu, UserMenu };

// What one variant does to the main frame's parts, around the login dialog.
struct LogoutParts {
    bool objectBar;              // the frame's object bar is hidden, then shown to an administrator
    bool statusAndRebars;        // the status bar and both rebars are hidden, then shown again
    bool menuBar;                // the menu bar is removed, then set for an administrator only
    bool menuInFullScreen;       // the menu bar is set also in full-screen mode
    bool invalidateFrame;        // the frame is redrawn once the page is empty
    bool invalidateViewInFullScreen;  // the view is redrawn after the full-screen scroll sizes
};
LogoutParts PartsOf(LogoutVariant variant);

// The layer a user sees after a login: `remembered` when it is among `accessible`, else the
// lowest of `accessible` (all 32 bits); -1 when `accessible` is empty.
int LayerAfterLogin(uint32_t accessible, int remembered);

} // namespace viewcommands

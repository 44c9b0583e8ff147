#pragma once
// The parts of a saved user control that need no window: the panel's rectangle around the saved
// group, the definition text made from the lines the group's objects wrote, and the rule for the
// user control's name, which becomes part of file and folder names and of object names.

#include "wintypes.h"

#include <functional>
#include <string>

namespace usercontrol {

// Grows `into` to hold `rect`; empty rectangles add nothing.
void AddRect(RECT& into, const RECT& rect);
bool IsEmptyRect(const RECT& rect);

// The panel around the windowed objects' union `windowed` and the drawn objects' union `drawn`:
// the drawn union, each edge moved to lie at least one pixel outside the windowed union. Either
// union that is empty counts as the other.
RECT PanelRect(RECT windowed, RECT drawn);

// Whether a connection target names one of the saved objects.
using GROUPTEST = std::function<bool(const std::string& target)>;

// One line an object wrote, as the panel's child: "%n*" in front; a control's position made
// relative to `origin` and its style made visible; connection targets inside the group become
// "%n*" and the target, every other target "%c".
std::string ChildLine(const std::string& line, POINT origin, const GROUPTEST& inGroup);

// The whole definition file: the panel, its background picture, then every non-empty line of
// `objectLines` (split at CR and LF) as a child line; each line ends with CR LF.
std::string DefinitionText(const std::string& name, const RECT& panel, const std::string& objectLines,
                           const GROUPTEST& inGroup);

// The picture's name as the panel's background line gives it, relative to the project.
std::string PictureName(const std::string& name);

// Empty when `name` may name a user control, else the message that says why not.
std::string CheckName(const std::string& name);

}  // namespace usercontrol

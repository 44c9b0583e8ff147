#pragma once
// The browser's names of keys ("a", "Enter", "ArrowUp", "F5") as Qt's key codes.

#include <string>

// Qt::Key_unknown for a name Qt has no key for.
int PanelKeyCode(const std::string& name);

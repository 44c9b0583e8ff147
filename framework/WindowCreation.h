#pragma once
// What creating windows from lines and from templates shares: reading definitions, the thread
// rule and entering a new window's object in the root's table. Internal to the framework.

#include "basalt.h"

#include <string>
#include <string_view>

std::string_view TrimBlanks(std::string_view text);
// Windows are made on the user-interface thread from a definition; false (traced) otherwise.
bool CanCreateWindow(const char* what, const char* definition);
// The asked-for name, or a free one like it when it is taken; empty (traced) when there is none.
std::string FreeObjectName(const char* what, HOSTINFO* root, const std::string& wanted);
// Names the window's object and enters it in the root's table unless its factory did; false
// (traced) when the name can not be entered.
bool EnterWindowObject(const char* what, HOSTINFO* root, HWND window, HOSTINFO* object, const std::string& name);

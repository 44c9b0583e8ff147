#pragma once
// Lists the controls of one window class that lie on the owner's page in a combo box.

#include "basalt.h"

// Every object of the owner's table whose window is of `className` and lies on the root's page
// (its window's parent or grandparent is the root's window), by its full name, the object as the
// item's data, in table order. The item of `selected` is selected; returns `selected` when it was
// listed, else null. An owner without a table leaves the combo box empty.
HOSTINFO* FillControlCombo(HWND combo, HOSTINFO* owner, const char* className, HOSTINFO* selected);

#pragma once
// The window calls of the system API that code without widgets makes on a window handle: showing,
// placing and re-parenting windows, and the few controls the framework fills for its callers.

#include "basalt_export.h"
#include "wintypes.h"

#include <vector>

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;

// Deletes the window and its children.
BASALT_EXPORT BOOL DestroyWindow(HWND window);
// The windows in the order they stand among their parents' children (those without a parent in
// the order given), each once; a handle is read only while it is a window (a_IsWindow). Qt takes
// the first child out of that list without moving the rest, so windows destroyed in this order go
// in time linear in their number, whatever order they were given in.
BASALT_EXPORT std::vector<HWND> a_InChildOrder(const std::vector<HWND>& windows);
// SW_HIDE, SW_SHOW or SW_SHOWNOACTIVATE; FALSE for a null window. SW_SHOW also raises and
// activates a top-level window, whether it was hidden or open already.
BASALT_EXPORT BOOL ShowWindow(HWND window, int command);
BASALT_EXPORT BOOL IsWindowVisible(HWND window);
// Puts the window at the top of the window order and shows it where it is, at its size.
BASALT_EXPORT BOOL a_ShowWindowOnTop(HWND window);
// Makes the window the active one.
BASALT_EXPORT BOOL SetForegroundWindow(HWND window);
BASALT_EXPORT HWND GetParent(HWND window);
// Makes `window` a child of `parent`; the previous parent.
BASALT_EXPORT HWND SetParent(HWND window, HWND parent);
// Position and size in the parent's coordinates.
BASALT_EXPORT BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint = TRUE);
// The window's rectangle in its parent's coordinates (right and bottom exclusive).
BASALT_EXPORT BOOL a_GetChildRect(HWND window, RECT* rect);
// Moves the window's top left corner in its parent's coordinates, keeping its size.
BASALT_EXPORT BOOL a_MoveWindowTo(HWND window, int x, int y);
// Schedules a repaint of `rect` (client coordinates; the whole window when null).
BASALT_EXPORT BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
// Keeps a top-level window on the screen that holds `point` (screen coordinates), moving it as
// little as needed into the screen's available area; the top left corner stays visible when
// the window is larger. FALSE for a null window.
BASALT_EXPORT BOOL a_CheckWindowPos(HWND window, POINT point);
// A point in the window's client coordinates as screen coordinates.
BASALT_EXPORT BOOL ClientToScreen(HWND window, POINT* point);

// A one-line text shown over `parent` at `rect`, owned by the parent: a visible note on a page.
BASALT_EXPORT HWND a_CreateNoteWindow(HWND parent, const char* text, const RECT& rect);
// Appends a row (keyword, value) to a property list control; FALSE when the handle is no list.
BASALT_EXPORT BOOL a_AddListRow(HWND listView, const char* keyword, const char* value);
// The list control an OnSaveToListCtrl slot received.
BASALT_EXPORT HWND a_ListView(intptr_t listView);

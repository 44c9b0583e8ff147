#pragma once
// The windows of an X11 display, reached through a connection of our own: the top-level windows
// are the root windows' children and, under a window manager that frames its clients, their
// children; a window's title is its _NET_WM_NAME, else its WM_NAME. "Shown" is the window's own
// map state. Requests are checked one by one, so when a call returns the server has carried it
// out (or refused it: a window that went away meanwhile).

#include "CDesktopWindows.h"

#include <vector>

struct xcb_connection_t;

class CX11DesktopWindows : public CDesktopWindows {
public:
    // Connected to the display DISPLAY names; null when it cannot be reached.
    static std::unique_ptr<CX11DesktopWindows> Open();
    CX11DesktopWindows(const CX11DesktopWindows&) = delete;
    CX11DesktopWindows& operator=(const CX11DesktopWindows&) = delete;

    DESKTOPWINDOW Find(const std::string& title) override;
    bool IsShown(DESKTOPWINDOW window) override;
    bool Show(DESKTOPWINDOW window) override;
    bool Hide(DESKTOPWINDOW window) override;
    bool ShowOnTop(DESKTOPWINDOW window) override;

private:
    explicit CX11DesktopWindows(xcb_connection_t* connection);
    uint32_t Atom(const char* name);
    std::vector<DESKTOPWINDOW> Roots();
    // The children of each window, topmost first, all in one line.
    std::vector<DESKTOPWINDOW> Children(const std::vector<DESKTOPWINDOW>& windows);
    // The first of `windows` titled `title`, 0 when none is.
    DESKTOPWINDOW Titled(const std::vector<DESKTOPWINDOW>& windows, const std::string& title);

    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> m_connection;
    uint32_t m_netWmName = 0;
    uint32_t m_utf8String = 0;
};

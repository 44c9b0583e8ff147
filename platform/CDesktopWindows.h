#pragma once
// The top-level windows of every program on the user's display, found by their titles and
// shown, hidden or raised as the window system allows. Under X11 the windows of every client of
// the display are reached; elsewhere (Wayland, no display at all) no window is ever found.
// User-interface thread only.

#include "basalt_export.h"

#include <cstdint>
#include <memory>
#include <string>

using DESKTOPWINDOW = uint32_t;  // 0: no window

class BASALT_EXPORT CDesktopWindows {
public:
    virtual ~CDesktopWindows() = default;
    // A top-level window titled exactly `title`; 0 when there is none.
    virtual DESKTOPWINDOW Find(const std::string& title) = 0;
    // Whether the window is shown by its program (mapped, wherever it stands); false once it is gone.
    virtual bool IsShown(DESKTOPWINDOW window) = 0;
    // Each answers whether the window system carried the request out.
    virtual bool Show(DESKTOPWINDOW window) = 0;
    virtual bool Hide(DESKTOPWINDOW window) = 0;
    // Shows the window and puts it above all others.
    virtual bool ShowOnTop(DESKTOPWINDOW window) = 0;
};

// The display's windows when the program's own windows are on X11, else none.
BASALT_EXPORT std::unique_ptr<CDesktopWindows> CreateDesktopWindows();

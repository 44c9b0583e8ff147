#pragma once
// The desktop of a session whose windows this program cannot reach (Wayland, offscreen): no
// window is found, nothing is shown or hidden.

#include "CDesktopWindows.h"

class CNoDesktopWindows : public CDesktopWindows {
public:
    DESKTOPWINDOW Find(const std::string&) override { return 0; }
    bool IsShown(DESKTOPWINDOW) override { return false; }
    bool Show(DESKTOPWINDOW) override { return false; }
    bool Hide(DESKTOPWINDOW) override { return false; }
    bool ShowOnTop(DESKTOPWINDOW) override { return false; }
};

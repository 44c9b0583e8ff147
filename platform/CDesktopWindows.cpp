#include "CDesktopWindows.h"

#include "CNoDesktopWindows.h"
#include "CX11DesktopWindows.h"

#include <QGuiApplication>

// Only an X11 session lets one client see and change another's windows; the X server named by
// DISPLAY is the one Qt's own windows are on.
std::unique_ptr<CDesktopWindows> CreateDesktopWindows()
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        if (std::unique_ptr<CDesktopWindows> x11 = CX11DesktopWindows::Open())
            return x11;
    return std::make_unique<CNoDesktopWindows>();
}

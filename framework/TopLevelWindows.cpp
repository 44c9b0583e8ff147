// Finding a top-level window by its window class and title.

#include "basalt.h"

#include <QApplication>
#include <QWidget>

HWND a_FindTopLevelWindow(const char* className, const char* title)
{
    if (!className || !title || !qApp)
        return nullptr;
    const QString wanted = a_AnsiToQString(title);
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (a_GetWindowClassName(window) == className && window->windowTitle() == wanted)
            return window;
    }
    return nullptr;
}

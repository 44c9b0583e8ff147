// Destroying the object windows below a window, before the window's own object leaves the tree.

#include "basalt.h"

#include <QPointer>
#include <QWidget>

#include <vector>

int a_DestroyChildWindows(HWND window)
{
    if (!window)
        return 0;
    // Guarded: destroying one child may take a sibling with it.
    std::vector<QPointer<QWidget>> children;
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (dynamic_cast<CObjectWindow*>(child))
            children.emplace_back(child);
    int destroyed = 0;
    for (QPointer<QWidget>& child : children) {
        if (!child)
            continue;
        delete child.data();
        ++destroyed;
    }
    return destroyed;
}

#include "WindowFunctions.h"

#include "RectConversion.h"
#include "basalt.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTableWidget>
#include <QWidget>

#include <algorithm>

BOOL DestroyWindow(HWND window)
{
    if (!window)
        return FALSE;
    delete window;
    return TRUE;
}

BOOL ShowWindow(HWND window, int command)
{
    if (!window)
        return FALSE;
    if (command == SW_HIDE) {
        window->hide();
        return TRUE;
    }
    window->setAttribute(Qt::WA_ShowWithoutActivating, command == SW_SHOWNOACTIVATE);
    window->show();
    // As the system's SW_SHOW: a top-level window comes to the front and takes the keyboard,
    // also when it was open already. A child keeps its place among its siblings.
    if (command == SW_SHOW && window->isWindow()) {
        window->raise();
        window->activateWindow();
    }
    return TRUE;
}

BOOL IsWindowVisible(HWND window) { return window && window->isVisible(); }

BOOL a_ShowWindowOnTop(HWND window)
{
    if (!window)
        return FALSE;
    window->show();
    window->raise();
    return TRUE;
}

BOOL SetForegroundWindow(HWND window)
{
    if (!window)
        return FALSE;
    window->activateWindow();
    return TRUE;
}

HWND GetParent(HWND window) { return window ? window->parentWidget() : nullptr; }

HWND SetParent(HWND window, HWND parent)
{
    if (!window)
        return nullptr;
    HWND previous = window->parentWidget();
    if (previous != parent)
        window->setParent(parent);
    return previous;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint)
{
    if (!window)
        return FALSE;
    window->setGeometry(x, y, width, height);
    if (repaint)
        window->update();
    return TRUE;
}

BOOL a_GetChildRect(HWND window, RECT* rect)
{
    if (!window || !rect)
        return FALSE;
    *rect = ToRect(window->geometry());
    return TRUE;
}

BOOL a_MoveWindowTo(HWND window, int x, int y)
{
    if (!window)
        return FALSE;
    window->move(x, y);
    return TRUE;
}

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL)
{
    if (!window)
        return FALSE;
    if (rect)
        window->update(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    else
        window->update();
    return TRUE;
}

BOOL a_CheckWindowPos(HWND window, POINT point)
{
    if (!window)
        return FALSE;
    const QPoint at(point.x, point.y);
    QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return TRUE;
    const QRect area = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    // The right and bottom edges first, so that the left and top ones win for a large window.
    const int x = std::max(area.left(), std::min(frame.left(), area.left() + area.width() - frame.width()));
    const int y = std::max(area.top(), std::min(frame.top(), area.top() + area.height() - frame.height()));
    if (x != frame.left() || y != frame.top())
        window->move(window->pos() + QPoint(x - frame.left(), y - frame.top()));
    return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point)
{
    if (!window || !point)
        return FALSE;
    const QPoint global = window->mapToGlobal(QPoint(point->x, point->y));
    *point = POINT{global.x(), global.y()};
    return TRUE;
}

HWND a_CreateNoteWindow(HWND parent, const char* text, const RECT& rect)
{
    auto* note = new QLineEdit(a_AnsiToQString(text ? text : ""), parent);  // owned by the parent
    note->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    note->show();
    return note;
}

HWND a_ListView(intptr_t listView)
{
    return reinterpret_cast<HWND>(listView);
}

BOOL a_AddListRow(HWND listView, const char* keyword, const char* value)
{
    auto* list = qobject_cast<QTableWidget*>(listView);
    if (!list)
        return FALSE;
    list->setColumnCount(std::max(list->columnCount(), 2));
    const int row = list->rowCount();
    list->insertRow(row);
    list->setItem(row, 0, new QTableWidgetItem(a_AnsiToQString(keyword ? keyword : "")));
    list->setItem(row, 1, new QTableWidgetItem(a_AnsiToQString(value ? value : "")));
    return TRUE;
}

namespace {

// The usual page: every window under the first one's parent, given in the order they stand there.
bool InOrderUnderOneParent(const std::vector<HWND>& windows)
{
    const QObject* parent = windows.empty() || !a_IsWindow(windows.front()) ? nullptr : windows.front()->parent();
    if (!parent)
        return false;
    size_t matched = 0;
    for (const QObject* child : parent->children())
        if (matched < windows.size() && child == windows[matched])
            ++matched;
    return matched == windows.size();
}

}  // namespace

// On a large page the windows are touched here no more than they must be: the usual page is
// recognised in one read of its parent's list. Otherwise a sorted copy of the windows tells which
// children are among them, without a node per window; each parent's list is read once, and a
// window's own parent only when no parent read before has taken it.
std::vector<HWND> a_InChildOrder(const std::vector<HWND>& windows)
{
    if (InOrderUnderOneParent(windows))
        return windows;
    std::vector<const QObject*> sorted(windows.begin(), windows.end());
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::vector<bool> taken(sorted.size());
    const auto placeOf = [&sorted](const QObject* object) {
        const auto found = std::lower_bound(sorted.begin(), sorted.end(), object);
        return found != sorted.end() && *found == object ? size_t(found - sorted.begin()) : sorted.size();
    };
    std::vector<HWND> ordered;
    ordered.reserve(sorted.size());
    const auto take = [&](QObject* object) {
        const size_t place = placeOf(object);
        if (place < sorted.size() && !taken[place]) {
            taken[place] = true;
            ordered.push_back(static_cast<HWND>(object));
        }
    };
    for (HWND window : windows) {
        if (taken[placeOf(window)] || !a_IsWindow(window))
            continue;
        if (const QObject* parent = window->parent())
            for (QObject* child : parent->children())
                take(child);
        else
            take(window);
    }
    return ordered;
}

// Entries of a menu bar found, added and removed by popup path and text.

#include "basalt.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <cstring>
#include <vector>

namespace {

// Marks the popups that a_AddMenuItem made, so removing their last entry removes them too.
constexpr const char* ADDED_POPUP = "basaltAddedPopup";

// The text as shown, for comparing: single '&' accelerators dropped ("&&" is a literal '&').
QString ShownText(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&'))
                shown.append(text[++i]);
            continue;
        }
        shown.append(text[i]);
    }
    return shown;
}

bool SameText(const QString& menuText, const QString& wanted)
{
    return ShownText(menuText).compare(ShownText(wanted), Qt::CaseInsensitive) == 0;
}

// The popup texts of a path; empty when a component is empty or too long (traced).
bool SplitPath(const char* path, std::vector<QString>& popups)
{
    const std::string text = path ? path : "";
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('*', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string part = text.substr(start, end - start);
        if (part.empty() || part.size() > MENU_TEXT_LIMIT) {
            TRACE("Menu path \"%.64s\": %s popup text\n", text.c_str(), part.empty() ? "empty" : "too long a");
            return false;
        }
        popups.push_back(a_AnsiToQString(part));
        start = end + 1;
    }
    return true;
}

bool CheckItem(const char* item)
{
    const size_t length = item ? strlen(item) : 0;
    if (length == 0 || length > MENU_TEXT_LIMIT) {
        TRACE("Menu entry \"%.64s\": %s text\n", item ? item : "", length == 0 ? "empty" : "too long a");
        return false;
    }
    return true;
}

QMenu* FindPopup(QWidget* parent, const QString& text)
{
    for (QAction* action : parent->actions())
        if (action->menu() && SameText(action->text(), text))
            return action->menu();
    return nullptr;
}

// Each popup is made a child of the one above, so an entry's trigger reaches the bar.
QMenu* AddPopup(QWidget* parent, const QString& text)
{
    QMenu* popup = nullptr;
    if (auto* bar = qobject_cast<QMenuBar*>(parent))
        popup = bar->addMenu(text);
    else if (auto* menu = qobject_cast<QMenu*>(parent))
        popup = menu->addMenu(text);
    if (popup)
        popup->setProperty(ADDED_POPUP, true);
    return popup;
}

// The chain of popups from the menu down; stops short when one is missing and `create` is false.
std::vector<QMenu*> WalkPath(QWidget* menu, const std::vector<QString>& popups, bool create)
{
    std::vector<QMenu*> chain;
    QWidget* parent = menu;
    for (const QString& text : popups) {
        QMenu* popup = FindPopup(parent, text);
        if (!popup && create)
            popup = AddPopup(parent, text);
        if (!popup)
            break;
        chain.push_back(popup);
        parent = popup;
    }
    return chain;
}

QAction* FindEntry(QMenu* popup, const QString& text)
{
    for (QAction* action : popup->actions())
        if (!action->menu() && !action->isSeparator() && SameText(action->text(), text))
            return action;
    return nullptr;
}

bool CanUseMenu(KeloMenu menu, const char* what)
{
    if (!menu) {
        TRACE("%s: no menu\n", what);
        return false;
    }
    if (!a_IsUiThread()) {
        TRACE("%s: menus change on the user-interface thread only\n", what);
        return false;
    }
    return true;
}

// The entry of that path and text, or null.
QAction* LocateEntry(KeloMenu menu, const char* path, const char* item, const char* what)
{
    std::vector<QString> popups;
    if (!CanUseMenu(menu, what) || !SplitPath(path, popups) || !CheckItem(item))
        return nullptr;
    std::vector<QMenu*> chain = WalkPath(menu.Widget(), popups, false);
    return chain.size() == popups.size() ? FindEntry(chain.back(), a_AnsiToQString(item)) : nullptr;
}

}  // namespace

UINT a_FindMenuItem(KeloMenu menu, const char* path, const char* item)
{
    QAction* entry = LocateEntry(menu, path, item, "a_FindMenuItem");
    return entry ? entry->data().toUInt() : 0;
}

BOOL a_AddMenuItem(KeloMenu menu, UINT id, const char* path, const char* item)
{
    std::vector<QString> popups;
    if (!CanUseMenu(menu, "a_AddMenuItem") || !SplitPath(path, popups) || !CheckItem(item))
        return FALSE;
    if (id == 0) {
        TRACE("a_AddMenuItem: command id 0 for %s*%s\n", path, item);
        return FALSE;
    }
    QMenu* popup = WalkPath(menu.Widget(), popups, true).back();
    const QString text = a_AnsiToQString(item);
    QAction* entry = FindEntry(popup, text);
    if (!entry)
        entry = popup->addAction(text);
    entry->setData(id);
    return TRUE;
}

BOOL a_RemoveMenuItem(KeloMenu menu, const char* path, const char* item)
{
    QAction* entry = LocateEntry(menu, path, item, "a_RemoveMenuItem");
    if (!entry)
        return FALSE;
    auto* popup = qobject_cast<QMenu*>(entry->parent());
    std::vector<QString> popups;
    SplitPath(path, popups);
    std::vector<QMenu*> chain = WalkPath(menu.Widget(), popups, false);
    if (popup)
        popup->removeAction(entry);
    if (entry->parent() == popup)
        delete entry;
    // Popups this framework added go with their last entry, innermost first.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        QMenu* emptied = *it;
        if (!emptied->property(ADDED_POPUP).toBool() || !emptied->actions().isEmpty())
            break;
        delete emptied;  // its action leaves the parent's list with it
    }
    return TRUE;
}

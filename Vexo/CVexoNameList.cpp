/*
 * Names the list by its id, titles both list and viewport with the text, and passes only
 * WM_APP_LINE messages on to the parent widget.
 */
#include "CVexoNameList.h"

#include "wintypes.h"

CVexoNameList::CVexoNameList(QWidget* page, int id, const QString& text) : QListWidget(page), CObjectWindow(this)
{
    setObjectName(QString::number(id));
    setWindowTitle(text);
    viewport()->setWindowTitle(text);
}

LRESULT CVexoNameList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return message == WM_APP_LINE && parentWidget() ? SendMessage(parentWidget(), message, wParam, lParam) : 0;
}

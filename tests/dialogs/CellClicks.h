#pragma once
// A real double click in the middle of a list cell, as the mouse sends it.

#include <QApplication>
#include <QMouseEvent>
#include <QTableWidget>

inline void DoubleClickCell(QTableWidget* list, int row, int column)
{
    const QPoint at = list->visualItemRect(list->item(row, column)).center();
    const QPoint global = list->viewport()->mapToGlobal(at);
    for (QEvent::Type type :
         {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, global, Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &event);
    }
}

#pragma once
// What the document's dialogs share: controls named by their ids (tests find them so) and the
// light-yellow background of fields and lists (COLORREF 0xCEFFFF). The property dialogs also
// paint themselves and their labels with the framework's brushes, and their buttons red on yellow.

#include "basalt.h"

#include <QAbstractButton>
#include <QBrush>
#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QString>
#include <QTableWidget>
#include <QWidget>

inline const QColor FIELD_BACKGROUND(255, 255, 206);

template <typename Widget>
Widget* Named(Widget* widget, int id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}

inline void PaintField(QWidget* field)
{
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, FIELD_BACKGROUND);
    field->setPalette(palette);
}

// Where a list cell is on the screen: the popup editor opens over it.
inline RECT ScreenRectOfCell(const QTableWidget* list, int row, int column)
{
    const QRect cell = list->visualItemRect(list->item(row, column));
    const QPoint topLeft = list->viewport()->mapToGlobal(cell.topLeft());
    return RECT{topLeft.x(), topLeft.y(), topLeft.x() + cell.width(), topLeft.y() + cell.height()};
}

inline const QColor BUTTON_BACKGROUND(255, 255, 0);
inline const QColor BUTTON_TEXT(255, 0, 0);

// A widget on a ground of its own, with its text in the given colour.
inline void PaintGround(QWidget* widget, const QBrush& ground, const QColor& text)
{
    QPalette palette = widget->palette();
    palette.setBrush(QPalette::Window, ground);
    palette.setColor(QPalette::WindowText, text);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// The dialog on the framework's brush 2, its labels in black.
inline void PaintDialog(QWidget* dialog)
{
    PaintGround(dialog, *a_GetObject(2), Qt::black);
}

// A title label: white on the framework's brush 3.
inline void PaintTitle(QLabel* title)
{
    PaintGround(title, *a_GetObject(3), Qt::white);
}

inline void PaintButton(QAbstractButton* button)
{
    QPalette palette = button->palette();
    palette.setColor(QPalette::Button, BUTTON_BACKGROUND);
    palette.setColor(QPalette::ButtonText, BUTTON_TEXT);
    button->setPalette(palette);
}

#pragma once
// What the document's dialogs share: controls named by their ids (tests find them so) and the
// light-yellow background of fields and lists (COLORREF 0xCEFFFF).

#include <QColor>
#include <QPalette>
#include <QString>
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

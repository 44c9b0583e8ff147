#pragma once
// Text that must fit its place: the fonts the layout was drawn for are seldom installed and their
// stand-ins are wider, so the font is made smaller until the text fits.

#include <QFont>
#include <QRect>
#include <QString>

class QPainter;
class QWidget;

// The font, made smaller step by step (down to 5 points) until `text` is at most `width` wide.
QFont FittedFont(QFont font, const QString& text, int width);
// Draws the text in the painter's font made to fit the rectangle's width.
void DrawFittedText(QPainter& dc, const QRect& place, int flags, const QString& text);
// Gives the widget a font in which its text fits its width less `margin`.
void FitWidgetText(QWidget* widget, const QString& text, int margin);

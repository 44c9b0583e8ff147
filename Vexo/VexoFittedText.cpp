/*
 * Makes a text fit its width by shrinking the font in half-point steps. FittedFont does the
 * search; DrawFittedText uses it for one drawing and puts the painter's font back, while
 * FitWidgetText keeps the smaller font on the widget.
 */
#include "VexoFittedText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

namespace {

constexpr qreal kSmallest = 5.0;
constexpr qreal kStep = 0.5;

}  // namespace

QFont FittedFont(QFont font, const QString& text, int width)
{
    // A pixel-sized font reports -1 here, so the search starts from 9 points.
    qreal size = font.pointSizeF() > 0 ? font.pointSizeF() : 9.0;
    // It stops at 5 points even if the text is still too wide.
    while (size > kSmallest && QFontMetrics(font).horizontalAdvance(text) > width) {
        size -= kStep;
        font.setPointSizeF(size);
    }
    return font;
}

void DrawFittedText(QPainter& dc, const QRect& place, int flags, const QString& text)
{
    const QFont before = dc.font();
    dc.setFont(FittedFont(before, text, place.width()));
    dc.drawText(place, flags, text);
    dc.setFont(before);
}

void FitWidgetText(QWidget* widget, const QString& text, int margin)
{
    widget->setFont(FittedFont(widget->font(), text, widget->width() - margin));
}

/*
 * Paints the picture with QPainter::drawImage, either whole at a point or a source rectangle into
 * a destination, converting both RECTs with ToQRect.
 */
#include "KeloBitmap.h"
#include "RectConversion.h"

#include <QPainter>

void KeloBitmap::Draw(QPainter& dc, int x, int y) const
{
    dc.drawImage(QPoint(x, y), m_image);
}

void KeloBitmap::Draw(QPainter& dc, const RECT& destination, const RECT& source) const
{
    dc.drawImage(ToQRect(destination), m_image, ToQRect(source));
}

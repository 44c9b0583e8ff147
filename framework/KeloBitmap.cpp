#include "KeloBitmap.h"

#include <QPainter>

namespace {

QRect ToQRect(const RECT& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

} // namespace

void KeloBitmap::Draw(QPainter& dc, int x, int y) const
{
    dc.drawImage(QPoint(x, y), m_image);
}

void KeloBitmap::Draw(QPainter& dc, const RECT& destination, const RECT& source) const
{
    dc.drawImage(ToQRect(destination), m_image, ToQRect(source));
}

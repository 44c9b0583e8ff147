// The edit mark: the red frame that shows an object is selected for editing. The view draws it
// around windowless objects on its page, controls draw it over their own client area.

#include "basalt.h"

#include <QColor>
#include <QPainter>
#include <QRect>
#include <QWidget>

void a_DrawSelectionFrame(QPainter& dc, const QRect& rect)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    dc.save();
    dc.setPen(QColor::fromRgb(SELECTION_FRAME_COLOR));
    dc.setBrush(Qt::NoBrush);
    dc.drawRect(rect.adjusted(0, 0, -1, -1));
    dc.restore();
}

void a_DrawSelection(HOSTINFO* object, QPainter& dc)
{
    if (!object || !object->m_nEditMark)
        return;
    const RECT& position = object->m_rcPosition;
    const QRect client = object->m_hWnd
                             ? object->m_hWnd->rect()
                             : QRect(0, 0, position.right - position.left, position.bottom - position.top);
    a_DrawSelectionFrame(dc, client);
}

/*
 * Paints the tab bar by hand: the whole bar is filled with the background colour first, then each
 * tab gets its icon and clipped text in the fixed colours. Mouse, key and wheel input still go to
 * the base QTabBar, but through NotifyIfChanged, so the selection handler runs only when that
 * input moved the current tab.
 */
#include "CTabCtrlEx.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace {

constexpr int EDGE_HEIGHT = 2;       // the system's edge height
constexpr int TEXT_READ_LIMIT = 63;  // characters of a tab's text that are drawn

}  // namespace

CTabCtrlEx::CTabCtrlEx(QWidget* parent) : QTabBar(parent)
{
    // No base line, no stretching and no eliding: tabs keep their natural widths, text is cut only
    // by TEXT_READ_LIMIT, and tabs that do not fit are reached with the scroll buttons.
    setDrawBase(false);
    setExpanding(false);
    setElideMode(Qt::ElideNone);
    setUsesScrollButtons(true);
    setAutoFillBackground(false);
}

void CTabCtrlEx::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    OnEraseBkgnd(dc);
    for (int index = 0; index < count(); ++index)
        DrawItem(dc, index);
}

void CTabCtrlEx::OnEraseBkgnd(QPainter& dc)
{
    dc.fillRect(rect(), m_crBackground);
}

void CTabCtrlEx::DrawItem(QPainter& dc, int index)
{
    if (index < 0 || index >= count())
        return;
    dc.save();
    const QRect item = tabRect(index);
    // The drawing area starts EDGE_HEIGHT below the tab's top and reaches one pixel past its
    // bottom.
    QRect work = item.adjusted(0, EDGE_HEIGHT, 0, 1);
    dc.fillRect(work, m_crBackground);
    const QIcon icon = tabIcon(index);
    if (!icon.isNull()) {
        // The icon is indented by the width of one space, and the text then starts after the icon.
        work.setLeft(work.left() + fontMetrics().horizontalAdvance(' '));
        const QSize size = iconSize();
        icon.paint(&dc, QRect(work.topLeft(), size));
        work.setLeft(work.left() + size.width());
    }
    const QString text = tabText(index).left(TEXT_READ_LIMIT);
    int flags = Qt::TextSingleLine | Qt::AlignHCenter;
    // The selected tab's text area is stretched back up to the tab's top and centred vertically;
    // other tabs keep the shortened area and sit at its bottom.
    if (index == currentIndex()) {
        dc.setPen(m_crSelected);
        work.setTop(item.top());
        flags |= Qt::AlignVCenter;
    } else {
        dc.setPen(m_crText);
        flags |= Qt::AlignBottom;
    }
    dc.drawText(work, flags, text);
    dc.restore();
}

void CTabCtrlEx::mousePressEvent(QMouseEvent* event)
{
    NotifyIfChanged([&] { QTabBar::mousePressEvent(event); });
}

void CTabCtrlEx::keyPressEvent(QKeyEvent* event)
{
    NotifyIfChanged([&] { QTabBar::keyPressEvent(event); });
}

void CTabCtrlEx::wheelEvent(QWheelEvent* event)
{
    NotifyIfChanged([&] { QTabBar::wheelEvent(event); });
}

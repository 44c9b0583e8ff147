/*
 * Filters the child's events. A left or right press is posted to the control's window as the
 * matching button-down message, at the point mapped into the control. Every event still reaches
 * the child.
 */
#include "remote/CClickForwarder.h"

#include "MouseMessages.h"
#include "ObjectWindow.h"

#include <QMouseEvent>
#include <QWidget>

// Parented to the child, so Qt deletes the filter together with it.
CClickForwarder::CClickForwarder(QWidget* child, HWND control) : QObject(child), m_child(child), m_control(control)
{
    child->installEventFilter(this);
}

bool CClickForwarder::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_child || event->type() != QEvent::MouseButtonPress)
        return false;
    const auto* press = static_cast<const QMouseEvent*>(event);
    // Other buttons map to 0 and are not forwarded.
    const UINT message = press->button() == Qt::RightButton ? WM_RBUTTONDOWN
                         : press->button() == Qt::LeftButton ? WM_LBUTTONDOWN
                                                             : 0;
    if (message) {
        const QPoint point = m_child->mapTo(m_control, press->position().toPoint());
        PostMessage(m_control, message, 0, PackPoint(point));
    }
    return false;
}

/*
 * Filters the whole application while one synthetic input event is sent, refusing that input on
 * any widget outside the given window. Fences chain through g_innermost: each constructor pushes
 * itself and its destructor restores the outer one, so they must end in reverse order of creation.
 */
#include "PanelInputFence.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace {

PanelInputFence* g_innermost = nullptr;

bool IsInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return true;
    default:
        return false;
    }
}

}  // namespace

PanelInputFence::PanelInputFence(QWidget& window) : m_window(window), m_outer(g_innermost)
{
    g_innermost = this;
    QCoreApplication::instance()->installEventFilter(this);
}

PanelInputFence::~PanelInputFence()
{
    QCoreApplication::instance()->removeEventFilter(this);
    g_innermost = m_outer;
}

bool PanelInputFence::eventFilter(QObject* watched, QEvent* event)
{
    // Spontaneous events come from the window system, so the station's own mouse and keys are
    // never stopped.
    if (g_innermost != this || event->spontaneous() || !watched->isWidgetType() || !IsInput(event->type()))
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    return widget != &m_window && !m_window.isAncestorOf(widget);
}

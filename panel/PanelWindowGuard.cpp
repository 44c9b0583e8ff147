#include "PanelWindowGuard.h"

#include "ObjectWindow.h"
#include "WindowFunctions.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QWidget>

namespace {

// As the user at the station would: a dialog is cancelled, a menu dismissed. A window of the
// framework's own classes goes as its close would take it, one that refuses to close is hidden.
void CloseLater(QWidget& window)
{
    QMetaObject::invokeMethod(
        &window,
        [target = QPointer<QWidget>(&window)] {
            if (!target)
                return;
            if (a_IsWindow(target) && !qobject_cast<QDialog*>(target)) {
                DestroyWindow(target);
                return;
            }
            if (!target->close() && target) {
                if (auto* dialog = qobject_cast<QDialog*>(target))
                    dialog->reject();
                target->hide();
            }
            // Shown again by the station, it shows on its screen.
            if (target)
                target->setAttribute(Qt::WA_DontShowOnScreen, false);
        },
        Qt::QueuedConnection);
}

}  // namespace

PanelWindowGuard::PanelWindowGuard()
{
    QCoreApplication::instance()->installEventFilter(this);
}

PanelWindowGuard::~PanelWindowGuard()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

std::string PanelWindowGuard::NameOf(const QWidget& window)
{
    const QString title = window.windowTitle();
    if (!title.isEmpty())
        return title.toStdString();
    if (qobject_cast<const QMenu*>(&window))
        return "a menu";
    if (window.windowType() == Qt::Popup)
        return "a pop-up window";
    if (qobject_cast<const QDialog*>(&window))
        return "a dialog";
    return "a window";
}

bool PanelWindowGuard::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends the show event before it maps the window, to the filter installed last first: the
    // innermost guard takes the window, and the outer ones find it off the screen already.
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    auto* window = static_cast<QWidget*>(watched);
    if (window->isWindow() && window->windowType() != Qt::Desktop && !window->testAttribute(Qt::WA_DontShowOnScreen))
        KeepOffScreen(*window);
    return false;
}

void PanelWindowGuard::KeepOffScreen(QWidget& window)
{
    window.setAttribute(Qt::WA_DontShowOnScreen);
    CloseLater(window);
    // A tool tip is not a window the user asked for.
    if (window.windowType() != Qt::ToolTip)
        m_notices.push_back("Opens only at the station: " + NameOf(window));
}

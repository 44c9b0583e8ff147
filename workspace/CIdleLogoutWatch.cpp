/*
 * Feeds the idle count from an application-wide event filter and checks it on a timer. Every input
 * event restarts the count, and each tick asks Due. When the count is due and someone is logged
 * in, open modal dialogs are rejected and the logout runs queued. m_loggingOut blocks further
 * checks until that queued logout has run. With a driven idle clock the timer ticks every 50 ms
 * instead of 1000 and changes are traced.
 */
#include "CIdleLogoutWatch.h"

#include "IdleClock.h"
#include "basalt.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>

namespace {

bool IsInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
        return true;
    default:
        return false;
    }
}

}  // namespace

CIdleLogoutWatch::CIdleLogoutWatch(int minutes, std::function<bool()> someoneToLogOut, std::function<void()> logout,
                                   QObject* parent)
    : QObject(parent),
      m_driven(IdleClockIsDriven()),
      m_count(minutes, [this] { return m_reading = IdleClockMilliseconds(); }),
      m_someoneToLogOut(std::move(someoneToLogOut)),
      m_logout(std::move(logout))
{
    // Off with 0; a driven clock's test still sees the count keep the user.
    if (minutes <= 0 && !m_driven)
        return;
    qApp->installEventFilter(this);
    m_timer.setInterval(m_driven ? 50 : 1000);
    connect(&m_timer, &QTimer::timeout, this, [this] { Check(); });
    m_timer.start();
}

CIdleLogoutWatch::~CIdleLogoutWatch()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void CIdleLogoutWatch::CancelModalDialogs()
{
    // Each rejected dialog leaves the modal stack when its own loop ends; skip it meanwhile.
    QList<QWidget*> cancelled;
    // The loop ends when no modal widget is left, or when the one on top was already cancelled and
    // is still waiting for its loop to end. Without that second test the same dialog would be
    // visited forever.
    for (QWidget* modal = QApplication::activeModalWidget(); modal && !cancelled.contains(modal);
         modal = QApplication::activeModalWidget()) {
        cancelled.append(modal);
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->done(QDialog::Rejected);
        else
            modal->close();
    }
}

bool CIdleLogoutWatch::eventFilter(QObject* watched, QEvent* event)
{
    // Only the listed input types restart the count; the event is never consumed and goes on to
    // the base filter.
    if (IsInput(event->type())) {
        m_count.NoteInput();
        TraceDriven(m_tracedInput, "input");
    }
    return QObject::eventFilter(watched, event);
}

void CIdleLogoutWatch::TraceDriven(int64_t& traced, const char* what)
{
    // Nothing is traced with a real clock. With a driven one, each kind is traced once per
    // reading, so a burst of events at the same time gives one line.
    if (!m_driven || traced == m_reading)
        return;
    traced = m_reading;
    TRACE("idle logout: %s at %lld ms\n", what, static_cast<long long>(m_reading));
}

void CIdleLogoutWatch::Check()
{
    if (m_loggingOut)
        return;
    const bool due = m_count.Due();
    // Due restarts the count even when nobody is logged in, so the next chance comes a full period
    // later.
    const bool logout = due && m_someoneToLogOut();
    TraceDriven(m_tracedCheck, logout ? "logging out" : due ? "nobody to log out" : "kept");
    if (!logout)
        return;
    m_loggingOut = true;
    CancelModalDialogs();
    // Queued: the cancelled dialogs' loops end first, so the logout runs where the command would.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_logout();
            TRACE("idle logout: over, %s\n", m_someoneToLogOut() ? "a user is logged in" : "nobody to log out");
            // The count restarts after the logout so the next one needs a full idle period;
            // m_loggingOut is cleared only after that.
            m_count.NoteInput();
            m_loggingOut = false;
        },
        Qt::QueuedConnection);
}

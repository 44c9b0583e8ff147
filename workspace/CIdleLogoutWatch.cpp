#include "CIdleLogoutWatch.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

constexpr int64_t MINUTE_MS = 60 * 1000;

// Milliseconds that stand for a minute: KELONET_IDLE_MINUTE_MS, which only tests set, else a minute.
int64_t MinuteMs()
{
    const char* text = std::getenv("KELONET_IDLE_MINUTE_MS");
    const long long value = text ? std::atoll(text) : 0;
    return value > 0 ? value : MINUTE_MS;
}

// A monotonic clock whose minute lasts `minuteMs`.
CIdleLogout::Clock ScaledClock(int64_t minuteMs)
{
    auto elapsed = std::make_shared<QElapsedTimer>();
    elapsed->start();
    return [elapsed, minuteMs] { return elapsed->elapsed() * MINUTE_MS / minuteMs; };
}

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

CIdleLogoutWatch::CIdleLogoutWatch(int minutes, std::function<bool()> loggedIn, std::function<void()> logout,
                                   QObject* parent)
    : QObject(parent),
      m_count(minutes, ScaledClock(MinuteMs())),
      m_loggedIn(std::move(loggedIn)),
      m_logout(std::move(logout))
{
    if (minutes <= 0)
        return;
    qApp->installEventFilter(this);
    m_timer.setInterval(int(std::clamp<int64_t>(MinuteMs() / 10, 10, 1000)));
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
    if (IsInput(event->type()))
        m_count.NoteInput();
    return QObject::eventFilter(watched, event);
}

void CIdleLogoutWatch::Check()
{
    if (m_loggingOut || !m_count.Due() || !m_loggedIn())
        return;
    m_loggingOut = true;
    CancelModalDialogs();
    // Queued: the cancelled dialogs' loops end first, so the logout runs where the command would.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_logout();
            m_count.NoteInput();
            m_loggingOut = false;
        },
        Qt::QueuedConnection);
}

#include "CIdleLogoutWatch.h"

#include "CBoundedRead.h"
#include "PlainFile.h"
#include "basalt.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// A test's hook, unset in use: the file it names holds the clock's milliseconds, which the test
// advances; each check and input at a new reading is then traced, so the test sees what the count saw.
constexpr const char* DRIVEN_CLOCK = "KELONET_IDLE_CLOCK";

// The clock's milliseconds: a monotonic clock's, or with a driven clock's file the number it holds
// (a reading that fails keeps the one before).
CIdleLogout::Clock MakeClock(const char* drivenFile)
{
    if (drivenFile) {
        return [path = std::string(drivenFile), reading = int64_t(0)]() mutable {
            // A plain file of a few digits only: a pipe there never holds the window thread.
            const UniqueFd file = OpenPlainFile(path.c_str());
            char text[32] = {};
            if (file.IsOpen() && CBoundedRead(path, sizeof text - 1, file.Get()).Read(text, sizeof text - 1) > 0) {
                char* end = nullptr;
                const long long milliseconds = std::strtoll(text, &end, 10);
                if (end != text)
                    reading = milliseconds;
            }
            return reading;
        };
    }
    auto elapsed = std::make_shared<QElapsedTimer>();
    elapsed->start();
    return [elapsed] { return int64_t(elapsed->elapsed()); };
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

CIdleLogoutWatch::CIdleLogoutWatch(int minutes, std::function<bool()> someoneToLogOut, std::function<void()> logout,
                                   QObject* parent)
    : QObject(parent),
      m_driven(std::getenv(DRIVEN_CLOCK) != nullptr),
      m_count(minutes, [this, clock = MakeClock(std::getenv(DRIVEN_CLOCK))] { return m_reading = clock(); }),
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
    if (IsInput(event->type())) {
        m_count.NoteInput();
        TraceDriven(m_tracedInput, "input");
    }
    return QObject::eventFilter(watched, event);
}

void CIdleLogoutWatch::TraceDriven(int64_t& traced, const char* what)
{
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
            m_count.NoteInput();
            m_loggingOut = false;
        },
        Qt::QueuedConnection);
}

// The idle logout's count with a clock the test drives: input before the minutes keeps the user,
// none for the minutes logs out once, 0 never; the profile's value and one that does not read.
#include "CIdleLogout.h"
#include "CIdleLogoutWatch.h"
#include "IdleClock.h"
#include "CSettingsProfile.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>

// The idle logout's clock in this test program: the milliseconds a test sets. Defined here, these
// take the place of the program's monotonic clock for the whole test program.
static std::atomic<int64_t> g_idleMilliseconds{0};
bool IdleClockIsDriven()
{
    return true;
}
int64_t IdleClockMilliseconds()
{
    return g_idleMilliseconds;
}

namespace {

constexpr int64_t MINUTE = 60 * 1000;

struct DrivenClock {
    int64_t now = 1000;
    CIdleLogout::Clock Get()
    {
        return [this] { return now; };
    }
};

TEST(IdleLogout, InputBeforeTheMinutesKeepsTheUserNoneLogsOutOnce)
{
    DrivenClock clock;
    CIdleLogout idle(5, clock.Get());
    clock.now += 4 * MINUTE;
    EXPECT_FALSE(idle.Due());
    idle.NoteInput();  // at N-1 minutes
    clock.now += 4 * MINUTE;
    EXPECT_FALSE(idle.Due()) << "input restarts the minutes";
    clock.now += MINUTE - 1;
    EXPECT_FALSE(idle.Due());
    clock.now += 1;  // N minutes since the input
    EXPECT_TRUE(idle.Due());
    EXPECT_FALSE(idle.Due()) << "one logout, then the count starts again";
    clock.now += 5 * MINUTE;
    EXPECT_TRUE(idle.Due());
}

TEST(IdleLogout, ZeroNeverLogsOut)
{
    DrivenClock clock;
    CIdleLogout idle(0, clock.Get());
    for (int64_t step : {int64_t(0), MINUTE, 60 * MINUTE, 365 * 24 * 60 * MINUTE}) {
        clock.now += step;
        EXPECT_FALSE(idle.Due()) << step;
    }
}

TEST(IdleLogout, ParsesDecimalMinutesOnly)
{
    const struct {
        const char* text;
        std::optional<int> minutes;
    } cases[] = {
        {"0", 0},          {"15", 15},           {" 15 ", 15},     {"1440", 1440},
        {"", std::nullopt}, {"-1", std::nullopt}, {"5m", std::nullopt}, {"1.5", std::nullopt},
        {"x", std::nullopt}, {"99999999999", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CIdleLogout::ParseMinutes(c.text), c.minutes) << '"' << c.text << '"';
}

TEST(IdleLogout, ProfileValueThatDoesNotReadIsTracedAndZeroKept)
{
    QTemporaryDir folder;
    const std::string previous = CSettingsProfile::GetFile();
    CSettingsProfile::SetFile(folder.filePath("profile.ini").toStdString());
    EXPECT_EQ(CIdleLogout::ReadMinutes(), 0) << "no line: never";
    CSettingsProfile::WriteString(CSettingsProfile::SECTION, "IdleLogoutMinutes", "10");
    EXPECT_EQ(CIdleLogout::ReadMinutes(), 10);
    CSettingsProfile::WriteString(CSettingsProfile::SECTION, "IdleLogoutMinutes", "ten");
    TraceCollector traces;
    EXPECT_EQ(CIdleLogout::ReadMinutes(), 0);
    EXPECT_TRUE(traces.contains("IdleLogoutMinutes: 'ten'"));
    CSettingsProfile::SetFile(previous);
}

}  // namespace

namespace {

// A modal dialog that opens a message box: both are cancelled, the innermost first.
TEST(IdleLogoutWatch, CancelsEveryModalDialog)
{
    QDialog outer;
    int innerResult = -1;
    QTimer::singleShot(0, &outer, [&] {
        QMessageBox inner(QMessageBox::Question, "Delete", "Delete it?", QMessageBox::Yes | QMessageBox::No, &outer);
        QTimer::singleShot(0, &outer, [] { CIdleLogoutWatch::CancelModalDialogs(); });
        innerResult = inner.exec();
    });
    EXPECT_EQ(outer.exec(), QDialog::Rejected);
    EXPECT_NE(innerResult, QMessageBox::Yes);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A watch over the clock this test program sets.
class DrivenWatch {
public:
    DrivenWatch()
    {
        Set(0);
        m_watch = std::make_unique<CIdleLogoutWatch>(1, [] { return true; }, [this] { m_logout(); });
    }
    void Set(int64_t milliseconds) { g_idleMilliseconds = milliseconds; }
    // Runs the event loop until the watch has checked the count at `milliseconds`.
    void CheckAt(int64_t milliseconds, const TraceCollector& trace)
    {
        Set(milliseconds);
        const std::string at = "at " + std::to_string(milliseconds) + " ms";
        while (!trace.contains("kept " + at) && !trace.contains("logging out " + at))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    std::function<void()> m_logout = [] {};

private:
    std::unique_ptr<CIdleLogoutWatch> m_watch;
};

// Keys count as input as the mouse does: any of them in the minutes keeps the user; what is no
// input does not.
TEST(IdleLogoutWatch, KeysAndTheMouseCountAsInput)
{
    QWidget window;
    struct Case {
        const char* what;
        std::function<std::unique_ptr<QEvent>()> event;
        bool input;
    } cases[] = {
        {"a key pressed", [] { return std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"); },
         true},
        {"a key released",
         [] { return std::make_unique<QKeyEvent>(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a"); }, true},
        {"a mouse button",
         [] {
             return std::make_unique<QMouseEvent>(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                                                  Qt::LeftButton, Qt::NoModifier);
         },
         true},
        {"a focus change", [] { return std::make_unique<QFocusEvent>(QEvent::FocusIn); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TraceCollector trace;
        DrivenWatch watch;
        watch.Set(50000);
        const std::unique_ptr<QEvent> event = c.event();
        QCoreApplication::sendEvent(&window, event.get());
        watch.CheckAt(100000, trace);
        EXPECT_EQ(trace.contains("kept at 100000 ms"), c.input);
    }
}

// The logout cancels the modal dialog open when the minutes are over, before it runs.
TEST(IdleLogoutWatch, TheLogoutCancelsAnOpenModalDialog)
{
    TraceCollector trace;
    DrivenWatch watch;
    QDialog dialog;
    bool openAtTheLogout = true;
    watch.m_logout = [&] {
        openAtTheLogout = dialog.isVisible();
        dialog.reject();
    };
    QTimer::singleShot(0, &dialog, [&] { watch.Set(2 * MINUTE); });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    while (!trace.contains("idle logout: over"))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_FALSE(openAtTheLogout);
}

}  // namespace

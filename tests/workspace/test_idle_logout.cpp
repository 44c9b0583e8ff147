// The idle logout's count with a clock the test drives: input before the minutes keeps the user,
// none for the minutes logs out once, 0 never; the profile's value and one that does not read.
#include "CIdleLogout.h"
#include "CIdleLogoutWatch.h"
#include "CSettingsProfile.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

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

}  // namespace

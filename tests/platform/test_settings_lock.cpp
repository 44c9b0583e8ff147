// The settings' lock file: Qt's writers and this lock take turns on it, a lock file left by a
// writer that ended (or older than the stale age) is taken over, one a live writer holds is waited
// for only as long as asked.
#include "CSettingsLock.h"
#include "ManualFileClock.h"
#include "TestSupport.h"
#include "UniqueFd.h"

#include <QLockFile>
#include <QSysInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class SettingsLock : public ::testing::Test {
protected:
    TempProgramFolder m_folder;
    std::string m_profile = m_folder.file("Kelo.ini");
    std::string m_lock = m_profile + ".lock";
};

TEST_F(SettingsLock, TakesTurnsWithQtsLockFiles)
{
    {
        QLockFile qt(QString::fromStdString(m_lock));
        ASSERT_TRUE(qt.tryLock(0));
        const CSettingsLock ours(m_profile, 0ms);
        EXPECT_FALSE(ours.IsHeld());
        EXPECT_EQ(ours.Failure(), m_lock + " is held by another writer");
    }
    {
        const CSettingsLock ours(m_profile, 0ms);
        ASSERT_TRUE(ours.IsHeld());
        QLockFile qt(QString::fromStdString(m_lock));
        EXPECT_FALSE(qt.tryLock(0));
        EXPECT_EQ(m_folder.read("Kelo.ini.lock").rfind(std::to_string(getpid()) + '\n', 0), 0u);
    }
    EXPECT_FALSE(fs::exists(m_lock));
    QLockFile qt(QString::fromStdString(m_lock));
    EXPECT_TRUE(qt.tryLock(0));
}

// The time the lock files of these tests carry; the lock's clock is set against it, never the
// wall clock, whose seconds the file system may stamp ahead of what time() says.
constexpr std::chrono::sys_seconds STAMPED{std::chrono::seconds(1767225600)};

void Stamp(const std::string& path)
{
    const timespec times[2] = {{STAMPED.time_since_epoch().count(), 0}, {STAMPED.time_since_epoch().count(), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// A lock file left at the name, taken over when its writer ended or it is older than the stale
// age, unless a live holder keeps its flock.
TEST_F(SettingsLock, TakesOverALockFileItsWriterLeft)
{
    const std::string host = QSysInfo::machineHostName().toStdString();
    const std::string live = std::to_string(getpid()) + "\nKelonet\n" + host + "\n";
    const std::string ended = "2147483647\nKelonet\n" + host + "\n";  // above any process id the kernel gives
    constexpr auto STALE = CSettingsLock::STALE_AGE;
    struct Left {
        const char* what;
        std::string contents;
        std::chrono::system_clock::duration sinceStamped;  // where the lock's clock stands
        bool flocked;  // a live holder keeps the file's flock
        bool takenOver;
    };
    const Left cases[] = {
        {"a writer of this host that ended", ended, 0s, false, true},
        {"a writer that named no host", "2147483647\nKelonet\n\n", 0s, false, true},
        {"a live writer", live, 0s, false, false},
        {"a live writer, as old as the stale age", live, STALE, false, false},
        {"a live writer, older than the stale age", live, STALE + 1ms, false, true},
        {"a live writer, dated past the stale age ahead", live, -STALE - 1ms, false, true},
        {"a writer of another host", "2147483647\nKelonet\nelsewhere\n", 0s, false, false},
        {"no writer named", "", 0s, false, false},
        {"a writer that ended, its flock held", ended, 0s, true, false},
        {"a live writer older than the stale age, its flock held", live, STALE + 1ms, true, false},
    };
    for (const Left& left : cases) {
        SCOPED_TRACE(left.what);
        m_folder.write("Kelo.ini.lock", left.contents);
        Stamp(m_lock);
        const UniqueFd holder(open(m_lock.c_str(), O_RDONLY | O_CLOEXEC));
        if (left.flocked)
            ASSERT_EQ(flock(holder.Get(), LOCK_EX | LOCK_NB), 0);
        ManualFileClock clock(STAMPED + left.sinceStamped);
        const CSettingsLock ours(m_profile, 0ms, clock);
        EXPECT_EQ(ours.IsHeld(), left.takenOver);
        EXPECT_EQ(ours.Failure(), left.takenOver ? "" : m_lock + " is held by another writer");
        fs::remove(m_lock);
    }
}

// A live writer is waited for a second, and no longer.
TEST_F(SettingsLock, WaitsASecondForALiveWriter)
{
    struct Writer {
        const char* what;
        std::chrono::milliseconds holds;
        bool taken;
    };
    const Writer cases[] = {
        {"lets go just within the second", 980ms, true},
        {"holds it past the second", 1020ms, false},
    };
    for (const Writer& writer : cases) {
        SCOPED_TRACE(writer.what);
        m_folder.write("Kelo.ini.lock", std::to_string(getpid()) + "\nKelonet\n" +
                                            QSysInfo::machineHostName().toStdString() + "\n");
        Stamp(m_lock);
        ManualFileClock clock(STAMPED);
        clock.onPause = [&](std::chrono::milliseconds waited) {
            if (waited >= writer.holds)
                fs::remove(m_lock);
        };
        const CSettingsLock ours(m_profile, CSettingsLock::WAIT, clock);
        EXPECT_EQ(ours.IsHeld(), writer.taken);
        if (!writer.taken)
            EXPECT_EQ(clock.Waited(), 1s);
        fs::remove(m_lock);
    }
}

// A link at the lock's name is never followed, not even to a plain file holding a stale lock.
TEST_F(SettingsLock, RefusesALinkToAPlainFile)
{
    m_folder.write("elsewhere", "2147483647\nKelonet\n\n");
    fs::create_symlink(m_folder.file("elsewhere"), m_lock);
    const CSettingsLock ours(m_profile, 0ms);
    EXPECT_FALSE(ours.IsHeld());
    EXPECT_EQ(ours.Failure(), m_lock + " is not a lock file (a pipe, a device, a folder or a link)");
    EXPECT_TRUE(fs::is_symlink(m_lock));
    EXPECT_EQ(m_folder.read("elsewhere"), "2147483647\nKelonet\n\n");
}

}  // namespace

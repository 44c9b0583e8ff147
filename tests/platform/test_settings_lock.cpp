// The settings' lock file: Qt's writers and this lock take turns on it, a lock file left by a
// writer that ended (or older than the stale age) is taken over, one a live writer holds is waited
// for only as long as asked.
#include "CSettingsLock.h"
#include "TestSupport.h"

#include <QLockFile>
#include <QSysInfo>

#include <gtest/gtest.h>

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

// A lock file no writer holds (no flock on it), as a writer that ended leaves it.
TEST_F(SettingsLock, TakesOverALockFileItsWriterLeft)
{
    const std::string host = QSysInfo::machineHostName().toStdString();
    const std::string live = std::to_string(getpid());
    const std::string ended = "2147483647";  // above any process id the kernel gives
    struct Left {
        const char* what;
        std::string contents;
        bool old;
        bool takenOver;
    };
    const Left cases[] = {
        {"a writer of this host that ended", ended + "\nKelonet\n" + host + "\n", false, true},
        {"a writer that named no host", ended + "\nKelonet\n\n", false, true},
        {"a live writer", live + "\nKelonet\n" + host + "\n", false, false},
        {"a live writer, older than the stale age", live + "\nKelonet\n" + host + "\n", true, true},
        {"a writer of another host", ended + "\nKelonet\nelsewhere\n", false, false},
        {"no writer named", "", false, false},
    };
    for (const Left& left : cases) {
        SCOPED_TRACE(left.what);
        m_folder.write("Kelo.ini.lock", left.contents);
        if (left.old)
            fs::last_write_time(m_lock, fs::last_write_time(m_lock) - CSettingsLock::STALE_AGE - 1s);
        const CSettingsLock ours(m_profile, 0ms);
        EXPECT_EQ(ours.IsHeld(), left.takenOver);
        EXPECT_EQ(ours.Failure(), left.takenOver ? "" : m_lock + " is held by another writer");
        fs::remove(m_lock);
    }
}

}  // namespace

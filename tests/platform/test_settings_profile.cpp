// A write of a setting never waits on what stands at the profile's lock file: a pipe, a device or
// a folder put there while the program runs fails the write, traced, and leaves the value as it
// was. (Before, the write blocked for good: on the pipe in its open, on the folder in retries.)
#include "CSettingsProfile.h"
#include "NotPlainFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class SettingsProfile : public ::testing::Test {
protected:
    SettingsProfile() { CSettingsProfile::SetFile(m_file); }
    ~SettingsProfile() override { CSettingsProfile::SetFile(m_previous); }

    std::string m_previous = CSettingsProfile::GetFile();
    TempProgramFolder m_folder;
    std::string m_file = m_folder.file("Kelo.ini");
    std::string m_lock = m_file + ".lock";
    TraceCollector m_trace;
};

TEST_F(SettingsProfile, AWriteDoesNotWaitOnWhatStandsAtTheLock)
{
    ASSERT_TRUE(CSettingsProfile::WriteString("Settings", "LastProject", "/old.pn"));
    for (const NotPlainFile::Kind kind : NotPlainFile::KINDS) {
        const NotPlainFile made(m_lock, kind);
        SCOPED_TRACE(made.Name());
        ASSERT_TRUE(made.IsMade());
        EXPECT_FALSE(CSettingsProfile::WriteString("Settings", "LastProject", "/new.pn"));
        EXPECT_TRUE(m_trace.contains("setting LastProject not written to " + m_file + ": " + m_lock +
                                     " is not a lock file"));
        EXPECT_EQ(CSettingsProfile::ReadString("Settings", "LastProject"), "/old.pn");
        EXPECT_TRUE(made.IsMade());
        fs::remove_all(m_lock);
    }
    EXPECT_TRUE(CSettingsProfile::WriteString("Settings", "LastProject", "/new.pn"));
    EXPECT_EQ(CSettingsProfile::ReadString("Settings", "LastProject"), "/new.pn");
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_lock)));
}

// A write rewrites the whole file as QSettings reads it: a profile whose door keys it would change
// (the last of two lines kept, a value cut at its `;`) is left as it is, so that a door the start
// refused does not open at the next start.
TEST_F(SettingsProfile, AWriteDoesNotRewriteDoorKeysItWouldChange)
{
    const struct {
        const char* profile;
        const char* refused;  // "" for a write that goes through
    } cases[] = {
        {"[Settings]\nAllowedPeers=10.9.0.2\nAllowedPeers=\n", "AllowedPeers: a door key given twice (lines 2 and 3)"},
        {"[Settings]\nAllowedPeers=;10.9.0.2\n", "AllowedPeers: ';10.9.0.2' holds a ';' that a rewrite would cut"},
        {"[Settings]\nAllowedPeers=\"10.9.0.2;x\"\n", ""},
        {"[Settings]\nWeatherHistoryCommand=a;b\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        m_folder.write("Kelo.ini", c.profile);
        const bool refused = *c.refused != '\0';
        EXPECT_EQ(CSettingsProfile::WriteString("Settings", "LastProject", "/new.pn"), !refused);
        if (refused) {
            EXPECT_TRUE(m_trace.contains("setting LastProject not written to " + m_file + ": " + c.refused));
            EXPECT_EQ(m_folder.read("Kelo.ini"), c.profile);
        }
    }
}

// The profile is opened through a link in a temporary folder of the process's own; a cleaner of
// old temporary files that removes it loses no setting.
TEST_F(SettingsProfile, ReadsAndWritesAfterItsTemporaryFolderWasRemoved)
{
    ASSERT_TRUE(CSettingsProfile::WriteString("Settings", "LastProject", "/old.pn"));
    std::vector<fs::path> folders;
    for (const auto& folder : fs::directory_iterator(fs::temp_directory_path())) {
        if (folder.path().filename().string().rfind("kelonet-settings-", 0) != 0)
            continue;
        std::error_code error;
        for (const auto& link : fs::directory_iterator(folder.path(), error))
            if (fs::read_symlink(link.path(), error) == m_file)
                folders.push_back(folder.path());
    }
    ASSERT_EQ(folders.size(), 1u);
    fs::remove_all(folders[0]);
    EXPECT_EQ(CSettingsProfile::ReadString("Settings", "LastProject"), "/old.pn");
    EXPECT_TRUE(CSettingsProfile::WriteString("Settings", "LastProject", "/new.pn"));
    EXPECT_EQ(CSettingsProfile::ReadString("Settings", "LastProject"), "/new.pn");
}

}  // namespace

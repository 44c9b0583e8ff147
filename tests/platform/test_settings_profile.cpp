// Nothing at the profile's name or at its lock file holds a read or a write of a setting: a pipe, a
// device, a folder or a link put there while the program runs is refused at once, traced.
#include "CSettingsProfile.h"
#include "NotPlainFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class SettingsProfile : public ::testing::Test {
protected:
    SettingsProfile() { CSettingsProfile::SetFile(m_file); }
    ~SettingsProfile() override { CSettingsProfile::SetFile(m_previous); }

    std::string m_previous = CSettingsProfile::GetFile();
    TempProgramFolder m_folder;
    std::string m_file = m_folder.file("Kelo.ini");
    std::string m_lock = m_file + ".lock";
    TraceCollector m_trace;

    size_t Count(const std::string& text) const
    {
        const std::vector<std::string> lines = m_trace.lines();
        return size_t(std::count_if(lines.begin(), lines.end(),
                                    [&](const std::string& line) { return line.find(text) != std::string::npos; }));
    }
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

// The profile is read through a copy in a temporary folder of the process's own; a cleaner of
// old temporary files that removes it loses no setting.
TEST_F(SettingsProfile, ReadsAndWritesAfterItsTemporaryFolderWasRemoved)
{
    const std::string old = "/old-" + std::to_string(getpid()) + ".pn";
    ASSERT_TRUE(CSettingsProfile::WriteString("Settings", "LastProject", old));
    ASSERT_EQ(CSettingsProfile::ReadString("Settings", "LastProject"), old);
    std::vector<fs::path> folders;
    for (const auto& folder : fs::directory_iterator(fs::temp_directory_path())) {
        if (folder.path().filename().string().rfind("kelonet-settings-", 0) != 0)
            continue;
        std::error_code error;
        for (const auto& copy : fs::directory_iterator(folder.path(), error))
            if (ReadWhole(copy.path()).find("LastProject=" + old) != std::string::npos)
                folders.push_back(folder.path());
    }
    ASSERT_EQ(folders.size(), 1u);
    fs::remove_all(folders[0]);
    EXPECT_EQ(CSettingsProfile::ReadString("Settings", "LastProject"), old);
    EXPECT_TRUE(CSettingsProfile::WriteString("Settings", "LastProject", "/new.pn"));
    EXPECT_EQ(CSettingsProfile::ReadString("Settings", "LastProject"), "/new.pn");
}

// What is put at the profile itself after the start is never opened for a wait: a pipe without a
// writer, a device, a folder or a link there is not read, traced once, every setting answers its
// default and a write fails, traced; the profile put back is read again.
TEST_F(SettingsProfile, WhatIsNoProfileAtItsNameAnswersTheDefaults)
{
    ASSERT_TRUE(CSettingsProfile::WriteString("Settings", "LastProject", "/old.pn"));
    ASSERT_TRUE(CSettingsProfile::WriteString("Settings", "UpdatePort", "2001"));
    const std::string kept = m_folder.file("kept.ini");
    fs::rename(m_file, kept);
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string why;
    };
    std::optional<NotPlainFile> notPlain;
    const Case cases[] = {
        {"pipe", [&] { notPlain.emplace(m_file, NotPlainFile::Kind::Pipe); }, "not a plain file"},
        {"device", [&] { notPlain.emplace(m_file, NotPlainFile::Kind::Device); }, "not a plain file"},
        {"folder", [&] { notPlain.emplace(m_file, NotPlainFile::Kind::Folder); }, "not a plain file"},
        {"link", [&] { fs::create_symlink(kept, m_file); }, "a symbolic link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        const std::string traced = "the settings file " + m_file + " is not read (" + c.why + ")";
        const size_t before = Count(traced);
        EXPECT_EQ(CSettingsProfile::ReadString("Settings", "LastProject", "none"), "none");
        EXPECT_EQ(CSettingsProfile::ReadInt("Settings", "UpdatePort", 7), 7);
        EXPECT_FALSE(CSettingsProfile::Contains("Settings", "LastProject"));
        EXPECT_FALSE(CSettingsProfile::WriteString("Settings", "LastProject", "/new.pn"));
        EXPECT_EQ(Count(traced), before + 1);
        EXPECT_TRUE(m_trace.contains("setting LastProject not written to " + m_file));
        notPlain.reset();
        fs::remove_all(m_file);
        fs::copy_file(kept, m_file);
        EXPECT_EQ(CSettingsProfile::ReadString("Settings", "LastProject"), "/old.pn");
        fs::remove(m_file);
    }
    EXPECT_EQ(ReadWhole(kept).find("/new.pn"), std::string::npos);
}

// A write changes only its own key and reaches the profile; a change another program makes to the
// profile is read at the next read.
TEST_F(SettingsProfile, WritesReachTheProfileAndOthersChangesAreRead)
{
    ASSERT_TRUE(CSettingsProfile::WriteString("Settings", "LastProject", "/a.pn"));
    ASSERT_TRUE(CSettingsProfile::WriteString("Settings", "UpdatePort", "2001"));
    EXPECT_NE(ReadWhole(m_file).find("LastProject=/a.pn"), std::string::npos);
    EXPECT_EQ(CSettingsProfile::ReadString("Settings", "LastProject"), "/a.pn");
    m_folder.write("Kelo.ini", "[Settings]\nLastProject=/b.pn\n");
    EXPECT_EQ(CSettingsProfile::ReadString("Settings", "LastProject"), "/b.pn");
    EXPECT_FALSE(CSettingsProfile::Contains("Settings", "UpdatePort"));
}

}  // namespace

// A file written under a temporary name takes its target's place only whole: whichever way it was
// written (through the descriptor, through a stream, or by another writer that named it), a commit
// that cannot rename, or no commit at all, leaves the old file and no temporary file behind. The
// new file opens for whoever could open the one it replaced.
#include "CPartialFile.h"
#include "FileAccess.h"
#include "TestSupport.h"
#include "UniqueFd.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct WayOfWriting {
    const char* name;
    // Writes `text` into `file` under a temporary name in `folder`; false when that failed.
    std::function<bool(CPartialFile& file, const std::string& folder, const std::string& text)> write;
};

const WayOfWriting kWays[] = {
    {"through the descriptor",
     [](CPartialFile& file, const std::string& folder, const std::string& text) {
         return file.Create(folder) && file.Write(text.data(), text.size());
     }},
    {"through a stream under a given name",
     [](CPartialFile& file, const std::string& folder, const std::string& text) {
         return file.CreateNamed(folder + "/new.tmp", 0600) && file.Stream() &&
                std::fputs(text.c_str(), file.Stream()) >= 0;
     }},
    {"by another writer",
     [](CPartialFile& file, const std::string& folder, const std::string& text) {
         const std::string path = folder + "/other.tmp";
         std::ofstream(path) << text;
         file.Adopt(path, UniqueFd(open(path.c_str(), O_RDONLY | O_CLOEXEC)));
         return true;
     }},
};

// A folder of its own below the program folder, which has sub-folders of its own.
struct Folder {
    TempProgramFolder program;
    std::string path = program.file("work");
    Folder() { fs::create_directories(path); }
    std::string file(const std::string& name) const { return path + "/" + name; }
    void write(const std::string& name, const std::string& text) const { program.write("work/" + name, text); }
    std::string read(const std::string& name) const { return program.read("work/" + name); }
};

// The names in the folder.
std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(PartialFile, ACommitReplacesTheTargetWhole)
{
    for (const WayOfWriting& way : kWays) {
        SCOPED_TRACE(way.name);
        Folder folder;
        folder.write("target", "old");
        CPartialFile file;
        ASSERT_TRUE(way.write(file, folder.path, "new"));
        EXPECT_EQ(folder.read("target"), "old");
        ASSERT_TRUE(file.Commit(folder.file("target")));
        EXPECT_EQ(folder.read("target"), "new");
        EXPECT_EQ(Entries(folder.path), std::vector<std::string>{"target"});
    }
}

TEST(PartialFile, AFailedOrMissingCommitLeavesTheOldFileAndNoTemporary)
{
    for (const WayOfWriting& way : kWays) {
        SCOPED_TRACE(way.name);
        Folder folder;
        folder.write("target", "old");
        folder.write("busy/inside", "");
        {
            CPartialFile file;
            ASSERT_TRUE(way.write(file, folder.path, "new"));
            // A folder that is not empty cannot be renamed over.
            errno = 0;
            EXPECT_FALSE(file.Commit(folder.file("busy")));
            EXPECT_NE(errno, 0);
        }
        {
            CPartialFile dropped;
            ASSERT_TRUE(way.write(dropped, folder.path, "new"));
        }
        EXPECT_EQ(folder.read("target"), "old");
        EXPECT_EQ(Entries(folder.path), (std::vector<std::string>{"busy", "target"}));
    }
}

TEST(PartialFile, AGivenNameReplacesAFileLeftThereButNeverFollowsALink)
{
    Folder folder;
    folder.write("left.tmp", "left by an interrupted write");
    CPartialFile file;
    ASSERT_TRUE(file.CreateNamed(folder.file("left.tmp"), 0600));
    EXPECT_EQ(fs::file_size(folder.file("left.tmp")), 0u);

    folder.write("elsewhere", "kept");
    fs::create_symlink(folder.file("elsewhere"), folder.file("link.tmp"));
    CPartialFile linked;
    EXPECT_FALSE(linked.CreateNamed(folder.file("link.tmp"), 0600));
    EXPECT_EQ(folder.read("elsewhere"), "kept");
    EXPECT_TRUE(fs::is_symlink(folder.file("link.tmp")));
}

// Those the owner shared the file with can still open it after the replacement.
TEST(PartialFile, AReplacedFileHandsOnItsPermissionsAndGroup)
{
    const gid_t shared = GroupToShareWith();
    for (const WayOfWriting& way : kWays)
        for (mode_t mode : {0644, 0640, 0600, 0444}) {
            SCOPED_TRACE(::testing::Message() << way.name << ", mode 0" << std::oct << mode);
            Folder folder;
            folder.write("target", "old");
            ASSERT_TRUE(SetAccess(folder.file("target"), {mode, shared}));
            CPartialFile file;
            ASSERT_TRUE(way.write(file, folder.path, "new"));
            ASSERT_TRUE(file.Commit(folder.file("target")));
            EXPECT_EQ(folder.read("target"), "new");
            EXPECT_EQ(AccessOf(folder.file("target")), (FileAccess{mode, shared}));
        }
}

// A process that may not give the file the replaced file's group: its own group gets no more than
// others had. (Run as an account without privileges, in a child.)
TEST(PartialFile, AGroupThatCanNotBeGivenGetsNoMoreThanOthers)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can take the file of one account and commit as another";
    constexpr uid_t nobody = 65534;  // the account, and the group, without privileges
    const struct {
        mode_t replaced, committed;
    } cases[] = {{0640, 0600}, {0664, 0644}, {0606, 0606}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode 0" << std::oct << c.replaced);
        Folder folder;
        ASSERT_EQ(chmod(folder.program.path().c_str(), 0755), 0);
        ASSERT_EQ(chmod(folder.path.c_str(), 0777), 0);
        folder.write("target", "old");
        ASSERT_TRUE(SetAccess(folder.file("target"), {c.replaced, GroupToShareWith()}));
        EXPECT_EXIT(
            {
                const bool dropped = setgroups(0, nullptr) == 0 && setgid(nobody) == 0 && setuid(nobody) == 0;
                CPartialFile file;
                std::_Exit(dropped && file.Create(folder.path) && file.Commit(folder.file("target")) ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
        EXPECT_EQ(AccessOf(folder.file("target")), (FileAccess{c.committed, nobody}));
    }
}

// Files that hold passwords are their owner's alone, whatever stood at the target or at the
// temporary name before.
TEST(PartialFile, AnOwnerOnlyCommitIs0600WhateverWasThere)
{
    Folder folder;
    folder.write("target", "old");
    ASSERT_TRUE(SetAccess(folder.file("target"), {0644, GroupToShareWith()}));
    folder.write("left.tmp", "left by an interrupted write");
    ASSERT_EQ(chmod(folder.file("left.tmp").c_str(), 0644), 0);
    CPartialFile file;
    ASSERT_TRUE(file.CreateNamed(folder.file("left.tmp"), 0600));
    ASSERT_TRUE(file.Commit(folder.file("target"), CPartialFile::Permissions::OwnerOnly));
    EXPECT_EQ(AccessOf(folder.file("target")).mode, 0600u);
}

TEST(PartialFile, ANewFileKeepsTheModeItWasMadeWith)
{
    Folder folder;
    CPartialFile received;
    ASSERT_TRUE(received.Create(folder.path));
    ASSERT_TRUE(received.Commit(folder.file("received")));
    EXPECT_EQ(AccessOf(folder.file("received")), (FileAccess{0644, getegid()}));
    CPartialFile named;
    ASSERT_TRUE(named.CreateNamed(folder.file("named.tmp"), 0600));
    ASSERT_TRUE(named.Commit(folder.file("named")));
    EXPECT_EQ(AccessOf(folder.file("named")), (FileAccess{0600, getegid()}));
}

}  // namespace

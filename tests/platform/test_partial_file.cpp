// A file written under a temporary name takes its target's place only whole: whichever way it was
// written (through the descriptor or a stream, named in its folder or after its target), a commit
// that cannot rename, or no commit at all, leaves the old file and no temporary file behind. The
// temporary name is the writer's own, never one that was there. The new file opens for whoever
// could open the one it replaced.
#include "CPartialFile.h"
#include "FileAccess.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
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
    {"through the descriptor, named in the folder",
     [](CPartialFile& file, const std::string& folder, const std::string& text) {
         return file.Create(folder) && file.Write(text.data(), text.size());
     }},
    {"through a stream, named after the target",
     [](CPartialFile& file, const std::string& folder, const std::string& text) {
         return file.CreateBeside(folder + "/target", 0600) && file.Stream() &&
                std::fputs(text.c_str(), file.Stream()) >= 0;
     }},
};

// Sets the process's umask while it lives.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : m_previous(umask(mask)) {}
    ~ScopedUmask() { umask(m_previous); }

private:
    mode_t m_previous;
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

// Whatever stands at a name a writer might use (a pipe nobody reads at "<target>.tmp", a file
// left by an interrupted write), each write takes a name of its own and leaves that alone.
TEST(PartialFile, EachWriteTakesANameOfItsOwnAndLeavesWhatIsThereAlone)
{
    for (const WayOfWriting& way : kWays) {
        SCOPED_TRACE(way.name);
        Folder folder;
        ASSERT_EQ(mkfifo(folder.file("target.tmp").c_str(), 0600), 0);
        folder.write("left", "left by an interrupted write");
        const std::vector<std::string> before = Entries(folder.path);
        CPartialFile first, second;
        ASSERT_TRUE(way.write(first, folder.path, "first"));
        ASSERT_TRUE(way.write(second, folder.path, "second"));
        for (const CPartialFile* file : {&first, &second}) {
            const fs::path made(file->Path());
            EXPECT_EQ(made.parent_path(), fs::path(folder.path));
            EXPECT_TRUE(CPartialFile::IsPartialFileName(made.filename().string())) << made;
        }
        EXPECT_NE(first.Path(), second.Path());
        ASSERT_TRUE(first.Commit(folder.file("target")));
        EXPECT_EQ(folder.read("target"), "first");
        EXPECT_EQ(folder.read("left"), "left by an interrupted write");
        EXPECT_TRUE(fs::is_fifo(folder.file("target.tmp")));
        second.Discard();
        std::vector<std::string> after = before;
        after.push_back("target");
        std::sort(after.begin(), after.end());
        EXPECT_EQ(Entries(folder.path), after);
    }
}

// A partial file is told by its name alone, whichever writer made it; a name that only looks
// alike is some other file.
TEST(PartialFile, PartialFilesAreToldByTheirNames)
{
    const struct {
        const char* name;
        bool partial;
    } cases[] = {
        {".receiving-k3J9xQ", true},       {"main.pn.k3J9xQ.tmp", true}, {"Kelo.INI.000000.tmp", true},
        {"x.abcdef.tmp", true},            {".receiving-k3J9x", false},  {".receiving-k3J9xQ1", false},
        {".receiving-k3J9x-", false},      {"receiving-k3J9xQ", false},  {"main.pn.tmp", false},
        {"main.pn.k3J9x.tmp", false},      {"main.pn.k3J9x!.tmp", false}, {"main.pn.k3J9xQ.tmpx", false},
        {"main.pnk3J9xQ1.tmp", false},     {".k3J9xQ.tmp", false},       {"main.pn", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CPartialFile::IsPartialFileName(c.name), c.partial) << c.name;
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
    CPartialFile file;
    ASSERT_TRUE(file.CreateBeside(folder.file("target"), 0644));
    ASSERT_TRUE(file.Commit(folder.file("target"), CPartialFile::Permissions::OwnerOnly));
    EXPECT_EQ(AccessOf(folder.file("target")).mode, 0600u);
}

// A file named in its folder is 0644 whatever the umask; one named after its target gets the
// mode it asks for less the umask, as open(2) gives it.
TEST(PartialFile, ANewFileKeepsTheModeItWasMadeWith)
{
    const ScopedUmask mask(027);
    Folder folder;
    CPartialFile received;
    ASSERT_TRUE(received.Create(folder.path));
    ASSERT_TRUE(received.Commit(folder.file("received")));
    EXPECT_EQ(AccessOf(folder.file("received")), (FileAccess{0644, getegid()}));
    for (const auto& [asked, made] : {std::pair<mode_t, mode_t>{0666, 0640}, {0600, 0600}}) {
        SCOPED_TRACE(::testing::Message() << "asked 0" << std::oct << asked);
        CPartialFile named;
        ASSERT_TRUE(named.CreateBeside(folder.file("named"), asked));
        ASSERT_TRUE(named.Commit(folder.file("named")));
        EXPECT_EQ(AccessOf(folder.file("named")), (FileAccess{made, getegid()}));
        fs::remove(folder.file("named"));
    }
}

}  // namespace

// A file written under a temporary name takes its target's place only whole: whichever way it was
// written (through the descriptor, through a stream, or by another writer that named it), a commit
// that cannot rename, or no commit at all, leaves the old file and no temporary file behind.
#include "CPartialFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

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
         std::ofstream(folder + "/other.tmp") << text;
         file.Adopt(folder + "/other.tmp");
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

}  // namespace

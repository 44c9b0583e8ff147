/*
 * Checks how Windows-style paths map onto the program folder on Linux, and the helpers that build
 * full, temp, relative and title forms of paths, along with the check for safe relative paths.
 * Each PathsTest owns a fresh TempProgramFolder, and Full joins a relative path onto it with no
 * case mapping, so the expected values spell names exactly as they were created. The directory
 * tests build trees with symbolic links, files swapped for pipes, size bounds and a stop check,
 * then look at both the return value and the trace each copy or empty leaves.
 */
#include "CBoundedRead.h"
#include "ScopedStopCheck.h"
#include "SwapWhenOpened.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

// Passed for both size bounds of a_CopyDirectory, so no size limit applies.
constexpr uint64_t kNone = CBoundedRead::NO_BOUND;

class PathsTest : public ::testing::Test {
protected:
    TempProgramFolder folder;
    std::string Full(const std::string& relative) const { return folder.path() + "/" + relative; }
};

TEST_F(PathsTest, MapPathBelowTheProgramFolder)
{
    // Entries that already exist are matched without regard to case, so ".\\bitmaps\\X.BMP" maps
    // to the existing "Bitmaps/x.bmp". Backslashes become slashes, a leading ".\\" or "\\" is
    // dropped, ".." is resolved, a trailing separator is kept, and an empty path gives the folder
    // itself.
    folder.write("Bitmaps/x.bmp", "");
    folder.write("Dialogs/Add Controls.pn", "");
    struct Case {
        const char* windowsPath;
        std::string expected;
    } cases[] = {
        {".\\bitmaps\\X.BMP", Full("Bitmaps/x.bmp")},
        {"Bitmaps\\x.bmp", Full("Bitmaps/x.bmp")},
        {"\\Bitmaps\\x.bmp", Full("Bitmaps/x.bmp")},
        {".\\DIALOGS\\add controls.pn", Full("Dialogs/Add Controls.pn")},
        {"Temp\\new.pn", Full("Temp/new.pn")},
        {"temp\\sub\\", Full("Temp/sub/")},
        {".\\Menu\\..\\Bitmaps\\x.bmp", Full("Bitmaps/x.bmp")},
        {"", folder.path()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(a_MapPath(c.windowsPath), c.expected) << c.windowsPath;
}

TEST_F(PathsTest, ExactNameWinsOverOtherCase)
{
    // With both spellings on disk, the one matching exactly is chosen, not the first match found
    // without case.
    fs::create_directories(Full("data"));
    fs::create_directories(Full("Data"));
    EXPECT_EQ(a_MapPath("Data\\f"), Full("Data/f"));
    EXPECT_EQ(a_MapPath("data\\f"), Full("data/f"));
}

TEST_F(PathsTest, AbsoluteAndDrivePaths)
{
    // A Linux path that exists stays as it is; a drive path starts at the file-system root.
    EXPECT_EQ(a_MapPath(Full("Temp")), Full("Temp"));
    // The drive letter is dropped and the rest is taken from the file-system root.
    EXPECT_EQ(a_MapPath("C:\\tmp"), "/tmp");
    // "/Bitmaps" is no folder of the file-system root: it is the program folder's.
    ASSERT_FALSE(fs::exists("/Bitmaps"));
    EXPECT_EQ(a_MapPath("/Bitmaps/b.bmp"), Full("Bitmaps/b.bmp"));
}

TEST_F(PathsTest, FullPathNamesAndTemp)
{
    // A null folder means the program folder, a relative folder is placed below it, and an
    // absolute folder is used as it is. The temp form puts the path below Temp, whether it starts
    // with ".\\" or "\\".
    EXPECT_EQ(a_MakeFullPathName(nullptr, "Menu\\m.pn"), Full("Menu/m.pn"));
    EXPECT_EQ(a_MakeFullPathName("Dialogs", "sub\\d.pn"), Full("Dialogs/sub/d.pn"));
    EXPECT_EQ(a_MakeFullPathName(Full("Dialogs").c_str(), "d.pn"), Full("Dialogs/d.pn"));
    EXPECT_EQ(a_MakeFullTempPathName(".\\User Controls\\a.pn"), Full("Temp/User Controls/a.pn"));
    EXPECT_EQ(a_MakeFullTempPathName("\\User Controls"), Full("Temp/User Controls"));
    std::string path = ".\\Dialogs\\x.pn";
    // This form rewrites the string in place.
    a_MakeFullPathName2(path);
    EXPECT_EQ(path, Full("Dialogs/x.pn"));
}

TEST_F(PathsTest, RelativePathRoundTrip)
{
    folder.write("Bitmaps/Sub Dir/x.bmp", "");
    // Going back to the relative form uses the case found on disk, not the case asked for, and the
    // result maps back to the same full path.
    std::string full = a_MakeFullPathName(nullptr, ".\\bitmaps\\sub dir\\x.bmp");
    std::string relative = full;
    a_MakeRelativePath(relative);
    EXPECT_EQ(relative, ".\\Bitmaps\\Sub Dir\\x.bmp");
    EXPECT_EQ(a_MapPath(relative), full);

    // A path outside the folder, a sibling whose name only begins with the folder's path, and a
    // path that is already relative are each left unchanged.
    for (std::string unchanged : {std::string("/etc/hostname"), folder.path() + "-other/x", std::string("Temp\\a.pn")}) {
        std::string copy = unchanged;
        a_MakeRelativePath(copy);
        EXPECT_EQ(copy, unchanged);
    }
}

TEST(Paths, FileTitle)
{
    // The title is the last part after either separator, without its last extension. A name that
    // starts with a dot keeps it, and a trailing separator gives an empty title.
    struct Case {
        const char* path;
        const char* title;
    } cases[] = {
        {"Controls/KeloSupportLib.so", "KeloSupportLib"}, {"C:\\a.b\\name.tar.gz", "name.tar"},
        {"noext", "noext"}, {".hidden", ".hidden"}, {"dir\\", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(a_GetFileTitle(c.path), c.title) << c.path;
}

TEST(Paths, SafeRelativePath)
{
    // Expected to be refused: empty, absolute, drive or colon paths, "." or ".." parts, empty
    // parts, and a trailing separator. "a..b" passes because only a whole ".." part counts.
    struct Case {
        const char* path;
        bool safe;
    } cases[] = {
        {"main.pn", true}, {"User Controls\\a\\b.png", true}, {"a/b.c", true}, {"a..b", true},
        {"", false}, {"/etc/passwd", false}, {"\\x", false}, {"C:\\x", false}, {"c:x", false},
        {"a\\..\\..\\x", false}, {"../x", false}, {"a/./b", false}, {"a//b", false}, {"a\\", false},
        {"..", false}, {".", false}, {"a:b", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(a_IsSafeRelativePath(c.path), c.safe) << c.path;
}

TEST_F(PathsTest, EmptyDirectoryRemovesLinksNotTheirTargets)
{
    folder.write("Outside/keep.txt", "keep");
    folder.write("Temp/a.pn", "x");
    folder.write("Temp/sub/b.pn", "y");
    // Links inside Temp are removed as links; the files they point to must survive.
    fs::create_directory_symlink(Full("Outside"), Full("Temp/link"));
    fs::create_symlink(Full("Outside/keep.txt"), Full("Temp/filelink"));

    EXPECT_TRUE(a_EmptyDirectory(Full("Temp").c_str()));
    EXPECT_TRUE(fs::is_empty(Full("Temp")));
    EXPECT_EQ(folder.read("Outside/keep.txt"), "keep");

    // A link to a folder is never emptied through.
    fs::create_directory_symlink(Full("Outside"), Full("Link"));
    TraceCollector trace;
    // The folder itself is a link, so the call is refused and the target keeps its file. A missing
    // or empty path fails as well.
    EXPECT_FALSE(a_EmptyDirectory(Full("Link").c_str()));
    EXPECT_EQ(folder.read("Outside/keep.txt"), "keep");
    EXPECT_FALSE(a_EmptyDirectory(Full("Missing").c_str()));
    EXPECT_FALSE(a_EmptyDirectory(""));
}

TEST_F(PathsTest, CopyDirectoryCopiesTreeButNeverThroughLinks)
{
    folder.write("From/a.png", "picture");
    folder.write("From/sub/deeper/b.txt", "b");
    folder.write("Outside/keep.txt", "keep");
    // Both links in the source are left out of the copy, which is traced with "not copied".
    fs::create_directory_symlink(Full("Outside"), Full("From/dirlink"));
    fs::create_symlink(Full("Outside/keep.txt"), Full("From/filelink"));
    // A link already in the destination must not lead the copy out of it.
    folder.write("To/old.txt", "old");
    // The destination already has a link where a.png will go; the copy must replace it with a
    // plain file rather than write into the link's target.
    fs::create_symlink(Full("Outside/keep.txt"), Full("To/a.png"));
    TraceCollector trace;

    EXPECT_TRUE(a_CopyDirectory(Full("From").c_str(), Full("To").c_str(), kNone, kNone));
    EXPECT_EQ(folder.read("To/a.png"), "picture");
    EXPECT_FALSE(fs::is_symlink(Full("To/a.png")));
    EXPECT_EQ(folder.read("To/sub/deeper/b.txt"), "b");
    // Files already in the destination that the source does not hold are kept.
    EXPECT_EQ(folder.read("To/old.txt"), "old");
    EXPECT_FALSE(fs::exists(fs::symlink_status(Full("To/dirlink"))));
    EXPECT_FALSE(fs::exists(fs::symlink_status(Full("To/filelink"))));
    EXPECT_EQ(folder.read("Outside/keep.txt"), "keep");
    EXPECT_TRUE(trace.contains("not copied"));
}

// Each file is copied from the descriptor that was checked: one that is a pipe by the time it is
// opened is left out, and the copy does not wait on it.
TEST_F(PathsTest, CopyDirectoryCopiesOnlyWhatIsPlainWhenOpened)
{
    folder.write("From/a.png", "picture");
    folder.write("From/swapped.png", "plain when listed");
    // The callback runs when the copy opens the file: it deletes the file and puts a FIFO in its
    // place, so a copy that read the pipe would block.
    const SwapWhenOpened swap(Full("From/swapped.png"), [](const std::string& path) {
        fs::remove(path);
        mkfifo(path.c_str(), 0600);
    });
    TraceCollector trace;

    EXPECT_TRUE(a_CopyDirectory(Full("From").c_str(), Full("To").c_str(), kNone, kNone));
    EXPECT_TRUE(swap.Swapped());
    EXPECT_EQ(folder.read("To/a.png"), "picture");
    EXPECT_FALSE(fs::exists(fs::symlink_status(Full("To/swapped.png"))));
    EXPECT_TRUE(trace.contains(Full("From/swapped.png") + " is not a plain file"));
}

// Each file no larger than the one bound, all of them together within the other: what does not fit
// is left out, whole.
TEST_F(PathsTest, CopyDirectoryKeepsToItsBounds)
{
    // Per-file bound 10, total bound 15: the 11-byte file is over 10 and left out, and the two
    // 8-byte files need 16, over 15, so only one of them is copied. The call returns false because
    // something was left out.
    folder.write("From/large.png", std::string(11, 'l'));
    folder.write("From/one.png", std::string(8, '1'));
    folder.write("From/sub/two.png", std::string(8, '2'));
    TraceCollector trace;

    EXPECT_FALSE(a_CopyDirectory(Full("From").c_str(), Full("To").c_str(), 10, 15));
    EXPECT_FALSE(fs::exists(Full("To/large.png")));
    EXPECT_NE(fs::exists(Full("To/one.png")), fs::exists(Full("To/sub/two.png"))) << "only one fits";
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(Full("To")))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u);
    EXPECT_TRUE(trace.contains("File too large"));
}

// The program's stop ends the copy where it is: nothing more is tried, asked or traced per file,
// and what was copied before it is whole.
TEST_F(PathsTest, CopyDirectoryStopsAtTheStop)
{
    constexpr int files = 50;
    for (int i = 0; i < files; ++i)
        folder.write("From/sub/" + std::to_string(i) + ".png", "picture " + std::to_string(i));
    // ScopedStopCheck lets the given number of asks pass before it reports a stop. Asked() being
    // exactly one more than that number shows the copy asked once more and then nothing else.
    for (const int asksBeforeStop : {0, 1, 2, 7}) {
        SCOPED_TRACE(asksBeforeStop);
        fs::remove_all(Full("To"));
        TraceCollector trace;
        const ScopedStopCheck stop(asksBeforeStop);

        EXPECT_FALSE(a_CopyDirectory(Full("From").c_str(), Full("To").c_str(), kNone, kNone));
        EXPECT_EQ(ScopedStopCheck::Asked(), asksBeforeStop + 1) << "no ask after the stop";
        EXPECT_FALSE(trace.contains("can not copy"));
        EXPECT_TRUE(trace.contains("copy of " + Full("From") + " stopped"));
        int copied = 0;
        for (const auto& entry : fs::recursive_directory_iterator(Full("To"))) {
            if (!entry.is_regular_file())
                continue;
            // Each copied file must be whole: its content matches the number in its name.
            EXPECT_EQ(folder.read("To/sub/" + entry.path().filename().string()),
                      "picture " + entry.path().stem().string());
            ++copied;
        }
        EXPECT_LT(copied, files);
    }
}

TEST_F(PathsTest, CopyDirectoryReportsWhatItCanNotDo)
{
    folder.write("From/sub/x.txt", "x");
    folder.write("Blocked/sub", "a file where the folder should go");
    folder.write("File.txt", "f");
    fs::create_directory_symlink(Full("From"), Full("FromLink"));
    TraceCollector trace;
    // Each pair must fail: a missing source, a file as source, a linked source, a file as
    // destination, a destination whose sub path is a file, and an empty source or destination.
    const std::string cases[][2] = {
        {Full("Missing"), Full("To")},
        {Full("File.txt"), Full("To")},
        {Full("FromLink"), Full("To")},
        {Full("From"), Full("File.txt")},
        {Full("From"), Full("Blocked")},
        {"", Full("To")},
        {Full("From"), ""},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(a_CopyDirectory(c[0].c_str(), c[1].c_str(), kNone, kNone)) << c[0] << " -> " << c[1];
    // No failed case may leave a destination folder behind or touch the file given as a
    // destination.
    EXPECT_FALSE(fs::exists(Full("To")));
    EXPECT_EQ(folder.read("File.txt"), "f");
    EXPECT_TRUE(trace.contains("a_CopyDirectory"));
}

TEST(Paths, DocumentPath)
{
    // The path set is read back as it was, then cleared so later tests do not inherit it.
    a_SetDocumentPath("/projects/a");
    EXPECT_EQ(a_GetDocumentPath(), "/projects/a");
    a_SetDocumentPath("");
}

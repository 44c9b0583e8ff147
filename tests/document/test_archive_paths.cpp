// The path and file functions beside the archives: l_FileOpen's folder creation and its
// refusals, path splitting, the program's folders and folder listings.
#include "ArchiveTestTools.h"
#include "CPathParts.h"
#include "FileHelpers.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace archivetest;

namespace {

// Each test builds a new fixture, so every test starts from its own TempProgramFolder and
// TraceCollector.
class FileOpen : public ::testing::Test {
protected:
    TempProgramFolder program;
    TraceCollector trace;
};

TEST_F(FileOpen, CreatesTheMissingFoldersOfTheName)
{
    // The name uses backslashes and neither the a nor the b folder exists yet; with a write mode
    // l_FileOpen must create both before it opens c.txt.
    FilePtr file(l_FileOpen(program.file("Temp").c_str(), "a\\b\\c.txt", "w+b"));
    ASSERT_TRUE(file);
    fputs("x", file.get());
    // Closing the stream here makes sure the written byte is on disk before ReadFile looks at it.
    file.reset();
    EXPECT_EQ(ReadFile(program.file("Temp/a/b/c.txt")), "x");
    // Either separator, and the folder in the stored form below the program folder.
    file.reset(l_FileOpen("Temp", "a/d.txt", "wb"));
    EXPECT_TRUE(file);
    EXPECT_TRUE(fs::exists(program.file("Temp/a/d.txt")));
}

TEST_F(FileOpen, FindsExistingNamesInAnyLetterCase)
{
    WriteFile(program.file("Temp/Bitmaps/Logo.bmp"), "old");
    // Every part of the name differs in letter case from the stored Bitmaps/Logo.bmp, and read
    // mode must still find that file.
    FilePtr file(l_FileOpen(program.file("Temp").c_str(), "BITMAPS\\logo.BMP", "rb"));
    ASSERT_TRUE(file);
    char text[4] = {};
    EXPECT_EQ(fread(text, 1, 3, file.get()), 3u);
    EXPECT_STREQ(text, "old");
}

TEST_F(FileOpen, RefusesNamesThatLeaveTheFolder)
{
    const std::string folder = program.file("Temp");
    // A name of exactly FILE_PATH_LIMIT characters must already be refused.
    const std::string tooLong(FILE_PATH_LIMIT, 'n');
    // The cases cover parent steps, absolute names in both separator styles, a drive letter, an
    // empty part from a doubled separator, an empty name, a lone dot and a dot part.
    const char* refused[] = {"..\\x.txt", "a\\..\\..\\x.txt", "/etc/x.txt", "\\x.txt", "C:\\x.txt",
                             "a\\\\x.txt", "",       ".",             "a\\.\\x.txt", tooLong.c_str()};
    for (const char* name : refused) {
        FilePtr file(l_FileOpen(folder.c_str(), name, "w+b"));
        EXPECT_FALSE(file) << name;
    }
    // The mode w+b would create folders, so an empty tree shows that each refusal comes before
    // anything is made.
    EXPECT_EQ(FilesBelow(program.path()), std::set<std::string>{});
}

TEST_F(FileOpen, NeverWritesThroughALink)
{
    const std::string outside = program.file("Log");
    // Temp/Folder points at the Log folder, so a file opened through it would land outside Temp.
    fs::create_symlink(outside, program.file("Temp/Folder"));
    WriteFile(program.file("Log/target.txt"), "keep");
    // Temp/file.txt points at an existing file, so opening it for writing would truncate that
    // file.
    fs::create_symlink(program.file("Log/target.txt"), program.file("Temp/file.txt"));
    EXPECT_FALSE(FilePtr(l_FileOpen(program.file("Temp").c_str(), "Folder\\new.txt", "wb")));
    EXPECT_FALSE(FilePtr(l_FileOpen(program.file("Temp").c_str(), "file.txt", "wb")));
    // Nothing new appears in Log, and the linked file keeps its text.
    EXPECT_EQ(FilesBelow(outside), std::set<std::string>{"target.txt"});
    EXPECT_EQ(ReadFile(program.file("Log/target.txt")), "keep");
}

TEST_F(FileOpen, TheFolderMustExistAndReadingCreatesNothing)
{
    // A base folder that does not exist is not created, even with a write mode.
    EXPECT_FALSE(FilePtr(l_FileOpen(program.file("Missing").c_str(), "x.txt", "wb")));
    EXPECT_FALSE(fs::exists(program.file("Missing")));
    // Read mode creates no missing subfolder before it fails.
    EXPECT_FALSE(FilePtr(l_FileOpen(program.file("Temp").c_str(), "new\\x.txt", "rb")));
    EXPECT_FALSE(fs::exists(program.file("Temp/new")));
    // An unknown mode string is refused.
    EXPECT_FALSE(FilePtr(l_FileOpen(program.file("Temp").c_str(), "x.txt", "q")));
}

TEST(PathParts, SplitsAtTheLastSeparatorAndDot)
{
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
        const char* extension;
    } cases[] = {
        {"C:\\Pictures\\holiday.photo.jpg", "C:\\Pictures", "holiday.photo", "jpg"},
        {"/home/user/logo.BMP", "/home/user", "logo", "BMP"},
        {"plain.pn", "", "plain", "pn"},
        {"folder.d\\README", "folder.d", "", ""},
        {"dir\\", "dir", "", ""},
        {"", "", "", ""},
    };
    // The folder is everything before the last separator, and a dot in it never splits;
    // "folder.d\README" and "dir\" both give an empty name and an empty extension.
    for (const Case& c : cases) {
        const CPathParts parts(c.path);
        EXPECT_EQ(parts.Folder(), c.folder) << c.path;
        EXPECT_EQ(parts.Name(), c.name) << c.path;
        EXPECT_EQ(parts.Extension(), c.extension) << c.path;
    }
}

TEST(ProgramPaths, FoldersAndListings)
{
    TempProgramFolder program;
    // The program folder comes back with a trailing forward slash.
    EXPECT_EQ(GetModuleFolder(nullptr), program.path() + "/");
    // The lowercase, backslash-ended input becomes the Menu/ path below the program folder.
    EXPECT_EQ(MakeProgramPath("menu\\"), program.file("Menu/"));
    WriteFile(program.file("Menu/b.XML"), "");
    WriteFile(program.file("Menu/a.xml"), "");
    WriteFile(program.file("Menu/notes.txt"), "");
    WriteFile(program.file("Menu/noextension"), "");
    // A folder whose name matches the pattern must not show up in any listing.
    fs::create_directories(program.file("Menu/folder.xml"));

    // The pattern matches b.XML regardless of letter case, and the names come back sorted.
    EXPECT_EQ(ListFolder(MakeProgramPath("Menu\\"), "*.xml"), (CStringList{"a.xml", "b.XML"}));
    WriteFile(program.file("Menu/B.txt"), "");
    // A relative folder is taken below the program folder, *.* also matches a name without a dot,
    // and sorting ignores case: B.txt comes before b.XML because t sorts before x.
    EXPECT_EQ(ListFolder("Menu\\", "*.*"), (CStringList{"a.xml", "B.txt", "b.XML", "noextension", "notes.txt"}));
    // A missing folder gives an empty list rather than an error.
    EXPECT_EQ(ListFolder("Missing\\", "*.*"), CStringList{});
}

}  // namespace

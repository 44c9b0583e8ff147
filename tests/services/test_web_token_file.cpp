// The file of tokens for machines: its lines as the station reads them, and the file read and
// written only as a plain file that its owner alone may read.
#include "NotPlainFile.h"
#include "PipeWithoutWriter.h"
#include "ScopedFileSizeLimit.h"
#include "TestSupport.h"
#include "WebTokenFile.h"
#include "WebTokenList.h"
#include "WebTokenSecret.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

const std::string HASH_A(64, 'a');
const std::string HASH_B = std::string(63, 'b') + "B";
const std::string CREATED = "2026-12-18T00:29:57Z";

std::string Line(const std::string& name, const std::string& user, const std::string& hash,
                 const std::string& created = CREATED)
{
    return name + " " + user + " " + hash + " " + created;
}

mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The names of the files in the folder.
std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// Each line that does not read is named with its number and why; the lines around it still read,
// and no error repeats a field that is not a well-formed name (a token pasted in by mistake).
TEST(WebTokenList, RefusesEachMalformedLineAndReadsTheOthers)
{
    const std::string token = MakeWebToken();
    const struct {
        std::string line;
        const char* error;
    } cases[] = {
        {"web ops", "line 2: 2 fields, not the 4 of NAME USER SHA-256 CREATED"},
        {Line("web", "ops", HASH_B) + " extra", "line 2: 5 fields, not the 4"},
        {Line(token + "/", "ops", HASH_B), "line 2: the name is not 1 to 64 letters"},
        {Line(std::string(65, 'n'), "ops", HASH_B), "line 2: the name is not 1 to 64"},
        {Line(std::string("we\0b", 4), "ops", HASH_B), "line 2: the name is not"},
        {Line("web", "o\x01ps", HASH_B), "line 2: the user is not 1 to 256 bytes without blanks or control"},
        {Line("web", std::string(257, 'u'), HASH_B), "line 2: the user is not 1 to 256 bytes"},
        {Line("web", "M\xfcller", HASH_B), "line 2: the user is not UTF-8 text"},
        {Line("web", "\xce\xa9mega", HASH_B), "line 2: the user holds characters that the project's user names can not"},
        {Line("web", "ops", HASH_B.substr(1)), "line 2: the SHA-256 is not 64 hexadecimal digits"},
        {Line("web", "ops", std::string(63, 'b') + "g"), "line 2: the SHA-256 is not 64"},
        {Line("web", "ops", token), "line 2: the SHA-256 is not 64"},
        {Line("web", "ops", HASH_B, "2026-02-30T00:00:00Z"), "line 2: the creation time is not a UTC time"},
        {Line("web", "ops", HASH_B, "2026-12-18T00:29:57"), "line 2: the creation time is not"},
        {Line("web", "ops", HASH_B, "2026-12-18T00:29:57+01:00"), "line 2: the creation time is not"},
        {Line("web", "ops", HASH_B, "2026-12-18T0:29:57Z"), "line 2: the creation time is not"},
        {Line("first", "ops", HASH_B), "line 2: the name first is on line 1 already"},
        {Line("web", "ops", std::string(64, 'A')), "line 2: the SHA-256 is that of line 1 already"},
    };
    for (const auto& c : cases) {
        const WebTokenList list(Line("first", "ops", HASH_A) + "\n" + c.line + "\n" + Line("last", "admin", HASH_B.substr(0, 63) + "c") + "\n");
        ASSERT_EQ(list.Errors().size(), 1u) << c.line;
        EXPECT_EQ(list.Errors()[0].rfind(c.error, 0), 0u) << list.Errors()[0];
        EXPECT_EQ(list.Errors()[0].find(token), std::string::npos) << list.Errors()[0];
        ASSERT_EQ(list.Entries().size(), 2u) << c.line;
        EXPECT_EQ(list.Entries()[0].name, "first");
        EXPECT_EQ(list.Entries()[1].name, "last");
    }
}

// What a person may write by hand reads: tabs and runs of blanks, CR LF, comments, blank lines,
// upper-case digits, a last line without its end, a user in the project's code page.
TEST(WebTokenList, ReadsLinesAsAPersonWritesThem)
{
    const WebTokenList list("# tokens\n\n  \t\nweb\tops  " + HASH_B + " " + CREATED + "\r\n" +
                            Line("panel", "M\xc3\xbcller", HASH_A));
    EXPECT_TRUE(list.Errors().empty()) << list.Errors().front();
    ASSERT_EQ(list.Entries().size(), 2u);
    EXPECT_EQ(list.Entries()[0].name, "web");
    EXPECT_EQ(list.Entries()[0].user, "ops");
    EXPECT_EQ(WebTokenDigestHex(list.Entries()[0].digest), std::string(64, 'b'));
    EXPECT_EQ(list.Entries()[0].created, CREATED);
    EXPECT_EQ(WebTokenList::ProjectUserName(list.Entries()[1].user), "M\xfcller");
}

// Adding and removing change their own line only: comments and lines that do not read stay.
TEST(WebTokenList, AnEditKeepsEveryOtherLine)
{
    const std::string text = "# kept\n" + Line("a", "ops", HASH_A) + "\nnot a token\n" + Line("b", "ops", HASH_B) + "\n";
    WebTokenList list(text);
    EXPECT_FALSE(list.Remove("c"));
    EXPECT_TRUE(list.Remove("a"));
    list.Add({"c", "admin", *WebTokenDigestFromHex(HASH_A), CREATED});
    EXPECT_EQ(list.Text(), "# kept\nnot a token\n" + Line("b", "ops", HASH_B) + "\n" + Line("c", "admin", HASH_A) + "\n");
    EXPECT_TRUE(list.Remove("c"));
    EXPECT_EQ(list.Text(), "# kept\nnot a token\n" + Line("b", "ops", HASH_B) + "\n");
    ASSERT_EQ(list.Entries().size(), 1u);
    EXPECT_EQ(list.Entries()[0].name, "b");
}

// A token is 32 random bytes in base64url; the file holds the SHA-256 of its text.
TEST(WebTokenSecret, ATokenIsThirtyTwoRandomBytesAndItsDigestTheTextsSha256)
{
    const std::string a = MakeWebToken(), b = MakeWebToken();
    EXPECT_EQ(a.size(), 43u);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"), std::string::npos);
    EXPECT_EQ(WebTokenDigestHex(DigestOfWebToken("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

class WebTokenFileTest : public ::testing::Test {
protected:
    std::string Path() const { return m_folder.file("Tokens"); }
    TempProgramFolder m_folder;
};

// Written as 0600 whatever the umask and the mode of the file it replaces, and read back.
TEST_F(WebTokenFileTest, IsWrittenForItsOwnerAloneAndReadBack)
{
    EXPECT_EQ(WebTokenFilePath(), Path());
    std::string text = "left over";
    EXPECT_EQ(ReadWebTokenFile(Path(), text), "");
    EXPECT_EQ(text, "");
    const mode_t umask = ::umask(0);
    EXPECT_EQ(WriteWebTokenFile(Path(), "one\n"), "");
    EXPECT_EQ(ModeOf(Path()), 0600u);
    ::chmod(Path().c_str(), 0644);
    EXPECT_EQ(ReadWebTokenFile(Path(), text).rfind("may be read by others (mode 0644)", 0), 0u);
    EXPECT_EQ(WriteWebTokenFile(Path(), "two\n"), "");
    ::umask(umask);
    EXPECT_EQ(ModeOf(Path()), 0600u);
    EXPECT_EQ(ReadWebTokenFile(Path(), text), "");
    EXPECT_EQ(text, "two\n");
}

// A link, a pipe, a device or a folder at the name is neither read nor written through, and stays.
TEST_F(WebTokenFileTest, RefusesAnythingButAPlainFile)
{
    m_folder.write("target", "kept\n");
    ::chmod(m_folder.file("target").c_str(), 0600);
    fs::create_symlink(m_folder.file("target"), Path());
    std::string text;
    EXPECT_EQ(ReadWebTokenFile(Path(), text), "is a symbolic link");
    EXPECT_EQ(WriteWebTokenFile(Path(), "new\n"), "is a symbolic link");
    EXPECT_TRUE(fs::is_symlink(Path()));
    EXPECT_EQ(m_folder.read("target"), "kept\n");
    fs::remove(Path());
    for (const NotPlainFile::Kind kind : NotPlainFile::KINDS) {
        const NotPlainFile other(Path(), kind);
        ASSERT_TRUE(other.IsMade()) << other.Name();
        const char* refused = kind == NotPlainFile::Kind::Device ? "is a symbolic link"
                                                                 : "is not a plain file (a pipe, a device or a folder)";
        EXPECT_EQ(ReadWebTokenFile(Path(), text), refused) << other.Name();
        EXPECT_EQ(WriteWebTokenFile(Path(), "new\n"), refused) << other.Name();
        EXPECT_TRUE(other.IsMade()) << other.Name();
        EXPECT_EQ(other.Received(), "") << other.Name();
        fs::remove_all(Path());
    }
    {
        const PipeWithoutWriter pipe(Path());
        EXPECT_EQ(ReadWebTokenFile(Path(), text), "is not a plain file (a pipe, a device or a folder)");
        EXPECT_FALSE(pipe.Opened());
    }
}

// A write that fails on the way leaves the file as it was and nothing beside it.
TEST_F(WebTokenFileTest, AFailedWriteLeavesTheOldFileAndNoPart)
{
    ASSERT_EQ(WriteWebTokenFile(Path(), "old\n"), "");
    const std::vector<std::string> before = FilesIn(m_folder.path());
    {
        const ScopedFileSizeLimit limit(4096);
        EXPECT_EQ(WriteWebTokenFile(Path(), std::string(8192, 'x')).rfind("can not be written: ", 0), 0u);
    }
    EXPECT_EQ(m_folder.read("Tokens"), "old\n");
    EXPECT_EQ(FilesIn(m_folder.path()), before);
}

// The user archive "mainp.pn": what unzip sees of a written one, and reading foreign and
// hand-made ones line by line.
#include "ArchiveTestTools.h"
#include "CUserArchive.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace archivetest;

namespace {

// Each test gets a fresh program folder and collects the trace it writes.
class UserArchive : public ::testing::Test {
protected:
    std::string path() const { return program.file("Temp/mainp.pn"); }

    // An archive made by the zip command with one entry holding `text`.
    std::string MakeWithZip(const std::string& text, const std::string& entry = "password.pn")
    {
        // The entry file is written into the work folder, and an earlier made.pn is removed so zip
        // builds a new archive instead of adding to the old one.
        const std::string folder = program.file("work");
        WriteFile(folder + "/" + entry, text);
        fs::remove(folder + "/made.pn");
        // With -z, zip reads the archive comment from standard input, here "PASSWORDS".
        Shell("cd " + Quote(folder) + " && echo PASSWORDS | zip -q -z made.pn " + Quote(entry));
        return folder + "/made.pn";
    }

    std::vector<std::string> Read(const std::string& archive, bool* ok = nullptr)
    {
        std::vector<std::string> lines;
        // Read passes each user line to the callback and returns whether the archive and its entry
        // could be read.
        const bool read = CUserArchive::Read(archive, [&](const char* line) { lines.push_back(line); });
        if (ok)
            *ok = read;
        return lines;
    }

    TempProgramFolder program;
    TraceCollector trace;
};

TEST_F(UserArchive, WritesTheFixedFormat)
{
    const std::vector<UserRecord> users = {{"Administrator", "", "1,2,3"}, {"anna", "s3cret", "2"}, {"ben", "x y", ""}};
    ASSERT_TRUE(CUserArchive::Write(path(), users));
    // Owner read and write only.
    EXPECT_EQ(Permissions(path()), 0600u);
    EXPECT_NE(Shell("unzip -z " + Quote(path())).find("\nPASSWORDS"), std::string::npos);
    EXPECT_EQ(ZipTool("names " + Quote(path())), "password.pn\n");
    EXPECT_NE(ZipTool("info " + Quote(path()) + " password.pn").find(" 8 0 0"), std::string::npos);
    // One line per user, "password=name,password,rights" ending in "\r\n"; an empty password gives
    // two commas in a row.
    EXPECT_EQ(Shell("unzip -p " + Quote(path()) + " password.pn"),
              "password=Administrator,,1,2,3\r\npassword=anna,s3cret,2\r\npassword=ben,x y,\r\n");
    EXPECT_EQ(Read(path()), (std::vector<std::string>{"password=Administrator,,1,2,3", "password=anna,s3cret,2",
                                                      "password=ben,x y,"}));
}

TEST_F(UserArchive, NoUsersGiveAnEmptyEntry)
{
    // With no users the entry still exists, and reading it gives no lines and succeeds.
    ASSERT_TRUE(CUserArchive::Write(path(), {}));
    EXPECT_EQ(ZipTool("names " + Quote(path())), "password.pn\n");
    bool ok = false;
    EXPECT_EQ(Read(path(), &ok), std::vector<std::string>{});
    EXPECT_TRUE(ok);
}

TEST_F(UserArchive, WriteFailuresAreReportedAndKeepTheOldArchive)
{
    ASSERT_TRUE(CUserArchive::Write(path(), {{"anna", "old", "1"}}));
    const std::string old = ReadFile(path());
    // A line that could not be read back as written is never saved.
    for (const UserRecord& bad : {UserRecord{"an,na", "pw", "1"}, UserRecord{"anna", "p,w", "1"},
                                  UserRecord{"anna", "pw\r\npassword=evil,,1", "1"}, UserRecord{"anna", "pw", "1\n2"}}) {
        // A bad record fails the whole write, so the good record before it is not written either,
        // and the file stays byte for byte the same.
        EXPECT_FALSE(CUserArchive::Write(path(), {{"ben", "", "1"}, bad})) << bad.name << "/" << bad.password;
        EXPECT_EQ(ReadFile(path()), old);
    }
    EXPECT_FALSE(CUserArchive::Write(program.file("Missing/mainp.pn"), {{"anna", "", "1"}}));
    EXPECT_EQ(TemporaryFilesBeside(path()), std::vector<std::string>{});
}

TEST_F(UserArchive, ReadsForeignLineEnds)
{
    // 5000 characters of password, so the line is longer than LINE_LIMIT; only its first
    // LINE_LIMIT characters come back, and the next line is still read.
    const std::string tooLong = "password=long," + std::string(5000, 'p') + ",1";
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"CR LF", "password=a,,1\r\npassword=b,,2\r\n", {"password=a,,1", "password=b,,2"}},
        {"LF only", "password=a,,1\npassword=b,,2\n", {"password=a,,1", "password=b,,2"}},
        {"CR only", "password=a,,1\rpassword=b,,2\r", {"password=a,,1", "password=b,,2"}},
        {"blank lines", "\r\n\r\npassword=a,,1\r\n\n\n", {"password=a,,1"}},
        {"last line without line end", "password=a,,1\r\npassword=b,,2", {"password=a,,1", "password=b,,2"}},
        {"leading blanks", "  password=a,,1\r\n", {"  password=a,,1"}},
        {"other commands", "password=a,,1\r\nupdate=reboot\r\ndoc*save=c:\\x.pn\r\n; note\r\n", {"password=a,,1"}},
        {"a line longer than the buffer", tooLong + "\r\npassword=b,,2\r\n",
         {tooLong.substr(0, CUserArchive::LINE_LIMIT), "password=b,,2"}},
    };
    for (const Case& c : cases) {
        trace.clear();
        bool ok = false;
        // Lines that are not "password=" lines (update, doc*save, the "; note" comment) are
        // dropped, and leading blanks are kept as they are.
        EXPECT_EQ(Read(MakeWithZip(c.text), &ok), c.lines) << c.what;
        EXPECT_TRUE(ok) << c.what;
    }
    EXPECT_TRUE(trace.contains("not a user line"));
}

TEST_F(UserArchive, MissingPiecesReadNothing)
{
    bool ok = true;
    // A missing archive and an archive without the entry both give no lines and report failure.
    EXPECT_EQ(Read(program.file("Temp/none.pn"), &ok), std::vector<std::string>{});
    EXPECT_FALSE(ok);
    EXPECT_EQ(Read(MakeWithZip("password=a,,1\r\n", "other.pn"), &ok), std::vector<std::string>{});
    EXPECT_FALSE(ok);
    // The entry's name is found in any letter case.
    EXPECT_EQ(Read(MakeWithZip("password=a,,1\r\n", "PASSWORD.PN"), &ok), std::vector<std::string>{"password=a,,1"});
    EXPECT_TRUE(ok);
}

}  // namespace

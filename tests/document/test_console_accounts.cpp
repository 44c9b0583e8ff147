// The project's users as the console's login sees them: the check of a name and password, the
// administrator as the table marks him, the credential stamp that a password change renews and a
// project load keeps where user and password stay, and the warning of an administrator without
// password while the console asks for a login.
#include "CConsoleAccounts.h"
#include "ArchiveTestTools.h"
#include "CapturedStderr.h"
#include "DocumentTestFixture.h"

using namespace doctest;

namespace {

// Fixture that starts each test from a new document holding three users: Administrator with
// password root over layers 1-32, bob with secret on layer 2, and eve with an empty password on
// layer 3.
class ConsoleAccountsTest : public DocumentTest {
protected:
    // The base SetUp runs first because Doc() depends on it; OnNewDocument clears the project
    // before the users are entered, and eve, entered last, becomes the window's current user.
    void SetUp() override
    {
        DocumentTest::SetUp();
        Doc().OnNewDocument();
        Line("password=Administrator,root,1-32");
        Line("password=bob,secret,2");
        Line("password=eve,,3");
    }
    // OnLoad takes the line's address as a long; the pointer is only valid for the duration of
    // this call.
    void Line(const std::string& line) { Doc().OnLoad(0, reinterpret_cast<long>(line.c_str())); }
    CUserTable& Users() { return Doc().GetUserTable(); }
    // The user must exist, because Find's result is dereferenced without a check.
    uint64_t Stamp(const std::string& name) { return Users().Find(name)->credentialStamp; }
    // A session counts as live while Current still answers for the name together with the stamp
    // that was taken at login.
    bool LoggedIn(const std::string& name, uint64_t stamp) { return m_accounts.Current(name, stamp).has_value(); }

    // A project file of user lines, opened.
    void Open(const std::string& lines)
    {
        const std::string path = m_folder.file("Projects/users.pn");
        archivetest::WriteFile(path, lines);
        ASSERT_TRUE(Doc().OnOpenDocument(path.c_str()));
    }

    // Built from the same document's user table when the fixture is constructed, before SetUp
    // runs; the tests depend on it seeing every later change to that table.
    CConsoleAccounts m_accounts{Doc().GetUserTable()};
};

// Check matches name and password exactly: a changed case, a trailing space, an empty password
// against a set one, or an unknown name all fail, while eve's empty password matches an empty
// entry.
TEST_F(ConsoleAccountsTest, ChecksNameAndPasswordAndMarksTheTablesAdministrator)
{
    struct Case {
        const char* name;
        const char* password;
        bool passed;
    };
    for (const Case& c : {Case{"bob", "secret", true}, Case{"bob", "secreT", false}, Case{"bob", "secret ", false},
                          Case{"bob", "", false}, Case{"Bob", "secret", false}, Case{"eve", "", true},
                          Case{"nobody", "", false}, Case{"Administrator", "root", true}})
        EXPECT_EQ(m_accounts.Check(c.name, c.password).has_value(), c.passed) << c.name << "," << c.password;

    // The window's current user is the last one entered; the administrator is the marked entry.
    ASSERT_EQ(Users().GetCurrentUserName(), "eve");
    // Check returns the user together with its stamp; bob's layer "2" becomes the mask 0x2, one
    // bit per layer.
    const auto admin = m_accounts.Check("Administrator", "root");
    EXPECT_TRUE(admin->user.administrator);
    const auto bob = m_accounts.Check("bob", "secret");
    EXPECT_FALSE(bob->user.administrator);
    EXPECT_EQ(bob->user.layers, 0x2u);
    EXPECT_EQ(bob->stamp, Stamp("bob"));
}

// Layers 1 and 2 give the mask 0x3 and keep the stamp; only a different password, given by a line
// or by SetPassword, ends the session, and removing a user and entering it again yields a new
// stamp.
TEST_F(ConsoleAccountsTest, OnlyAChangedPasswordRenewsTheStamp)
{
    const uint64_t bob = m_accounts.Check("bob", "secret")->stamp;
    Line("password=bob,secret,1,2");
    EXPECT_TRUE(LoggedIn("bob", bob)) << "the same password with other layers keeps the session";
    EXPECT_EQ(m_accounts.Current("bob", bob)->layers, 0x3u);
    Line("password=bob,other,2");
    EXPECT_FALSE(LoggedIn("bob", bob));

    const uint64_t eve = Stamp("eve");
    CUserTable::SetPassword(*Users().Find("eve"), "");
    EXPECT_TRUE(LoggedIn("eve", eve));
    CUserTable::SetPassword(*Users().Find("eve"), "new");
    EXPECT_FALSE(LoggedIn("eve", eve));

    const uint64_t admin = Stamp("Administrator");
    Users().Remove(Users().Find("eve"));
    Line("password=eve,new");
    EXPECT_NE(Stamp("eve"), eve) << "a user entered anew is a new credential";
    EXPECT_TRUE(LoggedIn("Administrator", admin));
}

// Administrator comes back with the same password and keeps its session; bob's password changed
// and eve is missing from the file, so both lose theirs.
TEST_F(ConsoleAccountsTest, AProjectLoadKeepsOnlyUsersWithTheSamePassword)
{
    const uint64_t admin = Stamp("Administrator"), bob = Stamp("bob"), eve = Stamp("eve");
    Open("password=Administrator,root,1\r\npassword=bob,changed,2\r\n");
    EXPECT_TRUE(LoggedIn("Administrator", admin));
    EXPECT_FALSE(LoggedIn("bob", bob));
    EXPECT_FALSE(LoggedIn("eve", eve));

    Doc().OnNewDocument();
    EXPECT_FALSE(LoggedIn("Administrator", admin)) << "the new project's administrator has no password";
}

// The warning depends on both conditions: ConsoleLogin set to "1" together with a password-less
// Administrator. With the login off, or with only a non-administrator lacking a password, nothing
// is reported on stderr or in the trace.
TEST_F(ConsoleAccountsTest, AnAdministratorWithoutPasswordIsWarnedOfAtEachOpenWithTheLoginAsked)
{
    struct Case {
        const char* project;
        const char* consoleLogin;
        bool warns;
    };
    for (const Case& c : {Case{"password=Administrator,,1\r\n", "1", true},
                          Case{"password=Administrator,,1\r\n", "0", false},
                          Case{"password=Administrator,pw,1\r\npassword=bob,,2\r\n", "1", false}}) {
        // The setting is written before Open, since the check runs when the project is opened.
        CSettingsProfile::WriteString(CSettingsProfile::SECTION, "ConsoleLogin", c.consoleLogin);
        // Both captures start before Open so that they see whatever the open reports.
        CapturedStderr stderrText;
        TraceCollector trace;
        Open(c.project);
        const bool onStderr = stderrText.Text().find("administrator Administrator has no password") != std::string::npos;
        EXPECT_EQ(onStderr, c.warns) << c.project << c.consoleLogin;
        EXPECT_EQ(trace.contains("administrator Administrator has no password"), c.warns) << c.project;
    }
}

}  // namespace

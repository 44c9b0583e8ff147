// The login dialog, the administrator rule and the login when a project is first shown.
#include "CEnterPasswordDlg.h"
#include "../document/DocumentTestFixture.h"
#include "LoginProcedure.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace doctest;

namespace {

// One captured call to the document's log function, keeping the message id, the three texts and
// the level, and dropping the other arguments.
struct LoggedEvent {
    int messageId;
    std::string device, text, facility;
    int level;
};
// Shared between RecordEvent and the tests. SetUp empties it, so each test starts with no events,
// and the per-case loop below empties it again before each login.
std::vector<LoggedEvent> g_events;

// Installed as the document's log function in SetUp. Each call appends one LoggedEvent and returns
// 1, so the tests can check which events a login writes and in what order.
int RecordEvent(long, int messageId, const char* device, const char* text, int level, const char* facility, int, int,
                const char*)
{
    g_events.push_back({messageId, device, text, facility, level});
    return 1;
}

// Child widgets are found by object name, which is the control id as a decimal string, so id 1 is
// looked up as "1".
template <typename Widget>
Widget* Find(QWidget& dialog, int id)
{
    return dialog.findChild<Widget*>(QString::number(id));
}

// Base for the tests of the login dialog and of RunFirstLogin, each running against a fresh
// document with logging captured.
class Login : public DocumentTest {
protected:
    void SetUp() override
    {
        // The base fixture runs first, because the log function and the logging options are set on
        // the document it provides.
        DocumentTest::SetUp();
        g_events.clear();
        Doc().m_pfnLog = &RecordEvent;
        Doc().SetLoggingOptions(1);
    }
    void Users(std::initializer_list<const char*> lines)
    {
        // The table is emptied first, so it holds exactly the given "name,password,layers" lines
        // in the given order.
        Users().Clear();
        for (const char* line : lines)
            Load(std::string("password=") + line);
    }
    CUserTable& Users() { return Doc().GetUserTable(); }
    void Layers(std::initializer_list<int> numbers)
    {
        for (int number : numbers)
            Load("layer=" + std::to_string(number + 1) + ",L" + std::to_string(number) + ",,0xffffff,,");
    }

    // Types into the open dialog and presses OK.
    static void Submit(CEnterPasswordDlg& dialog, const char* password, const char* name = "")
    {
        Find<QLineEdit>(dialog, CEnterPasswordDlg::IDC_USER_NAME)->setText(name);
        Find<QLineEdit>(dialog, CEnterPasswordDlg::IDC_PASSWORD)->setText(password);
        Find<QPushButton>(dialog, IDOK)->click();
    }
    // Answers the modal login dialog, once it runs, with the passwords in turn; nullptr = close.
    static void AnswerDialog(std::vector<const char*> passwords)
    {
        // The zero-delay timer runs the lambda only once the event loop turns, that is, inside the
        // modal loop that RunFirstLogin starts. The passwords are therefore captured by value.
        QTimer::singleShot(0, [passwords] {
            auto* dialog = dynamic_cast<CEnterPasswordDlg*>(QApplication::activeModalWidget());
            // A failed assertion here ends only the lambda. The test then sees the dialog left
            // unanswered.
            ASSERT_NE(dialog, nullptr);
            for (const char* password : passwords) {
                // A null entry presses Close application instead of typing, which is how a test
                // cancels the login.
                if (!password)
                    Find<QPushButton>(*dialog, CEnterPasswordDlg::IDC_CLOSE_APPLICATION)->click();
                else
                    Submit(*dialog, password);
            }
        });
    }
};

TEST_F(Login, OnlyTheUserNamedAdministratorIsAdministrator)
{
    // Only the exact name "Administrator" grants administrator rights: a lower-case
    // "administrator" and full rights 1-32 are not enough.
    Users({"Administrator,admin,1-32", "Operator,op,1", "administrator,lower,1-32", "Few,few,1"});
    struct Case {
        const char* password;
        const char* user;
        bool administrator;
    };
    const Case cases[] = {
        {"admin", "Administrator", true},
        {"op", "Operator", false},
        {"lower", "administrator", false},
        {"few", "Few", false},
    };
    for (const Case& c : cases) {
        // A fresh dialog for each case. It has no name field, so the password alone picks the
        // user.
        CEnterPasswordDlg dialog(nullptr, Doc());
        dialog.open();
        Submit(dialog, c.password);
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.user;
        EXPECT_EQ(Users().GetCurrentUserName(), c.user);
        EXPECT_EQ(Doc().IsAdministrator(), c.administrator) << c.user;
    }
    Users().Clear();
    EXPECT_FALSE(Doc().IsAdministrator());  // nobody logged in
}

TEST_F(Login, WrongPasswordKeepsTheDialogOpenUntilTheRightOne)
{
    Users({"Administrator,admin,1", "Operator,Secret,1"});
    CEnterPasswordDlg dialog(nullptr, Doc());
    dialog.open();
    EXPECT_FALSE(dialog.IsLoginFailedShown());
    // The wrong passwords include a different case, a trailing space and an empty text, so the
    // comparison is exact.
    for (const char* wrong : {"secret", "Secret ", "", "admin2"}) {
        Submit(dialog, wrong);
        EXPECT_TRUE(dialog.isVisible()) << wrong;
        EXPECT_TRUE(dialog.IsLoginFailedShown()) << wrong;
        // The typed text stays in the field after a failure, so the user can correct it.
        EXPECT_EQ(Find<QLineEdit>(dialog, CEnterPasswordDlg::IDC_PASSWORD)->text().toStdString(), wrong);
        EXPECT_EQ(Users().GetCurrentUserName(), "Operator");  // the last line's user, untouched
    }
    Submit(dialog, "admin");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Users().GetCurrentUserName(), "Administrator");
    EXPECT_TRUE(m_boxes.texts.empty());
    EXPECT_FALSE(m_trace.contains("admin"));  // typed texts never traced
}

TEST_F(Login, WithNamesShownNameAndPasswordMustBothMatch)
{
    // Both users share one password, so only the name tells them apart. The true argument makes
    // the dialog show the name field.
    Users({"Administrator,same,1", "Operator,same,1"});
    CEnterPasswordDlg dialog(nullptr, Doc(), true);
    dialog.open();
    EXPECT_TRUE(Find<QLineEdit>(dialog, CEnterPasswordDlg::IDC_USER_NAME)->isVisible());
    // The name comparison is case-sensitive: "operator" is refused while "Operator" is accepted.
    Submit(dialog, "same", "operator");
    EXPECT_TRUE(dialog.IsLoginFailedShown());
    Submit(dialog, "same", "Operator");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Users().GetCurrentUserName(), "Operator");
}

TEST_F(Login, WithoutNamesTheFirstUserWithThePasswordIsTaken)
{
    // Both lines have the same password. Operator comes first in the table, so he is the one
    // chosen.
    Users({"Operator,same,1", "Administrator,same,1"});
    CEnterPasswordDlg dialog(nullptr, Doc());
    dialog.open();
    EXPECT_FALSE(Find<QLineEdit>(dialog, CEnterPasswordDlg::IDC_USER_NAME)->isVisible());
    Submit(dialog, "same");
    EXPECT_EQ(Users().GetCurrentUserName(), "Operator");
}

TEST_F(Login, OnlyCloseApplicationCancels)
{
    Users({"Administrator,admin,1"});
    CEnterPasswordDlg dialog(nullptr, Doc());
    dialog.open();
    // Neither Escape nor the window's close ends the dialog, so the user cannot slip past the
    // login.
    dialog.reject();  // Escape
    dialog.close();   // the window's close
    EXPECT_TRUE(dialog.isVisible());
    Find<QPushButton>(dialog, CEnterPasswordDlg::IDC_CLOSE_APPLICATION)->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(Login, CloseApplicationCanBeHiddenBySetting)
{
    // The setting must be written before the dialog is built, because the test reads the button's
    // visibility straight after open.
    CSettingsProfile::WriteInt(CPNDoc::SETTINGS, CEnterPasswordDlg::HIDE_CLOSE_SETTING, 1);
    CEnterPasswordDlg dialog(nullptr, Doc());
    dialog.open();
    EXPECT_FALSE(Find<QPushButton>(dialog, CEnterPasswordDlg::IDC_CLOSE_APPLICATION)->isVisible());
    EXPECT_TRUE(Find<QPushButton>(dialog, IDOK)->isVisible());
}

TEST_F(Login, NoLoginWhenNotRequired)
{
    // The only user has an empty password, so no login is required. RunFirstLogin succeeds without
    // a dialog and writes no event.
    Users({"Administrator,,1"});
    ASSERT_FALSE(Users().IsLoginRequired());
    EXPECT_TRUE(RunFirstLogin(Doc(), nullptr, -1, {}));
    EXPECT_TRUE(g_events.empty());
}

TEST_F(Login, AutologinTakesTheFirstUserWithoutPassword)
{
    // Guest is the first user with an empty password, so autologin picks him over Other. His
    // rights 2-3 cover layer numbers 1 and 2, because of the n+1 numbering in Layers.
    Users({"Administrator,admin,1", "Guest,,2-3", "Other,,1"});
    Layers({0, 1, 2});
    Doc().SetAutologin(true);
    std::vector<bool> hidden;  // menuToo per call
    LoginFrame frame;
    frame.hideBars = [&](bool menuToo) { hidden.push_back(menuToo); };
    frame.restoreBars = [&](bool) { ADD_FAILURE() << "autologin restores nothing"; };
    // The noted layer 0 lies outside Guest's rights, so layer 1 is shown instead. Only the object
    // bar is hidden.
    EXPECT_TRUE(RunFirstLogin(Doc(), nullptr, 0, frame));
    EXPECT_EQ(Users().GetCurrentUserName(), "Guest");
    EXPECT_EQ(Doc().GetLayerList().GetActiveLayerNumber(), 1);  // noted layer 0 not his
    EXPECT_EQ(hidden, std::vector<bool>{false});  // the object bar only: the menu stays
    EXPECT_TRUE(g_events.empty());  // autologin is not logged
}

TEST_F(Login, DialogLoginLogsAndShowsTheUsersLayer)
{
    Users({"Administrator,admin,1-3", "Operator,op,2-3"});
    Layers({0, 1, 2});
    // Every user here has a password, so even with autologin on, the dialog runs.
    Doc().SetAutologin(true);  // every user has a password: the dialog runs
    struct Case {
        const char* password;
        int noted;
        int shown;
        const char* user;
    };
    // Operator's 2-3 covers numbers 1 and 2. A noted 2 is kept, a noted 0 falls back to 1, and the
    // Administrator with no noted layer (-1) gets 0.
    const Case cases[] = {
        {"op", 2, 2, "Operator"},
        {"op", 0, 1, "Operator"},
        {"admin", -1, 0, "Administrator"},
    };
    for (const Case& c : cases) {
        g_events.clear();
        // A successful login clears the flag, so each case sets it again.
        Users().SetLoginRequired(true);
        // The wrong password first: exactly two events are expected, so a failed attempt writes
        // nothing.
        AnswerDialog({"wrong", c.password});
        EXPECT_TRUE(RunFirstLogin(Doc(), nullptr, c.noted, {}));
        EXPECT_EQ(Users().GetCurrentUserName(), c.user);
        EXPECT_EQ(Doc().GetLayerList().GetActiveLayerNumber(), c.shown);
        EXPECT_FALSE(Users().IsLoginRequired());
        ASSERT_EQ(g_events.size(), 2u);
        EXPECT_EQ(g_events[0].text, "User logged out");
        const LoggedEvent& in = g_events[1];
        EXPECT_EQ(in.messageId, 2);
        EXPECT_EQ(in.device, "Application");
        EXPECT_EQ(in.text, "User logged in");
        EXPECT_EQ(in.level, 0);
        EXPECT_EQ(in.facility, std::string("User ") + c.user + " logged in");
    }
}

TEST_F(Login, LoginIsNotLoggedWhenTheOptionIsOff)
{
    Users({"Administrator,admin,1"});
    // The value lacks the bit that SetUp's value 1 sets, and with that bit cleared the login is
    // not logged.
    Doc().SetLoggingOptions(0x2);
    AnswerDialog({"admin"});
    EXPECT_TRUE(RunFirstLogin(Doc(), nullptr, -1, {}));
    EXPECT_TRUE(g_events.empty());
}

TEST_F(Login, CancelledLoginEndsTheProgram)
{
    Users({"Administrator,admin,1"});
    int exits = 0;
    LoginFrame frame;
    frame.exitProgram = [&] { ++exits; };
    // One wrong password, then Close application. RunFirstLogin then returns false, calls
    // exitProgram once and leaves the login still required.
    AnswerDialog({"wrong", nullptr});
    EXPECT_FALSE(RunFirstLogin(Doc(), nullptr, -1, frame));
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(Users().IsLoginRequired());
}

TEST_F(Login, UserWithoutLayersIsToldSo)
{
    // Rights "0" grant no layer. The user is still logged in, but RunFirstLogin fails, shows a
    // message and activates no layer.
    Users({"Administrator,admin,1", "Nobody,none,0"});
    Layers({0});
    AnswerDialog({"none"});
    EXPECT_FALSE(RunFirstLogin(Doc(), nullptr, 0, {}));
    EXPECT_EQ(Users().GetCurrentUserName(), "Nobody");
    EXPECT_TRUE(m_boxes.Shown("No Access Layers are configured!"));
    EXPECT_EQ(Doc().GetLayerList().GetActiveLayerNumber(), -1);
}

}  // namespace

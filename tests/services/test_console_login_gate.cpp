// The console's login, line by line on this thread as on the user-interface thread: the login
// line and its answers, lines before a login (they reach no object and change no state), and a
// session logged out when its user's password changes.
#include "ConsoleLoginGate.h"
#include "ConsoleLoginLine.h"
#include "FakeConsoleAccounts.h"
#include "TelnetTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using telnettest::ConsoleTree;

// Each test gets a tree with Fader1, Page1 and Page1*Knob1 under it, and a session state that asks
// for a login; lines run through RunConsoleLine against the fake accounts and the every-layer
// project.
class ConsoleLoginGateTest : public ::testing::Test {
protected:
    ConsoleLoginGateTest()
    {
        // Fader1 starts at gain 3, so finding "3" later shows that no set got through.
        m_tree.Add("Fader1").values["gain"] = "3";
        m_tree.Add("Page1");
        // On every layer, so that the logins' rights are not what the tests see.
        m_tree.Object("Fader1").m_dwLayers = m_tree.Object("Page1").m_dwLayers = ~uint32_t(0);
        // Knob1 is a child of Page1, reached by the path "Page1*Knob1"; its requests count in
        // Requests beside Fader1's.
        m_tree.Add("Page1*Knob1", "Page1").values["gain"] = "4";
        // With loginRequired set, every line passes the gate; the last test clears it to run lines
        // ungated.
        m_state.loginRequired = true;
    }

    // Every call shares m_state and m_login, so consecutive Runs in a test behave as lines of one
    // session.
    std::string Run(const std::string& line) { return RunConsoleLine(&m_tree.root, &m_accounts, &m_project, line, m_state, m_login); }

    // Only the two leaf objects are counted, not Page1; a sum of zero shows that no line reached
    // an object.
    int Requests() { return m_tree.Object("Fader1").requests + m_tree.Object("Page1*Knob1").requests; }

    ConsoleTree m_tree;
    telnettest::EveryLayerProject m_project;
    // Collects the trace output, which the login test searches for the password.
    TraceCollector m_trace;
    FakeConsoleAccounts m_accounts;
    TelnetSessionState m_state;
    // Its failed flag tells whether the last login line failed.
    ConsoleSessionLogin m_login;
};

// Every line form before a login: its own object and keyword come back with an empty value, no
// object is asked anything and the session selects nothing.
TEST_F(ConsoleLoginGateTest, LinesBeforeTheLoginReachNothing)
{
    // Each pair is a line and its expected reply: "Fader1*gain=9" comes back as "Fader1*gain="
    // with the value cut, "dir" lists nothing and adds a blank line, and the 200-character name is
    // dropped so only "gain=" remains.
    const std::vector<std::pair<std::string, std::string>> lines = {
        {"Fader1*gain=9", "Fader1*gain=\r\n"},
        {"Fader1*gain=", "Fader1*gain=\r\n"},
        {"Fader1*", "Fader1*\r\n"},
        {"Fader1", "\r\n"},
        {"host:Page1*Knob1*gain=1", "host:Page1*Knob1*gain=\r\n"},
        {"gain=7", "gain=\r\n"},
        {"7", "\r\n"},
        {"", "\r\n"},
        {"..", "\r\n"},
        {"dir", "\r\n\r\n"},
        {"doc*password=bob,x", "doc*password=\r\n"},
        {"doc*login", "doc*\r\n"},
        {std::string(200, 'F') + "*gain=1", "gain=\r\n"},
    };
    for (const auto& [line, reply] : lines) {
        EXPECT_EQ(Run(line), reply) << line;
        // Lines that are not a login, including "doc*login" without '=', never count as a failed
        // login.
        EXPECT_FALSE(m_login.failed) << line;
    }
    EXPECT_EQ(Requests(), 0);
    EXPECT_EQ(m_tree.Object("Fader1").values["gain"], "3");
    EXPECT_TRUE(m_state.object.empty() && m_state.keyword.empty() && m_state.host.empty() && m_state.value.empty());
    EXPECT_FALSE(m_state.user);
    // Even the "doc*password" line reached no account check.
    EXPECT_EQ(m_accounts.checks, 0);
}

TEST_F(ConsoleLoginGateTest, LoginAnswersOneOrZeroAndNeverThePassword)
{
    struct Case {
        const char* line;
        bool passed;
    };
    // All cases run on one session in order, so the single passing login comes last and the
    // failures before it find no user. A trailing comma makes the comma part of the password, so
    // that case fails.
    for (const Case& c : {Case{"doc*login=bob,wrong", false}, Case{"doc*login=bob,", false},
                          Case{"doc*login=nobody,secret", false}, Case{"doc*login=bob", false},
                          Case{"doc*login=,secret", false}, Case{"doc*login=bob,secret,", false},
                          Case{"doc*login=bob,secret", true}}) {
        const std::string reply = Run(c.line);
        EXPECT_EQ(reply, c.passed ? "doc*login=1 \r\n" : "doc*login=0 \r\n") << c.line;
        // The reply never echoes the password, whether the login passes or fails.
        EXPECT_EQ(reply.find("secret"), std::string::npos);
        EXPECT_EQ(m_login.failed, !c.passed) << c.line;
        EXPECT_EQ(m_state.user.has_value(), c.passed) << c.line;
    }
    EXPECT_EQ(m_state.user->name, "bob");
    // Name, layers and administrator flag come from the fake account for bob.
    EXPECT_EQ(m_state.user->layers, 0x2u);
    EXPECT_FALSE(m_state.user->administrator);
    EXPECT_EQ(Run("Fader1*gain=8"), "Fader1*gain=8 \r\n");
    EXPECT_EQ(m_tree.Object("Fader1").values["gain"], "8");
    EXPECT_FALSE(m_trace.contains("secret"));
}

// A failed login leaves the session's user as he was; another user's login starts afresh.
TEST_F(ConsoleLoginGateTest, ALoginOnALoggedInSessionSwitchesOnlyWhenItPasses)
{
    Run("doc*login=bob,secret");
    Run("Fader1*gain=");
    // The failed login answers 0 and keeps both bob and his selected object.
    EXPECT_EQ(Run("doc*login=Administrator,guess"), "doc*login=0 \r\n");
    EXPECT_EQ(m_state.user->name, "bob");
    EXPECT_EQ(m_state.object, "Fader1");
    // The passing login replaces the user and clears the selection.
    EXPECT_EQ(Run("doc*login=Administrator,root"), "doc*login=1 \r\n");
    EXPECT_TRUE(m_state.user->administrator);
    EXPECT_TRUE(m_state.object.empty()) << "nothing selected is carried from one user to the next";
}

TEST_F(ConsoleLoginGateTest, APasswordChangeLogsTheUsersSessionOut)
{
    Run("doc*login=bob,secret");
    EXPECT_EQ(Run("Fader1*gain=5"), "Fader1*gain=5 \r\n");
    // Only the layers change here, not the password, so the session stays logged in.
    m_accounts.users["bob"].layers = 0x6;
    Run("Fader1*gain=");
    EXPECT_EQ(m_state.user->layers, 0x6u) << "the user's layers are looked up at every line";

    // After the password change, the next line is answered as before a login: value cut, user and
    // selection cleared, no request, gain still 5.
    m_accounts.ChangePassword("bob", "other");
    const int before = Requests();
    EXPECT_EQ(Run("Fader1*gain=6"), "Fader1*gain=\r\n");
    EXPECT_FALSE(m_state.user);
    EXPECT_TRUE(m_state.object.empty());
    EXPECT_EQ(Requests(), before);
    EXPECT_EQ(m_tree.Object("Fader1").values["gain"], "5");
    EXPECT_EQ(Run("doc*login=bob,other"), "doc*login=1 \r\n");
}

TEST_F(ConsoleLoginGateTest, WithoutTheLoginAskedLinesRunAsAlways)
{
    m_state.loginRequired = false;
    EXPECT_EQ(Run("Fader1*gain=9"), "Fader1*gain=9 \r\n");
    EXPECT_EQ(Run("doc*login=bob,secret"), "doc*login=\r\n") << "the root knows no such keyword";
    // Ungated, the login line never consults the accounts.
    EXPECT_EQ(m_accounts.checks, 0);
}

// The name ends at the first comma after "doc*login=", and the rest is the password, commas
// included. An empty password parses, but an empty name or a missing comma does not. The prefix
// must match exactly: no host, no extra letters, same case.
TEST(ConsoleLoginLine, CutsNameAndPassword)
{
    struct Case {
        const char* line;
        bool parsed;
        const char* name;
        const char* password;
    };
    for (const Case& c : {Case{"doc*login=bob,pw", true, "bob", "pw"}, Case{"doc*login=bob,", true, "bob", ""},
                          Case{"doc*login=bob,a,b=c*d", true, "bob", "a,b=c*d"}, Case{"doc*login=bob", false, "", ""},
                          Case{"doc*login=,pw", false, "", ""}, Case{"doc*login=", false, "", ""},
                          Case{"doc*logins=bob,pw", false, "", ""}, Case{"h:doc*login=bob,pw", false, "", ""},
                          Case{"Doc*login=bob,pw", false, "", ""}}) {
        // A new ConsoleLoginLine for each case shows that a rejected line leaves name and password
        // empty.
        ConsoleLoginLine login;
        EXPECT_EQ(ParseConsoleLogin(c.line, login), c.parsed) << c.line;
        EXPECT_EQ(login.name, c.name) << c.line;
        EXPECT_EQ(login.password, c.password) << c.line;
    }
}

}  // namespace

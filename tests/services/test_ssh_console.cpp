// The SSH console's own parts: the keys' file (its lines, its mode, a key listed for one user and
// not another), the host key made at the first start and served again, the channel's bytes as the
// line editor takes them (line ends, erase, echo, across reads), and the key login through the
// console's gate (no password guess; an unknown user does not log in).
#include "ConsoleLoginGate.h"
#include "FakeConsoleAccounts.h"
#include "SshAuthorizedKeys.h"
#include "SshHostKey.h"
#include "SshLineInput.h"
#include "TelnetTestSupport.h"
#include "TestSupport.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

SshKeyPtr NewKey()
{
    ssh_key key = nullptr;
    EXPECT_EQ(ssh_pki_generate(SSH_KEYTYPE_ED25519, 0, &key), SSH_OK);
    return SshKeyPtr(key);
}

std::string PublicText(ssh_key key)
{
    char* base64 = nullptr;
    EXPECT_EQ(ssh_pki_export_pubkey_base64(key, &base64), SSH_OK);
    std::string text = std::string("ssh-ed25519 ") + base64;
    ssh_string_free_char(base64);
    return text;
}

mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

class SshAuthorizedKeysTest : public ::testing::Test {
protected:
    SshKeyPtr m_bobKey = NewKey();
    SshKeyPtr m_otherKey = NewKey();
    TempProgramFolder m_folder;
};

TEST_F(SshAuthorizedKeysTest, ReadsLinesAndListsAKeyForItsUserAlone)
{
    const std::string bob = PublicText(m_bobKey.get());
    struct Case {
        std::string text;
        std::string error;  // empty: the file reads, and lists bob's key for bob alone
    };
    const std::vector<Case> cases = {
        {"bob " + bob + "\n", ""},
        {"# users' keys\n\n   \nbob " + bob + " bob@laptop and more\r\n", ""},
        {"bob " + bob, ""},
        {"bob ssh-ed25519\n", "line 1: is not `<project user> <key type> <base64 key>`"},
        {"bob\n", "line 1: is not `<project user> <key type> <base64 key>`"},
        {"bob ssh-unknown AAAA\n", "line 1: the key type 'ssh-unknown' is not known"},
        {"bob " + bob + "\nbob ssh-ed25519 not-base64\n", "line 2: the key does not read as a ssh-ed25519 key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SshAuthorizedKeys keys;
        EXPECT_EQ(keys.Parse(c.text), c.error);
        const bool reads = c.error.empty();
        EXPECT_EQ(keys.Lists("bob", m_bobKey.get()), reads);  // a file that does not read lists nothing
        EXPECT_FALSE(keys.Lists("Administrator", m_bobKey.get()));
        EXPECT_FALSE(keys.Lists("bob", m_otherKey.get()));
        EXPECT_FALSE(keys.Lists("Bob", m_bobKey.get()));
    }
}

TEST_F(SshAuthorizedKeysTest, OnlyAFileOfItsOwnerAloneReads)
{
    m_folder.write("keys", "bob " + PublicText(m_bobKey.get()) + "\n");
    const std::string file = m_folder.file("keys");
    for (const mode_t mode : {0600, 0400, 0640, 0604, 0620, 0602}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        SshAuthorizedKeys keys;
        const std::string error = keys.Load(file);
        const bool ownerAlone = (mode & 077) == 0;
        EXPECT_EQ(error.empty(), ownerAlone) << error;
        EXPECT_EQ(keys.Lists("bob", m_bobKey.get()), ownerAlone);
    }
}

TEST(SshHostKeyTest, MadeAtTheFirstLoadForItsOwnerAloneAndServedAgain)
{
    TempProgramFolder folder;
    SshHostKey made;
    ASSERT_EQ(made.Load(""), "");
    const std::string file = folder.file(SshHostKey::MADE_FILE);
    EXPECT_EQ(made.File(), file);
    EXPECT_EQ(ModeOf(file), 0600u);
    EXPECT_EQ(ModeOf(folder.file("Certificates")), 0700u);
    EXPECT_EQ(made.Fingerprint().rfind("SHA256:", 0), 0u) << made.Fingerprint();
    SshHostKey again;
    ASSERT_EQ(again.Load(""), "");
    EXPECT_EQ(again.Fingerprint(), made.Fingerprint());
    EXPECT_TRUE(again.Take());

    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    SshHostKey readable;
    EXPECT_EQ(readable.Load(""), "may be read by others (mode 0640): only its owner may (chmod 600)");
    EXPECT_FALSE(readable.Take());
}

TEST(SshLineInputTest, LineEndsEraseAndEcho)
{
    struct Case {
        std::vector<std::string> reads;  // the channel's reads, one after another
        bool terminal;
        std::vector<std::string> lines;
        std::string echo;  // with a terminal
    };
    const std::vector<Case> cases = {
        {{"a\rb\nc\r\nd"}, false, {"a", "b", "c"}, ""},
        {{"\r\n\r\n"}, false, {"", ""}, ""},
        {{"\n\n"}, false, {"", ""}, ""},
        {{"\r\r"}, false, {"", ""}, ""},
        {{"a\r", "\nb\r"}, false, {"a", "b"}, ""},  // CR LF split across two reads
        {{"a\n", "\rb\n"}, false, {"a", "", "b"}, ""},
        {{"ab\x7f\r"}, true, {"a"}, "ab\b \b\r\n"},
        {{"ab\b\r"}, true, {"a"}, "ab\b \b\r\n"},
        {{"x\x1b[A\x01y\n"}, true, {"x[A\x01y"}, "x[Ay\r\n"},  // control bytes are not echoed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.reads));
        SshLineInput input;
        TelnetLineEditor editor;
        std::vector<std::string> lines;
        std::string echo;
        for (const std::string& read : c.reads)
            input.Feed(read.data(), read.size(), editor,
                       [&](const std::string& line, bool) { lines.push_back(line); },
                       c.terminal ? &echo : nullptr);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(echo, c.echo);
    }
}

class SshKeyLoginTest : public ::testing::Test {
protected:
    SshKeyLoginTest()
    {
        m_tree.Add("Fader1").values["gain"] = "3";
        m_tree.Object("Fader1").m_dwLayers = ~uint32_t(0);
        m_state.loginRequired = true;
    }
    std::string Run(const std::string& line)
    {
        return RunConsoleLine(&m_tree.root, &m_accounts, &m_project, line, m_state, m_login);
    }

    telnettest::ConsoleTree m_tree;
    telnettest::EveryLayerProject m_project;
    FakeConsoleAccounts m_accounts;
    TelnetSessionState m_state;
    ConsoleSessionLogin m_login;
};

TEST_F(SshKeyLoginTest, AVouchedUserLogsInWithoutAGuessAndTheLineAfterRuns)
{
    struct Case {
        std::string user;
        bool loggedIn;
    };
    for (const Case& c : {Case{"bob", true}, Case{"nobody", false}, Case{"Bob", false}}) {
        SCOPED_TRACE(c.user);
        m_state = TelnetSessionState{};
        m_state.loginRequired = true;
        m_login = ConsoleSessionLogin{};
        m_login.keyUser = c.user;
        // The line handed with the vouched user does not run: it may be anything.
        EXPECT_EQ(Run("Fader1*gain=9"), ConsoleLoginReply(c.loggedIn));
        EXPECT_EQ(m_state.user.has_value(), c.loggedIn);
        EXPECT_FALSE(m_login.failed);  // no password was tried
        EXPECT_TRUE(m_login.keyUser.empty());
        EXPECT_EQ(m_accounts.checks, 0);
        EXPECT_EQ(m_tree.Object("Fader1").values["gain"], "3");
        EXPECT_EQ(Run("Fader1*gain="), c.loggedIn ? "Fader1*gain=3 \r\n" : "Fader1*gain=\r\n");
    }
}

}  // namespace

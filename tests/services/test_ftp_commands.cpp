// The FTP server's control connection: command words, exact replies, login, line ends and limits.
#include "FtpServerFixture.h"
#include "FtpService.h"
#include "TestSupport.h"

#include <chrono>
#include <filesystem>

namespace {

using ftptest::FtpTestClient;

struct ReplyCase {
    const char* line;
    const char* reply;
};

void ExpectReplies(FtpTestClient& client, const std::vector<ReplyCase>& cases)
{
    for (const auto& c : cases)
        EXPECT_EQ(client.command(c.line), c.reply) << c.line;
}

TEST_F(FtpServerTest, BeforeLoginOnlyUserPassAndQuitRun)
{
    auto client = connected();
    ExpectReplies(*client, {
        {"LIST", "530 Not logged in."},
        {"NLST", "530 Not logged in."},
        {"PWD", "530 Not logged in."},
        {"CWD /", "530 Not logged in."},
        {"RETR data", "530 Not logged in."},
        {"STOR x", "530 Not logged in."},
        {"XMKD x", "530 Not logged in."},
        {"DELE x", "530 Not logged in."},
        {"TYPE I", "530 Not logged in."},
        {"PORT 127,0,0,1,4,1", "530 Not logged in."},
        {"PASV", "530 Not logged in."},
        {"EPSV", "530 Not logged in."},
        {"EPRT |1|127.0.0.1|1025|", "530 Not logged in."},
        {"SIZE data", "530 Not logged in."},
        {"REST 1", "530 Not logged in."},
        {"MKD x", "530 Not logged in."},
        // What clients ask before they log in.
        {"SYST", "215 UNIX Type: L8"},
        {"NOOP", "200 NOOP command successful."},
        {"OPTS UTF8 ON", "200 UTF8 set to on."},
        // Command words in any case.
        {"user admin", "331 Password required for admin."},
        {"UsEr Admin", "331 Password required for Admin."},
        {"pwd", "530 Not logged in."},
        {"syst", "215 UNIX Type: L8"},
        {"USER", "500 'USER': command not understood"},
        {"USER admin", "331 Password required for admin."},
        {"QUIT", "221 Goodbye"},
    });
    EXPECT_TRUE(client->closedByServer());
    EXPECT_FALSE(std::filesystem::exists(m_root.file("x")));
}

TEST_F(FtpServerTest, RepliesAfterLogin)
{
    m_root.write("file.bin", "abc");
    auto client = loggedIn();
    ExpectReplies(*client, {
        {"PWD", "257 \"/\" is current directory."},
        {"XPWD", "257 \"/\" is current directory."},
        {"PWD x", "500 'PWD x': command not understood"},
        {"LISTING", "500 'LISTING': command not understood"},
        {"TYPE A", "200 Type set to A"},
        {"TYPE I", "200 Type set to I"},
        {"TYPE L 8", "200 Type set to I"},
        {"TYPE A N", "200 Type set to A"},
        {"TYPE E", "504 Type E not implemented."},
        {"TYPE A T", "504 Type A T not implemented."},
        {"TYPE L 7", "504 Type L 7 not implemented."},
        {"TYPE i", "504 Type i not implemented."},
        {"OPTS UTF8 OFF", "501 'UTF8 OFF': option not understood."},
        {"OPTS MLST type;", "501 'MLST type;': option not understood."},
        {"SIZE file.bin", "213 3"},
        {"SIZE data", "550 data: not a plain file."},
        {"SIZE nothere", "550 nothere: not a plain file."},
        {"MDTM data", "550 data: not a plain file."},
        {"REST 10", "350 Restarting at 10. Send STORE or RETRIEVE."},
        {"REST x", "501 'x': not a byte offset."},
        {"REST -1", "501 '-1': not a byte offset."},
        {"MKD data", "550 data: can't create a file when that file already exists."},
        {"RMD nothere", "550 nothere: can't find the file."},
        {"CWD nothere", "550 nothere: can't find the directory."},
        {"CWD file.bin", "550 file.bin: can't find the directory."},
        {"XMKD data", "550 data: can't create a file when that file already exists."},
        {"XMKD /", "550 /: can't create a file when that file already exists."},
        {"XRMD nothere", "550 nothere: can't find the file."},
        {"XRMD /", "550 /: can't find the file."},
        {"DELE nothere", "550 nothere: can't find the file."},
        {"DELE data", "550 data: can't find the file."},
        {"DELE /", "550 /: can't find the file."},
        {"RETR data", "550 \\data: can't find the file"},
        {"RETR /", "550 \\: can't find the file"},
        {"STOR /", "550 \\: can't open the file"},
        {"STOR data", "550 \\data: can't open the file"},
        // Without PORT there is nowhere to connect.
        {"RETR file.bin", "500 can't connect socket"},
        {"LIST", "500 can't connect socket"},
        // PORT only to the client's own host, every field a byte.
        {"PORT 10,0,0,1,4,1", "500 Illegal PORT command."},
        {"PORT 127,0,0,2,4,1", "500 Illegal PORT command."},
        {"PORT 127,0,0,1,300,1", "500 Illegal PORT command."},
        {"PORT 127,0,0,1,4", "500 Illegal PORT command."},
        {"PORT 127,0,0,1,4,1,7", "500 Illegal PORT command."},
        {"PORT 127,0,0,1,4,x", "500 Illegal PORT command."},
        {"PORT 127,0,0,1,0,0", "500 Illegal PORT command."},
        {"PORT 127,0,0,1,-4,1", "500 Illegal PORT command."},
        {"PORT 127,0,0,1,0004,1", "500 Illegal PORT command."},
        // None of the host's own services: ports of 1024 and above only.
        {"PORT 127,0,0,1,3,255", "500 Illegal PORT command."},
        {"PORT 127,0,0,1,0,21", "500 Illegal PORT command."},
        {"EPRT |1|127.0.0.1|1023|", "500 Illegal EPRT command."},
        {"EPRT |1|127.0.0.1|22|", "500 Illegal EPRT command."},
        {"EPRT |1|127.0.0.1|1024|", "200 EPRT command successful."},
        {"PORT 127,0,0,1,4,0", "200 PORT command successful."},
        {"PORT 127,0,0,1,4,1", "200 PORT command successful."},
        {"type I", "200 Type set to I"},
        // A new USER does not end the login.
        {"USER other", "331 Password required for other."},
        {"PWD", "257 \"/\" is current directory."},
    });
    for (const char* word : {"XMKD", "MKD"}) {
        EXPECT_EQ(client->command(std::string(word) + " made"), "257 MKD command successful.");
        EXPECT_TRUE(std::filesystem::is_directory(m_root.file("made")));
        EXPECT_EQ(client->command(word[0] == 'X' ? "XRMD made" : "RMD made"), "250 RMD command successful.");
        EXPECT_FALSE(std::filesystem::exists(m_root.file("made")));
    }
    EXPECT_EQ(client->command("DELE file.bin"), "250 DELE command successful.");
    EXPECT_FALSE(std::filesystem::exists(m_root.file("file.bin")));
    EXPECT_EQ(client->command("QUIT"), "221 Goodbye");
    EXPECT_TRUE(client->closedByServer());
}

// An upload that can not go ahead, for want of a data connection or of what REST asks for, leaves
// every file as it was and makes none.
TEST_F(FtpServerTest, ARefusedUploadTouchesNoFile)
{
    m_root.write("kept.bin", "kept");
    const ReplyCase cases[] = {
        {"STOR kept.bin", "500 can't connect socket"},
        {"STOR new.bin", "500 can't connect socket"},
        {"REST 5", "350 Restarting at 5. Send STORE or RETRIEVE."},
        {"STOR kept.bin", "550 \\kept.bin: can't open the file"},
        {"REST 1", "350 Restarting at 1. Send STORE or RETRIEVE."},
        {"STOR new.bin", "550 \\new.bin: can't open the file"},
    };
    auto client = loggedIn();
    for (const auto& c : cases) {
        EXPECT_EQ(client->command(c.line), c.reply) << c.line;
        EXPECT_EQ(m_root.read("kept.bin"), "kept") << c.line;
        EXPECT_FALSE(std::filesystem::exists(m_root.file("new.bin"))) << c.line;
    }
}

TEST_F(FtpServerTest, ChangesFolderByComponents)
{
    struct Step {
        const char* argument;
        const char* reply;
        const char* pwd;
    };
    const Step steps[] = {
        {"data", "250 CWD command successful.", "/data"},
        {"..", "250 CWD command successful.", "/"},
        {"data/sub", "250 CWD command successful.", "/data/sub"},
        {"/", "250 CWD command successful.", "/"},
        {"\\data\\sub\\", "250 CWD command successful.", "/data/sub"},
        {"../../..", "250 CWD command successful.", "/"},
        {"/..", "250 CWD command successful.", "/"},
        {"./data/./sub/..", "250 CWD command successful.", "/data"},
        {"sub/../../data/sub", "250 CWD command successful.", "/data/sub"},
        {"missing", "550 missing: can't find the directory.", "/data/sub"},
    };
    auto client = loggedIn();
    for (const auto& step : steps) {
        EXPECT_EQ(client->command(std::string("CWD ") + step.argument), step.reply) << step.argument;
        EXPECT_EQ(client->command("PWD"), std::string("257 \"") + step.pwd + "\" is current directory.")
            << step.argument;
    }
}

TEST_F(FtpServerTest, EveryLineEndRunsTheLine)
{
    auto client = connected();
    // Two commands in one packet are both answered, in order.
    client->send("USER admin\r\nPASS secret\r\n");
    EXPECT_EQ(client->readReply(), "331 Password required for admin.\r\n");
    EXPECT_EQ(client->readReply(), "230 User admin logged in.\r\n");
    // Bare LF and bare CR end lines too.
    client->send("TYPE A\nTYPE I\rPWD\r\n");
    EXPECT_EQ(client->readReply(), "200 Type set to A\r\n");
    EXPECT_EQ(client->readReply(), "200 Type set to I\r\n");
    EXPECT_EQ(client->readReply(), "257 \"/\" is current directory.\r\n");
    // A CR LF split across packets is one line end, and a line may arrive in pieces. Each reply
    // shows the server has read the piece that held its line, so the next piece comes later.
    client->send("TYPE A\r");
    EXPECT_EQ(client->readReply(), "200 Type set to A\r\n");
    client->send("\nTYPE I\r\nPW");
    EXPECT_EQ(client->readReply(), "200 Type set to I\r\n");
    client->send("D\r\n");
    EXPECT_EQ(client->readReply(), "257 \"/\" is current directory.\r\n");
    // An empty line is a command like any other.
    client->send("\r\n");
    EXPECT_EQ(client->readReply(), "500 '': command not understood\r\n");
}

TEST_F(FtpServerTest, WrongPasswordIsRefusedAndEndsTheSession)
{
    struct Case {
        const char* user;
        const char* password;
    };
    const Case cases[] = {{"admin", "wrong"}, {"nobody", "secret"}, {"admin", ""}, {"", "secret"}};
    for (const auto& c : cases) {
        auto client = connected();
        client->command(std::string("USER ") + c.user);
        EXPECT_EQ(client->command(std::string("PASS ") + c.password), "530 Access denied") << c.user;
        EXPECT_TRUE(client->closedByServer()) << c.user;
    }
    // PASS without USER checks an empty name.
    auto client = connected();
    EXPECT_EQ(client->command("PASS secret"), "530 Access denied");
}

// The refusal waits for its delay: with the delay held no reply comes after the refusal was
// decided, until a stop cuts the wait short.
TEST_F(FtpServerTest, RefusalWaitsForItsDelayUntilAStop)
{
    TraceCollector trace;
    m_clock->Hold();
    auto client = connected();
    client->command("USER admin");
    client->send("PASS wrong\r\n");
    ASSERT_TRUE(pumpUntil([&] { return trace.contains("ftp: password check from 127.0.0.1: failed\n"); }));
    EXPECT_EQ(client->readReply(200), "") << "the refusal came before its delay";
    FtpServerStop(&m_context);
    const std::string last = client->readReply();
    EXPECT_TRUE(last.empty() || last == "530 Access denied\r\n") << last;
    EXPECT_TRUE(last.empty() || client->closedByServer());
}

// A password is never quoted back, whatever the case of its command word or the blank after it.
TEST_F(FtpServerTest, PasswordsNeverReachAnAnswer)
{
    for (const char* line : {"pass pw-Xyzzy", "Pass pw-Xyzzy", "PASS\tpw-Xyzzy", "PASSpw-Xyzzy", "pass\tpw-Xyzzy"}) {
        auto client = connected();
        client->command("USER admin");
        const std::string reply = client->command(line);
        EXPECT_EQ(reply.find("Xyzzy"), std::string::npos) << line << ": " << reply;
    }
}

TEST_F(FtpServerTest, PasswordsNeverReachTheTrace)
{
    TraceCollector trace;
    m_checker->add("tracer", "pw-Xyzzy-4711");
    {
        auto client = connected();
        client->command("USER tracer");
        EXPECT_EQ(client->command("PASS pw-Xyzzy-4711"), "230 User tracer logged in.");
        client->command("QUIT");
    }
    {
        auto client = connected();
        client->command("USER tracer");
        EXPECT_EQ(client->command("PASS pw-Wrong-0815"), "530 Access denied");
        EXPECT_TRUE(client->closedByServer());
    }
    FtpServerStop(&m_context);
    EXPECT_TRUE(trace.contains("ftp accepting"));
    for (const auto& line : trace.lines()) {
        EXPECT_EQ(line.find("Xyzzy"), std::string::npos) << line;
        EXPECT_EQ(line.find("Wrong"), std::string::npos) << line;
    }
}

TEST_F(FtpServerTest, OverlongInputKeepsRepliesShort)
{
    const std::string longName(600, 'u');
    m_checker->add(longName, "secret");
    m_checker->add(std::string(127, 'k'), "secret");
    auto client = connected();

    std::string reply = client->command("USER " + longName);
    EXPECT_LT(reply.size() + 2, 250u);
    EXPECT_EQ(reply.rfind("331 Password required for uuuu", 0), 0u) << reply;
    // A name over 127 characters never logs in, even with the right password.
    EXPECT_EQ(client->command("PASS secret"), "530 Access denied");

    client = connected();
    client->command("USER " + std::string(127, 'k'));
    EXPECT_EQ(client->command("PASS secret").substr(0, 4), "230 ");
    const std::string garbage(1000, 'G');
    reply = client->command(garbage);
    EXPECT_LT(reply.size() + 2, 250u);
    EXPECT_EQ(reply.rfind("500 'GGGG", 0), 0u);
    EXPECT_EQ(reply.substr(reply.size() - 25), "': command not understood");

    // Paths over 259 characters are refused.
    const std::string deep = "CWD " + std::string(300, 'd');
    reply = client->command(deep);
    EXPECT_LT(reply.size() + 2, 250u);
    EXPECT_EQ(reply.rfind("550 dddd", 0), 0u);
    EXPECT_EQ(client->command("XMKD " + std::string(300, 'm')).substr(0, 4), "550 ");
    EXPECT_EQ(client->command("STOR " + std::string(300, 's')).substr(0, 4), "550 ");
    EXPECT_EQ(client->command("PWD"), "257 \"/\" is current directory.");
}

TEST_F(FtpServerTest, FullReceiveBufferEndsTheSession)
{
    auto client = connected();
    client->send(std::string(1023, 'x'));
    EXPECT_FALSE(client->closedByServer(200));
    client->send("yy");
    EXPECT_TRUE(client->closedByServer());
}

TEST_F(FtpServerTest, SessionLimitRefusesFurtherConnections)
{
    m_context.settings.maxSessions = 2;
    FtpServerStop(&m_context);
    ASSERT_EQ(FtpServerStart(&m_context), 1);
    auto first = connected();
    auto second = connected();
    FtpTestClient third;
    ASSERT_TRUE(third.connect(port()));
    EXPECT_EQ(third.readReply(), "421 Too many connections.\r\n");
    EXPECT_TRUE(third.closedByServer());
    EXPECT_EQ(first->command("QUIT"), "221 Goodbye");
    ASSERT_TRUE(first->closedByServer());
    std::unique_ptr<FtpTestClient> again;
    ASSERT_TRUE(pumpUntil([&] {
        again = std::make_unique<FtpTestClient>();
        return again->connect(port()) && again->readReply() == "220 FtpSvr\r\n";
    }));
}

class FtpIdleTest : public FtpServerTest {
protected:
    void configure(FtpSettings& settings) override { settings.idleTimeout = std::chrono::milliseconds(300); }
};

// The greeting starts the idle time: commands sent within it would depend on how busy the
// machine is.
TEST_F(FtpIdleTest, IdleSessionIsClosed)
{
    auto client = connected();
    EXPECT_EQ(client->readReply(), "421 Timeout.\r\n");
    EXPECT_TRUE(client->closedByServer());
}

class FtpGuessTest : public FtpServerTest {
protected:
    void configure(FtpSettings&) override { m_clock->StepEachPause(std::chrono::seconds(0)); }

    // A client past the greeting. A session that was refused a moment ago may still be ending
    // and hold its place: the connection is tried again until the door takes it.
    std::unique_ptr<FtpTestClient> admitted()
    {
        std::unique_ptr<FtpTestClient> client;
        EXPECT_TRUE(pumpUntil([&] {
            client = std::make_unique<FtpTestClient>();
            return client->connect(port()) && client->readReply() == "220 FtpSvr\r\n";
        }));
        return client;
    }
    // One wrong password in a session of its own.
    void FailOnce(int i)
    {
        auto client = admitted();
        client->command("USER admin");
        EXPECT_EQ(client->command("PASS wrong" + std::to_string(i)), "530 Access denied");
    }
};

// Five wrong passwords within the window refuse the address: its next connection is closed before
// a byte and its guesses reach no check, until the refusal's time has passed; a session without a
// login ends after the login time.
TEST_F(FtpGuessTest, FiveFailuresRefuseTheAddress)
{
    for (int i = 0; i < 5; ++i)
        FailOnce(i);
    EXPECT_EQ(m_checker->checks(), 5);
    FtpTestClient refused;
    ASSERT_TRUE(refused.connect(port()));
    EXPECT_EQ(refused.readReply(), "");
    EXPECT_TRUE(refused.closedByServer());
    m_clock->Advance(PasswordDoorGuard::REFUSAL);
    auto later = admitted();
    later->command("USER admin");
    EXPECT_EQ(later->command("PASS secret"), "230 User admin logged in.");
    EXPECT_EQ(m_checker->checks(), 6);

    auto waiting = admitted();
    m_clock->Advance(PasswordDoorGuard::LOGIN_TIME);
    EXPECT_EQ(waiting->readReply(), "421 No login in time.\r\n");
    EXPECT_EQ(later->command("NOOP"), "200 NOOP command successful.") << "a logged-in session stays";
}

// Guesses in parallel sessions can't pass the budget: with four failures counted, two sessions
// sending a password at once get one check between them; the other ends unanswered.
TEST_F(FtpGuessTest, GuessesInParallelSessionsGetOneCheckLeft)
{
    auto first = connected();
    auto second = connected();
    for (int i = 0; i < 4; ++i)
        FailOnce(i);
    ASSERT_EQ(m_checker->checks(), 4);
    m_clock->Hold();  // the check that is granted waits in its delay
    for (const auto& client : {first.get(), second.get()}) {
        client->command("USER admin");
        client->send("PASS parallel\r\n");
    }
    ASSERT_TRUE(pumpUntil([&] { return first->closedByServer(0) || second->closedByServer(0); }));
    m_clock->Release();
    EXPECT_EQ(m_checker->checks(), 5);
}

TEST(FtpServerLifecycle, StartAndStopEdgeCases)
{
    FtpServerContext never;
    FtpServerStop(&never); // nothing to do
    FtpServerStop(nullptr);
    EXPECT_EQ(FtpServerStart(nullptr), 0);

    ftptest::TempFolder folder;
    auto checker = std::make_shared<FakeLoginChecker>();
    FtpServerContext missingRoot;
    missingRoot.settings.address = "127.0.0.1";
    missingRoot.settings.port = 0;
    missingRoot.settings.rootFolder = folder.file("missing");
    missingRoot.settings.loginChecker = checker;
    EXPECT_EQ(FtpServerStart(&missingRoot), 0);
    EXPECT_FALSE(missingRoot.server);

    FtpServerContext first;
    first.settings = missingRoot.settings;
    first.settings.rootFolder = folder.path();
    ASSERT_EQ(FtpServerStart(&first), 1);
    EXPECT_EQ(FtpServerStart(&first), 1); // already running
    FtpServerContext busyPort;
    busyPort.settings = first.settings;
    busyPort.settings.port = first.listeningPort;
    EXPECT_EQ(FtpServerStart(&busyPort), 0);
    FtpServerStop(&first);
    FtpServerStop(&first);
    // The second server retries the bind and serves the port once the first has let it go.
    ASSERT_TRUE(busyPort.server);
    ASSERT_TRUE(waitWithoutServing([&] { return busyPort.server->IsRunning(); }));
    ftptest::FtpTestClient client;
    ASSERT_TRUE(client.connect(busyPort.settings.port));
    EXPECT_EQ(client.readReply().substr(0, 4), "220 ");
    FtpServerStop(&busyPort);
    EXPECT_FALSE(ftptest::ConnectTo(busyPort.settings.port).IsOpen());
}

TEST(FtpPamLogin, UnknownAccountIsRefused)
{
    auto checker = CreatePamLoginChecker();
    LoginAccount account;
    EXPECT_FALSE(checker->Check("kelo-no-such-user", "guess", account));
    EXPECT_FALSE(checker->Check("", "guess", account));
    EXPECT_FALSE(checker->Check("root", "", account));
    EXPECT_FALSE(checker->Check("ro\not", "x", account));
    // The modules' own failure delay is left to the server.
}

} // namespace

// FTP passive mode (PASV, EPSV) and the active EPRT: byte-exact transfers through a port the
// server opens, the client's own host as the only one let in, the port range, the listener's
// lifetime and the server's stop, a resumed download, and FEAT.
#include "FtpArguments.h"
#include "FtpConnectionRegistry.h"
#include "FtpPassiveListener.h"
#include "FtpServerFixture.h"
#include "TestSupport.h"

#include <algorithm>
#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <filesystem>

namespace {

using ftptest::ConnectFrom;
using ftptest::DataListener;
using ftptest::FtpTestClient;
using ftptest::PassiveData;
using ftptest::PassivePort;

TEST_F(FtpServerTest, PassiveTransfersAreByteExact)
{
    const std::string content = ftptest::BinaryContent(3 * 1024 * 1024 + 17);
    m_root.write("data/file.bin", content);
    auto client = loggedIn();
    EXPECT_EQ(client->command("CWD data"), "250 CWD command successful.");
    for (const char* passive : {"PASV", "EPSV", "EPSV 1"}) {
        CSocket down = PassiveData(*client, passive);
        EXPECT_EQ(client->command("RETR file.bin").substr(0, 4), "150 ") << passive;
        EXPECT_EQ(ftptest::ReadAll(down), content) << passive;
        EXPECT_EQ(client->readReply(), "226 Transfer complete.\r\n") << passive;

        CSocket up = PassiveData(*client, passive);
        EXPECT_EQ(client->command("STOR copy.bin").substr(0, 4), "150 ") << passive;
        up.SendAll(content);
        up.Close();
        EXPECT_EQ(client->readReply(), "226 Transfer complete.\r\n") << passive;
        EXPECT_EQ(m_root.read("data/copy.bin"), content) << passive;

        CSocket names = PassiveData(*client, passive);
        EXPECT_EQ(client->command("NLST").substr(0, 4), "150 ") << passive;
        EXPECT_EQ(ftptest::ReadAll(names), "copy.bin\r\nfile.bin\r\nsub\r\n") << passive;
        EXPECT_EQ(client->readReply(), "226 Transfer complete.\r\n") << passive;
    }
}

// A download cut in the middle goes on from REST's offset; an upload after REST keeps what came
// before the offset.
TEST_F(FtpServerTest, RestResumesTransfers)
{
    const std::string content = ftptest::BinaryContent(1000003);
    m_root.write("file.bin", content);
    auto client = loggedIn();
    for (const size_t offset : {size_t(0), size_t(1), size_t(500000), content.size()}) {
        CSocket data = PassiveData(*client, "EPSV");
        EXPECT_EQ(client->command("REST " + std::to_string(offset)).substr(0, 4), "350 ");
        EXPECT_EQ(client->command("RETR file.bin").substr(0, 4), "150 ");
        EXPECT_EQ(ftptest::ReadAll(data), content.substr(offset)) << offset;
        EXPECT_EQ(client->readReply(), "226 Transfer complete.\r\n");
    }
    // The offset is for one transfer only.
    CSocket whole = PassiveData(*client, "EPSV");
    EXPECT_EQ(client->command("RETR file.bin").substr(0, 4), "150 ");
    EXPECT_EQ(ftptest::ReadAll(whole), content);
    EXPECT_EQ(client->readReply(), "226 Transfer complete.\r\n");

    m_root.write("part.bin", content.substr(0, 600000) + "garbage");
    CSocket up = PassiveData(*client, "EPSV");
    EXPECT_EQ(client->command("REST 600000").substr(0, 4), "350 ");
    EXPECT_EQ(client->command("STOR part.bin").substr(0, 4), "150 ");
    up.SendAll(content.substr(600000));
    up.Close();
    EXPECT_EQ(client->readReply(), "226 Transfer complete.\r\n");
    EXPECT_EQ(m_root.read("part.bin"), content);
    // Not beyond the file's end: that would leave a hole the client never sent.
    EXPECT_EQ(client->command("REST 1000004").substr(0, 4), "350 ");
    EXPECT_EQ(client->command("STOR part.bin"), "550 \\part.bin: can't open the file");
    EXPECT_EQ(m_root.read("part.bin"), content);
}

// Only the control connection's host reaches the passive port: another host's connection is
// closed before a byte goes out, and the client's own, behind it, gets the file.
TEST_F(FtpServerTest, PassivePortTakesOnlyTheClientsHost)
{
    const std::string content = ftptest::BinaryContent(100000);
    m_root.write("file.bin", content);
    auto client = loggedIn();
    TraceCollector trace;
    for (const char* passive : {"PASV", "EPSV"}) {
        const uint16_t port = PassivePort(client->command(passive));
        ASSERT_NE(port, 0);
        CSocket stranger = ConnectFrom("127.0.0.2", port);
        ASSERT_TRUE(stranger.IsOpen()) << "the kernel takes the connection before the server sees it";
        CSocket own = ConnectFrom("127.0.0.1", port);
        ASSERT_TRUE(own.IsOpen());
        EXPECT_EQ(client->command("RETR file.bin").substr(0, 4), "150 ");
        EXPECT_EQ(ftptest::ReadAll(stranger), "") << passive;
        EXPECT_EQ(ftptest::ReadAll(own), content) << passive;
        EXPECT_EQ(client->readReply(), "226 Transfer complete.\r\n");
        // One connection per passive port: it is closed after the transfer.
        EXPECT_FALSE(ConnectFrom("127.0.0.1", port).IsOpen()) << passive;
    }
    // Refusals are traced at most once a minute per address, so strangers can't fill the log.
    const auto lines = trace.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.find("passive data connection from 127.0.0.2 refused") != std::string::npos;
                            }),
              1);
}

TEST_F(FtpServerTest, DataCommandsAskForTheClientsHostAndProtocol)
{
    auto client = loggedIn();
    DataListener listener;
    const std::string port = std::to_string(ntohs(listener.address().sin_port));
    const struct {
        std::string line;
        const char* reply;
    } cases[] = {
        {"EPRT |1|127.0.0.2|" + port + "|", "500 Illegal EPRT command."},
        {"EPRT |1|127.0.0.1|0|", "500 Illegal EPRT command."},
        {"EPRT |1|127.0.0.1|x|", "500 Illegal EPRT command."},
        {"EPRT |2|::1|" + port + "|", "522 Network protocol not supported, use (1)"},
        {"EPSV 2", "522 Network protocol not supported, use (1)"},
        {"EPSV x", "501 'x': syntax error in EPSV's argument."},
        {"EPRT |1|127.0.0.1|" + port + "|", "200 EPRT command successful."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(client->command(c.line), c.reply) << c.line;
    // EPRT's address is where the server connects.
    m_root.write("file.bin", "abc");
    EXPECT_EQ(client->command("RETR file.bin").substr(0, 4), "150 ");
    CSocket data = listener.accept();
    EXPECT_EQ(ftptest::ReadAll(data), "abc");
    EXPECT_EQ(client->readReply(), "226 Transfer complete.\r\n");

    // After EPSV ALL, EPSV is the only way to a data connection.
    EXPECT_EQ(client->command("EPSV ALL"), "200 EPSV ALL command successful.");
    EXPECT_EQ(client->command("PASV"), "501 PASV not allowed after EPSV ALL.");
    EXPECT_EQ(client->command("PORT 127,0,0,1,4,1"), "501 PORT not allowed after EPSV ALL.");
    EXPECT_EQ(client->command("EPRT |1|127.0.0.1|" + port + "|"), "501 EPRT not allowed after EPSV ALL.");
    EXPECT_NE(PassivePort(client->command("EPSV")), 0);
}

class FtpPassiveRangeTest : public FtpServerTest {
protected:
    void configure(FtpSettings& settings) override
    {
        // A free port, found by listening on it a moment.
        CSocket probe = CSocket::Listen("127.0.0.1", 0, 1);
        m_passivePort = probe.LocalPort();
        settings.passivePorts = {m_passivePort, m_passivePort};
    }
    uint16_t m_passivePort = 0;
};

// Passive ports come from the range only: with one port, a second session gets none while the
// first holds it, and gets it once the first is done.
TEST_F(FtpPassiveRangeTest, PortsComeFromTheRange)
{
    m_root.write("file.bin", "abc");
    auto first = loggedIn();
    auto second = loggedIn();
    EXPECT_EQ(PassivePort(first->command("PASV")), m_passivePort);
    EXPECT_EQ(second->command("EPSV"), "425 Can't open passive connection.");
    CSocket data = ConnectFrom("127.0.0.1", m_passivePort);
    EXPECT_EQ(first->command("RETR file.bin").substr(0, 4), "150 ");
    EXPECT_EQ(ftptest::ReadAll(data), "abc");
    EXPECT_EQ(first->readReply(), "226 Transfer complete.\r\n");
    EXPECT_EQ(PassivePort(second->command("EPSV")), m_passivePort);
}

class FtpPassiveLifetimeTest : public FtpServerTest {
protected:
    void configure(FtpSettings& settings) override { settings.passiveTimeout = std::chrono::milliseconds(100); }
};

// A passive port that nobody connects to closes at the end of its lifetime, whether a transfer
// waits on it or not; the session goes on.
TEST_F(FtpPassiveLifetimeTest, UnusedPassivePortCloses)
{
    m_root.write("file.bin", "abc");
    auto client = loggedIn();
    const uint16_t waited = PassivePort(client->command("EPSV"));
    ASSERT_NE(waited, 0);
    EXPECT_EQ(client->command("RETR file.bin"), "425 Can't open data connection.");
    EXPECT_FALSE(ConnectFrom("127.0.0.1", waited).IsOpen());

    const uint16_t idle = PassivePort(client->command("PASV"));
    ASSERT_NE(idle, 0);
    EXPECT_TRUE(pumpUntil([&] { return !ConnectFrom("127.0.0.1", idle).IsOpen(); }));
    EXPECT_EQ(client->command("LIST"), "425 Can't open data connection.");
    EXPECT_EQ(client->command("PWD"), "257 \"/\" is current directory.");
}

// With the server's own settings a passive port waits a minute for its connection, not longer.
TEST(FtpPassiveListener, ThePortsLifetimeIsAMinute)
{
    using std::chrono::milliseconds;
    CFtpConnectionRegistry registry;
    const auto before = std::chrono::steady_clock::now();
    const CFtpPassiveListener listener(registry, FtpSettings().passiveTimeout);
    const auto after = std::chrono::steady_clock::now();
    EXPECT_FALSE(listener.Expired(before + std::chrono::seconds(60) - milliseconds(1)));
    EXPECT_TRUE(listener.Expired(after + std::chrono::seconds(60)));
}

// The server's stop ends a session that waits for a passive connection and closes its port.
TEST_F(FtpServerTest, StopEndsAWaitForAPassiveConnection)
{
    m_root.write("file.bin", "abc");
    auto waiting = loggedIn();
    const uint16_t passive = PassivePort(waiting->command("PASV"));
    ASSERT_NE(passive, 0);
    waiting->send("RETR file.bin\r\n");
    // A stranger's connection is closed only by the session's wait: once it is, the session waits.
    CSocket stranger = ConnectFrom("127.0.0.2", passive);
    EXPECT_EQ(ftptest::ReadAll(stranger), "");
    auto idle = loggedIn();
    const uint16_t idlePort = PassivePort(idle->command("EPSV"));
    ASSERT_NE(idlePort, 0);
    FtpServerStop(&m_context);
    // The wait ends without a connection; its reply may be cut off by the stop.
    const std::string reply = waiting->readReply();
    EXPECT_TRUE(reply.empty() || reply == "425 Can't open data connection.\r\n") << reply;
    EXPECT_TRUE(reply.empty() || waiting->closedByServer());
    EXPECT_TRUE(idle->closedByServer());
    EXPECT_FALSE(ConnectFrom("127.0.0.1", passive).IsOpen());
    EXPECT_FALSE(ConnectFrom("127.0.0.1", idlePort).IsOpen());
}

TEST_F(FtpServerTest, FeaturesAreListed)
{
    auto client = connected();
    client->send("FEAT\r\n");
    std::string reply;
    for (std::string line; (line = client->readReply()).rfind("211 ", 0) != 0 && !line.empty();)
        reply += line;
    EXPECT_EQ(reply, "211-Features:\r\n EPRT\r\n EPSV\r\n MDTM\r\n PASV\r\n REST STREAM\r\n SIZE\r\n UTF8\r\n");
    EXPECT_EQ(client->command("NOOP"), "200 NOOP command successful.");
}

TEST_F(FtpServerTest, ModificationTimeIsUniversalTime)
{
    m_root.write("file.bin", "abc");
    const struct timespec times[2] = {{1700000000, 0}, {1700000000, 0}}; // 2023-11-14 22:13:20 UTC
    ASSERT_EQ(::utimensat(AT_FDCWD, m_root.file("file.bin").c_str(), times, 0), 0);
    auto client = loggedIn();
    EXPECT_EQ(client->command("MDTM file.bin"), "213 20231114221320");
}

} // namespace

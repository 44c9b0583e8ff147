// FTP over TLS: AUTH TLS on the control connection, PROT P on the data connections (passive and
// active), what TLS required refuses, and FEAT; an OpenSSL client speaks for the client.
#include "CTlsServerContext.h"
#include "FtpServerFixture.h"
#include "TlsTestSupport.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>

#include <thread>

namespace {

using ftptest::ConnectFrom;
using ftptest::FtpTestClient;
using ftptest::PassivePort;

// A server with a certificate, TLS in the mode `Mode()` names.
class FtpTlsTest : public FtpServerTest {
protected:
    virtual const char* Mode() const { return "required"; }

    void configure(FtpSettings& settings) override
    {
        m_files.write("cert.pem", m_identity.certificatePem);
        m_files.write("key.pem", m_identity.keyPem);
        ::chmod(m_files.file("key.pem").c_str(), 0600);
        ASSERT_EQ(FtpLoadTls(Mode(), m_files.file("cert.pem"), m_files.file("key.pem"), settings.tls), "");
    }

    // A client past AUTH TLS, the handshake and, when asked, the login and PBSZ 0 with PROT P.
    std::unique_ptr<tlstest::Client> Protected(FtpTestClient& plain, bool logIn = true)
    {
        EXPECT_EQ(plain.command("AUTH TLS"), "234 AUTH TLS successful.");
        auto tls = std::make_unique<tlstest::Client>(plain.socket().Fd());
        EXPECT_TRUE(tls->connect());
        if (logIn) {
            EXPECT_EQ(tls->command("USER admin"), "331 Password required for admin.");
            EXPECT_EQ(tls->command("PASS secret"), "230 User admin logged in.");
            EXPECT_EQ(tls->command("PBSZ 0"), "200 PBSZ=0");
            EXPECT_EQ(tls->command("PROT P"), "200 Protection level set to Private.");
        }
        return tls;
    }

    tlstest::Identity m_identity;
    ftptest::TempFolder m_files;
};

// The data connection of a passive transfer through TLS: the command's 150, then the handshake.
struct ProtectedData {
    CSocket socket;
    std::unique_ptr<tlstest::Client> tls;
};

ProtectedData OpenPassive(tlstest::Client& control, const std::string& command)
{
    ProtectedData data;
    data.socket = ConnectFrom("127.0.0.1", PassivePort(control.command("EPSV")));
    EXPECT_EQ(control.command(command).substr(0, 4), "150 ") << command;
    data.tls = std::make_unique<tlstest::Client>(data.socket.Fd());
    EXPECT_TRUE(data.tls->connect()) << command;
    return data;
}

TEST_F(FtpTlsTest, RequiredTakesNoLoginInTheClear)
{
    auto client = connected();
    EXPECT_EQ(client->command("USER admin"), "530 TLS required: AUTH TLS first.");
    EXPECT_EQ(client->command("PASS secret"), "530 TLS required: AUTH TLS first.");
    EXPECT_EQ(client->command("PWD"), "530 Not logged in.");
    // The session goes on, and a login through TLS succeeds.
    auto tls = Protected(*client);
    EXPECT_EQ(tls->command("PWD"), "257 \"/\" is current directory.");
}

TEST_F(FtpTlsTest, RequiredOpensNoDataConnectionBeforeProtP)
{
    auto client = connected();
    auto tls = Protected(*client, false);
    EXPECT_EQ(tls->command("USER admin"), "331 Password required for admin.");
    EXPECT_EQ(tls->command("PASS secret"), "230 User admin logged in.");
    ftptest::DataListener listener;
    EXPECT_EQ(tls->command(listener.portCommand()), "200 PORT command successful.");
    EXPECT_EQ(tls->command("LIST"), "521 Data connections must be protected: PROT P first.");
    EXPECT_FALSE(listener.accept(0).IsOpen());
    // A refused upload touches nothing: the file keeps its bytes, a new name stays unmade.
    m_root.write("kept.bin", "kept");
    for (const char* line : {"STOR kept.bin", "stor new.bin"})
        EXPECT_EQ(tls->command(line), "521 Data connections must be protected: PROT P first.") << line;
    EXPECT_EQ(m_root.read("kept.bin"), "kept");
    EXPECT_FALSE(std::filesystem::exists(m_root.file("new.bin")));
    EXPECT_EQ(tls->command("PBSZ 0"), "200 PBSZ=0");
    EXPECT_EQ(tls->command("PROT C"), "534 Data connections must be protected (PROT P).");
    EXPECT_EQ(tls->command("RETR data/none"), "550 \\data\\none: can't find the file");
    EXPECT_EQ(tls->command("CCC"), "534 CCC refused: the control connection stays protected.");
}

TEST_F(FtpTlsTest, ProtectedTransfersAreByteExactBothWays)
{
    const std::string content = ftptest::BinaryContent(3 * 1024 * 1024 + 17);
    m_root.write("data/file.bin", content);
    auto client = connected();
    auto tls = Protected(*client);
    EXPECT_EQ(tls->command("CWD data"), "250 CWD command successful.");
    EXPECT_EQ(tls->command("TYPE I"), "200 Type set to I");

    bool ended = false;
    ProtectedData down = OpenPassive(*tls, "RETR file.bin");
    EXPECT_TRUE(down.tls->readAll(ended) == content);
    EXPECT_TRUE(ended) << "the download ends with the server's close_notify";
    down.tls->close();
    EXPECT_EQ(tls->readLine(), "226 Transfer complete.");

    ProtectedData up = OpenPassive(*tls, "STOR copy.bin");
    EXPECT_TRUE(up.tls->write(content));
    up.tls->close();
    EXPECT_TRUE(up.tls->readsCloseNotify());
    EXPECT_EQ(tls->readLine(), "226 Transfer complete.");
    EXPECT_TRUE(m_root.read("data/copy.bin") == content);

    ProtectedData names = OpenPassive(*tls, "NLST");
    EXPECT_EQ(names.tls->readAll(ended), "copy.bin\r\nfile.bin\r\nsub\r\n");
    EXPECT_EQ(tls->readLine(), "226 Transfer complete.");
}

TEST_F(FtpTlsTest, ActiveModeDataConnectionsSpeakTlsToo)
{
    const std::string content = ftptest::BinaryContent(100000);
    m_root.write("data/file.bin", content);
    auto client = connected();
    auto tls = Protected(*client);
    ftptest::DataListener listener;
    EXPECT_EQ(tls->command(listener.portCommand()), "200 PORT command successful.");
    ASSERT_EQ(tls->command("RETR data/file.bin").substr(0, 4), "150 ");
    CSocket data = listener.accept();
    tlstest::Client dataTls(data.Fd());
    ASSERT_TRUE(dataTls.connect());
    bool ended = false;
    EXPECT_TRUE(dataTls.readAll(ended) == content);
    dataTls.close();
    EXPECT_EQ(tls->readLine(), "226 Transfer complete.");
}

TEST_F(FtpTlsTest, AnUploadOfAClientThatReadsNothingArrivesWhole)
{
    // As curl does: it writes, sends its close_notify and closes at once, reading nothing from
    // the data connection. Had the server sent anything after the handshake (session tickets),
    // the close would reset the connection, and the kernel drop the upload's unsent end.
    const std::string content = ftptest::BinaryContent(8 * 1024 * 1024 + 3);
    auto client = connected();
    auto tls = Protected(*client);
    ProtectedData up = OpenPassive(*tls, "STOR data/whole.bin");
    EXPECT_TRUE(up.tls->write(content));
    up.tls->close();
    up.socket.Close();
    EXPECT_EQ(tls->readLine(), "226 Transfer complete.");
    EXPECT_TRUE(m_root.read("data/whole.bin") == content);
}

TEST_F(FtpTlsTest, AnUploadCutWithoutCloseNotifyFails)
{
    auto client = connected();
    auto tls = Protected(*client);
    ProtectedData up = OpenPassive(*tls, "STOR data/cut.bin");
    EXPECT_TRUE(up.tls->write("the first part"));
    // The connection's end without the close_notify, as a third party's reset would look.
    ::shutdown(up.socket.Fd(), SHUT_WR);
    EXPECT_EQ(tls->readLine(), "426 Connection closed; transfer aborted.");
}

TEST_F(FtpTlsTest, WhatCameInTheClearAfterAuthTlsIsNotObeyed)
{
    auto client = connected();
    // Both lines in one packet: the second one could be a third party's, put in before the TLS.
    client->send("AUTH TLS\r\nUSER admin\r\n");
    EXPECT_EQ(client->readReply(), "234 AUTH TLS successful.\r\n");
    tlstest::Client tls(client->socket().Fd());
    ASSERT_TRUE(tls.connect());
    EXPECT_EQ(tls.command("PASS secret"), "530 Access denied");
}

TEST_F(FtpTlsTest, APlainLineInPlaceOfTheHandshakeEndsTheSession)
{
    auto client = connected();
    EXPECT_EQ(client->command("AUTH TLS"), "234 AUTH TLS successful.");
    client->send("USER admin\r\n");
    EXPECT_TRUE(client->closedByServer());
}

TEST_F(FtpTlsTest, FeatListsTlsWhenItIsOn)
{
    auto client = connected();
    client->send("FEAT\r\n");
    std::string lines;
    while (lines.find("211 End\r\n") == std::string::npos)
        lines += client->readReply();
    for (const char* feature : {" AUTH TLS\r\n", " PBSZ\r\n", " PROT\r\n"})
        EXPECT_NE(lines.find(feature), std::string::npos) << feature;
}

// TLS allowed: a session in the clear goes on as before; a protected one may keep its data
// connections in the clear.
class FtpTlsAllowedTest : public FtpTlsTest {
protected:
    const char* Mode() const override { return "allowed"; }
};

TEST_F(FtpTlsAllowedTest, PlainSessionsAndClearDataStayPossible)
{
    m_root.write("data/file.bin", "clear");
    auto plain = loggedIn();
    EXPECT_EQ(plain->command("PWD"), "257 \"/\" is current directory.");
    EXPECT_EQ(plain->command("AUTH TLS"), "503 AUTH TLS comes before the login.");

    auto client = connected();
    auto tls = Protected(*client);
    EXPECT_EQ(tls->command("PROT C"), "200 Protection level set to Clear.");
    CSocket data = ConnectFrom("127.0.0.1", PassivePort(tls->command("EPSV")));
    EXPECT_EQ(tls->command("RETR data/file.bin").substr(0, 4), "150 ");
    EXPECT_EQ(ftptest::ReadAll(data), "clear");
    EXPECT_EQ(tls->readLine(), "226 Transfer complete.");
}

// A name given in the clear is a third party's as much as the client's: after AUTH TLS the
// password goes with no name, and logs nobody in.
TEST_F(FtpTlsAllowedTest, ANameGivenInTheClearDoesNotOutliveAuthTls)
{
    auto client = connected();
    EXPECT_EQ(client->command("USER admin"), "331 Password required for admin.");
    auto tls = Protected(*client, false);
    EXPECT_NE(tls->command("PASS secret").substr(0, 4), "230 ");
    EXPECT_NE(tls->command("PWD").substr(0, 4), "257 ");
}

// Without a certificate nothing of TLS is offered.
TEST_F(FtpServerTest, WithoutACertificateNoTlsIsOffered)
{
    auto client = connected();
    EXPECT_EQ(client->command("AUTH TLS"), "502 AUTH not available: no certificate set.");
    client->send("FEAT\r\n");
    std::string lines;
    while (lines.find("211 End\r\n") == std::string::npos)
        lines += client->readReply();
    EXPECT_EQ(lines.find("AUTH"), std::string::npos);
}

} // namespace

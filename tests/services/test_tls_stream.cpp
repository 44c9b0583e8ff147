// TLS over a connected socket, the server's side, against an OpenSSL client on the other end.
#include "CSocket.h"
#include "CTlsServerContext.h"
#include "CTlsStream.h"
#include "FtpConnectionRegistry.h"
#include "FtpTestSupport.h"
#include "TlsTestSupport.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>

#include <thread>

namespace {

using std::chrono::milliseconds;

// Long enough never to end a wait in these tests: a hang is the test's own time-out.
constexpr milliseconds kNoLimit{3600 * 1000};
constexpr milliseconds kShortLimit{50};

// Both ends of a connection: the server's stream and its registry, and the client's socket.
struct Connection {
    CFtpConnectionRegistry registry;
    CSocket server;
    CSocket client;
    std::unique_ptr<CTlsStream> stream;
};

class TlsStream : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder.write("cert.pem", m_identity.certificatePem);
        m_folder.write("key.pem", m_identity.keyPem);
        ::chmod(m_folder.file("key.pem").c_str(), 0600);
        CTlsServerContext::Failure failure;
        m_context = CTlsServerContext::Load(m_folder.file("cert.pem"), m_folder.file("key.pem"), failure);
        ASSERT_TRUE(m_context) << failure.reason;
    }

    std::unique_ptr<Connection> Connect() const
    {
        auto connection = std::make_unique<Connection>();
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
            return nullptr;
        connection->server = CSocket(fds[0]);
        connection->client = CSocket(fds[1]);
        connection->stream = std::make_unique<CTlsStream>(*m_context, fds[0], connection->registry);
        return connection;
    }

    tlstest::Identity m_identity;
    ftptest::TempFolder m_folder;
    std::shared_ptr<const CTlsServerContext> m_context;
};

// The handshake, the client's side on a thread.
void Handshake(Connection& connection, tlstest::Client& client)
{
    bool connected = false;
    std::thread peer([&] { connected = client.connect(); });
    EXPECT_EQ(connection.stream->Accept(kNoLimit), TlsStatus::Done);
    peer.join();
    ASSERT_TRUE(connected);
}

TEST_F(TlsStream, CarriesBytesBothWaysAndEndsInOrder)
{
    // More than the socket buffers hold, so that both sides wait for each other.
    const std::string upload = ftptest::BinaryContent(3 * 1024 * 1024 + 17);
    const std::string download = upload.substr(1000) + upload.substr(0, 1000);
    auto c = Connect();
    tlstest::Client client(c->client.Fd());
    std::string received;
    bool sameCertificate = false, closeNotify = false;
    std::thread peer([&] {
        if (!client.connect())
            return;
        sameCertificate = X509_cmp(client.peerCertificate(), m_identity.certificate.get()) == 0;
        client.write(upload);
        received = client.read(download.size());
        closeNotify = client.readsCloseNotify();
        client.close();
    });
    ASSERT_EQ(c->stream->Accept(kNoLimit), TlsStatus::Done);
    EXPECT_EQ(c->stream->Agreed().rfind("TLSv1.3 ", 0), 0u) << c->stream->Agreed();
    std::string got;
    std::vector<char> buffer(100000);
    while (got.size() < upload.size()) {
        size_t n = 0;
        ASSERT_EQ(c->stream->Read(buffer.data(), buffer.size(), n, kNoLimit), TlsStatus::Done);
        got.append(buffer.data(), n);
    }
    EXPECT_EQ(c->stream->Write(download.data(), download.size(), kNoLimit), TlsStatus::Done);
    EXPECT_EQ(c->stream->Close(kNoLimit), TlsStatus::Done);
    peer.join();
    EXPECT_TRUE(got == upload);
    EXPECT_TRUE(received == download);
    EXPECT_TRUE(sameCertificate);
    EXPECT_TRUE(closeNotify);
}

TEST_F(TlsStream, ReadTellsTheEndInOrderFromACut)
{
    struct Case {
        const char* name;
        bool closeNotify;
        TlsStatus expected;
    } cases[] = {
        {"close_notify", true, TlsStatus::Ended},
        {"connection ended without one", false, TlsStatus::Cut},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        auto c = Connect();
        tlstest::Client client(c->client.Fd());
        Handshake(*c, client);
        client.write("last");
        if (t.closeNotify)
            client.close();
        // The end of sending, not a close: a close with the server's session tickets unread
        // would be a reset.
        ::shutdown(c->client.Fd(), SHUT_WR);
        char buffer[16];
        size_t n = 0;
        EXPECT_EQ(c->stream->Read(buffer, sizeof buffer, n, kNoLimit), TlsStatus::Done);
        EXPECT_EQ(std::string(buffer, n), "last");
        EXPECT_EQ(c->stream->Read(buffer, sizeof buffer, n, kNoLimit), t.expected);
    }
}

TEST_F(TlsStream, RefusesVersionsBeforeTls12AndPlainText)
{
    struct Case {
        const char* name;
        int clientMaxVersion; // 0: no TLS client, a plain FTP line instead
    } cases[] = {
        {"TLS 1.1", TLS1_1_VERSION},
        {"TLS 1.0", TLS1_VERSION},
        {"plain text", 0},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        auto c = Connect();
        bool connected = false;
        std::thread peer([&] {
            if (t.clientMaxVersion) {
                tlstest::Client client(c->client.Fd(), t.clientMaxVersion);
                connected = client.connect();
            } else {
                c->client.SendAll(std::string("USER admin\r\n"));
            }
        });
        EXPECT_EQ(c->stream->Accept(kNoLimit), TlsStatus::Failed);
        c->server.Shutdown();
        peer.join();
        EXPECT_FALSE(connected);
    }
}

// With an RSA certificate, TLS 1.2 could also be spoken with the static RSA key exchange, where the
// certificate's key alone opens every recorded session: only an ephemeral exchange is taken.
TEST_F(TlsStream, TakesOnlyForwardSecretSuitesOnTls12)
{
    const tlstest::Identity rsa("localhost", nullptr, true);
    m_folder.write("rsa-cert.pem", rsa.certificatePem);
    m_folder.write("rsa-key.pem", rsa.keyPem);
    ::chmod(m_folder.file("rsa-key.pem").c_str(), 0600);
    CTlsServerContext::Failure failure;
    m_context = CTlsServerContext::Load(m_folder.file("rsa-cert.pem"), m_folder.file("rsa-key.pem"), failure);
    ASSERT_TRUE(m_context) << failure.reason;
    struct Case {
        const char* ciphers;
        bool taken;
    } cases[] = {
        {"AES128-SHA", false},
        {"AES256-GCM-SHA384", false},
        {"ECDHE-RSA-AES128-GCM-SHA256", true},
        {"ECDHE-RSA-CHACHA20-POLY1305", true},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.ciphers);
        auto c = Connect();
        tlstest::Client client(c->client.Fd());
        client.offerOnlyOnTls12(t.ciphers);
        bool connected = false;
        std::thread peer([&] { connected = client.connect(); });
        EXPECT_EQ(c->stream->Accept(kNoLimit), t.taken ? TlsStatus::Done : TlsStatus::Failed);
        c->server.Shutdown();
        peer.join();
        EXPECT_EQ(connected, t.taken);
    }
}

TEST_F(TlsStream, ASilentPeerEndsEachWaitAtItsLimit)
{
    EXPECT_EQ(Connect()->stream->Accept(kShortLimit), TlsStatus::TimedOut);

    auto c = Connect();
    tlstest::Client client(c->client.Fd());
    Handshake(*c, client);
    char buffer[16];
    size_t n = 0;
    EXPECT_EQ(c->stream->Read(buffer, sizeof buffer, n, kShortLimit), TlsStatus::TimedOut);
    // The client reads nothing: the socket's buffers fill and the write waits in vain.
    const std::string large(32 * 1024 * 1024, 'x');
    EXPECT_EQ(c->stream->Write(large.data(), large.size(), kShortLimit), TlsStatus::TimedOut);
    // Nor is there room for the close_notify.
    EXPECT_EQ(c->stream->Close(kShortLimit), TlsStatus::TimedOut);
}

TEST_F(TlsStream, TheServersStopEndsEveryWait)
{
    enum class Call { Accept, Read, Write };
    for (Call call : {Call::Accept, Call::Read, Call::Write}) {
        SCOPED_TRACE(int(call));
        auto c = Connect();
        tlstest::Client client(c->client.Fd());
        if (call != Call::Accept)
            Handshake(*c, client);
        ASSERT_TRUE(c->registry.Add(c->server.Fd()));
        TlsStatus status = TlsStatus::Done;
        std::thread server([&] {
            char buffer[16];
            size_t n = 0;
            const std::string large(32 * 1024 * 1024, 'x');
            switch (call) {
            case Call::Accept:
                status = c->stream->Accept(kNoLimit);
                break;
            case Call::Read:
                status = c->stream->Read(buffer, sizeof buffer, n, kNoLimit);
                break;
            case Call::Write:
                status = c->stream->Write(large.data(), large.size(), kNoLimit);
                break;
            }
        });
        c->registry.ShutdownAll();
        server.join();
        EXPECT_EQ(status, TlsStatus::Stopped);
    }
}

TEST_F(TlsStream, WritingToAPeerThatHasGoneRaisesNoSignal)
{
    auto c = Connect();
    tlstest::Client client(c->client.Fd());
    Handshake(*c, client);
    c->client.Close();
    // A SIGPIPE would end the test program here.
    const std::string data(1024 * 1024, 'x');
    EXPECT_EQ(c->stream->Write(data.data(), data.size(), kNoLimit), TlsStatus::Failed);
}

// The server's own settings, whatever the library's defaults would still refuse on their own (the
// system's OpenSSL refuses TLS 1.0 and a client's renegotiation today): nothing older than TLS 1.2,
// and no renegotiation.
TEST_F(TlsStream, TheServersOwnContextHoldsItsLimits)
{
    EXPECT_EQ(SSL_CTX_get_min_proto_version(m_context->Get()), TLS1_2_VERSION);
    EXPECT_NE(SSL_CTX_get_options(m_context->Get()) & SSL_OP_NO_RENEGOTIATION, 0u);
}

// A client can not start a new handshake on a connection: its costs are the server's.
TEST_F(TlsStream, ARenegotiationIsRefused)
{
    auto c = Connect();
    tlstest::Client client(c->client.Fd(), TLS1_2_VERSION);
    Handshake(*c, client);
    bool renegotiated = true;
    std::thread peer([&] {
        renegotiated = client.renegotiate();
        client.write("after");
        client.close();
        ::shutdown(c->client.Fd(), SHUT_WR);
    });
    char buffer[16];
    size_t n = 0;
    while (c->stream->Read(buffer, sizeof buffer, n, kNoLimit) == TlsStatus::Done) {
    }
    peer.join();
    EXPECT_FALSE(renegotiated);
}

// After a TLS error OpenSSL takes no further call on the connection, its end included; such a
// call would leave an error of its own behind.
TEST_F(TlsStream, AfterAForgedRecordTheEndSendsNothing)
{
    auto c = Connect();
    tlstest::Client client(c->client.Fd());
    Handshake(*c, client);
    // Application data whose authentication can not hold.
    c->client.SendAll(std::string("\x17\x03\x03\x00\x20") + std::string(32, 'F'));
    char buffer[16];
    size_t n = 0;
    EXPECT_EQ(c->stream->Read(buffer, sizeof buffer, n, kNoLimit), TlsStatus::Failed);
    ERR_clear_error();
    EXPECT_EQ(c->stream->Close(kNoLimit), TlsStatus::Failed);
    EXPECT_EQ(ERR_peek_error(), 0UL) << ERR_reason_error_string(ERR_peek_error());
}

TEST_F(TlsStream, HasBufferedSeesBytesTheSocketNoLongerHolds)
{
    auto c = Connect();
    tlstest::Client client(c->client.Fd());
    Handshake(*c, client);
    client.write("PBSZ 0\r\nPROT P\r\n");
    char buffer[8];
    size_t n = 0;
    ASSERT_EQ(c->stream->Read(buffer, sizeof buffer, n, kNoLimit), TlsStatus::Done);
    EXPECT_EQ(std::string(buffer, n), "PBSZ 0\r\n");
    EXPECT_TRUE(c->stream->HasBuffered());
    EXPECT_EQ(c->server.WaitReadable(0), 0);
    ASSERT_EQ(c->stream->Read(buffer, sizeof buffer, n, kNoLimit), TlsStatus::Done);
    EXPECT_EQ(std::string(buffer, n), "PROT P\r\n");
    EXPECT_FALSE(c->stream->HasBuffered());
}

} // namespace

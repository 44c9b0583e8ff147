// The web door's transport on its own thread, spoken to by a plain TLS client: what passes its
// bounds reaches the routes and is answered, what does not is refused before the routes or Qt's
// HTTP server see it, and an upgrade is checked before it is accepted.
#include "CPeerGate.h"
#include "StubRoutes.h"
#include "TestSupport.h"
#include "UniqueFd.h"
#include "WebBounds.h"
#include "WebCertificate.h"
#include "WebDoorThread.h"
#include "WebServer.h"

#include "../services/TlsTestSupport.h"

#include <gtest/gtest.h>

#include <QSslSocket>
#include <QWebSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

namespace {

class WebServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WebCertificate certificate;
        ASSERT_EQ(certificate.Load({}, {}, m_folder.path()), "");
        ASSERT_EQ(m_door.Open([this](std::shared_ptr<WebDoorPost>) { return m_routes; }, QHostAddress::LocalHost, 0,
                              certificate.Configuration(), std::make_unique<CPeerGate>("web", *CAllowedPeers::Parse(""))),
                  "");
    }

    UniqueFd Connect() const
    {
        UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(m_door.Port());
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::connect(fd.Get(), reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
        return fd;
    }

    // The door's answer to `request`, read until the door ends the connection.
    std::string Ask(const std::string& request) const
    {
        UniqueFd fd = Connect();
        tlstest::Client client(fd.Get());
        EXPECT_TRUE(client.connect());
        client.write(request);
        bool ended = false;
        return client.readAll(ended);
    }

    size_t Connections()
    {
        size_t count = 0;
        QMetaObject::invokeMethod(m_door.Server(), [&] { count = m_door.Server()->Connections(); },
                                  Qt::BlockingQueuedConnection);
        return count;
    }

    // The objects of type T the door's server holds now.
    template <typename T>
    int Living()
    {
        int count = 0;
        QMetaObject::invokeMethod(
            m_door.Server(), [&] { count = int(m_door.Server()->findChildren<T*>().size()); },
            Qt::BlockingQueuedConnection);
        return count;
    }

    // Once every client left, the door holds no connection: no socket in memory, no place taken.
    void ExpectAllConnectionsGone()
    {
        while (Living<QSslSocket>() != 0) {
        }
        EXPECT_EQ(Connections(), 0u);
    }

    TempProgramFolder m_folder;
    std::shared_ptr<StubRoutes> m_routes = std::make_shared<StubRoutes>();
    WebDoorThread m_door;
};

std::string StatusLine(const std::string& answer)
{
    return answer.substr(0, answer.find("\r\n"));
}

TEST_F(WebServerTest, ARequestWithinTheBoundsReachesTheRoutesAndItsAnswerEndsTheConnection)
{
    const std::string answer =
        Ask("PUT /api/v1/values/a%20b/c?x=1 HTTP/1.1\r\nHost: station\r\nContent-Length: 5\r\n\r\nhello");
    EXPECT_EQ(StatusLine(answer), "HTTP/1.1 200 OK");
    EXPECT_NE(answer.find("\r\nConnection: close\r\n"), std::string::npos);
    EXPECT_NE(answer.find("\r\nX-Peer: 127.0.0.1\r\n"), std::string::npos);
    EXPECT_EQ(answer.substr(answer.find("\r\n\r\n") + 4), "PUT /api/v1/values/a%20b/c x=1 hello");
    EXPECT_EQ(m_routes->handled, 1);
    // The answered connection no longer counts against the bounds.
    while (Connections() != 0) {
    }
}

TEST_F(WebServerTest, ARequestPastABoundIsRefusedBeforeTheRoutesSeeIt)
{
    const struct {
        const char* name;
        std::string request;
        const char* status;
    } cases[] = {
        {"a head without its end at the bound", "GET / HTTP/1.1\r\nX: " + std::string(WebBounds::HEAD_BYTES, 'a'),
         "HTTP/1.1 431 Request Header Fields Too Large"},
        {"2 GiB announced", "PUT / HTTP/1.1\r\nContent-Length: 2147483648\r\n\r\nabc", "HTTP/1.1 413 Payload Too Large"},
        {"a body in chunks", "PUT / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
         "HTTP/1.1 411 Length Required"},
        {"two lengths", "PUT / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", "HTTP/1.1 400 Bad Request"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StatusLine(Ask(c.request)), c.status);
    }
    EXPECT_EQ(m_routes->handled, 0);
    ExpectAllConnectionsGone();
}

constexpr const char* kUpgrade =
    "GET /api/v1/socket HTTP/1.1\r\nHost: station\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n"
    "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";

TEST_F(WebServerTest, AnUpgradeTheRoutesRefuseIsAnsweredAndNeverAccepted)
{
    const std::string answer = Ask(std::string(kUpgrade) + "\r\n");
    EXPECT_EQ(StatusLine(answer), "HTTP/1.1 401 Unauthorized");
    EXPECT_EQ(answer.substr(answer.find("\r\n\r\n") + 4), R"({"error":"no session"})");
    ExpectAllConnectionsGone();
}

TEST_F(WebServerTest, AClientThatLeavesBeforeItsRequestIsWholeTakesItsConnectionWithIt)
{
    const std::string parts[] = {"", "GET / HTTP/1.1\r\nHost: sta", "PUT / HTTP/1.1\r\nContent-Length: 9\r\n\r\nabc"};
    for (const std::string& part : parts) {
        SCOPED_TRACE(part);
        UniqueFd fd = Connect();
        tlstest::Client client(fd.Get());
        ASSERT_TRUE(client.connect());
        if (!part.empty())
            client.write(part);
    }
    ExpectAllConnectionsGone();
    EXPECT_EQ(m_routes->handled, 0);
}

// A client's frame: masked, as a client's must be; `announced` past 125 bytes takes the 64-bit
// length whatever the payload holds.
std::string ClientFrame(unsigned char opcode, const std::string& payload, uint64_t announced)
{
    std::string frame(1, char(0x80 | opcode));
    if (announced < 126) {
        frame += char(0x80 | announced);
    } else {
        frame += char(0x80 | 127);
        for (int shift = 56; shift >= 0; shift -= 8)
            frame += char((announced >> shift) & 0xff);
    }
    const char mask[4] = {0x11, 0x22, 0x33, 0x44};
    frame.append(mask, 4);
    for (size_t i = 0; i < payload.size(); ++i)
        frame += char(payload[i] ^ mask[i % 4]);
    return frame;
}

// The TLS handshake and an upgrade the stub routes admit: true when the door switched protocols.
bool OpenWebSocket(tlstest::Client& client)
{
    if (!client.connect())
        return false;
    client.write(std::string(kUpgrade) + "Authorization: Bearer good\r\n\r\n");
    const bool switched = client.readLine() == "HTTP/1.1 101 Switching Protocols";
    while (!client.readLine().empty()) {
    }
    return switched;
}

TEST_F(WebServerTest, AnAdmittedWebSocketCarriesMessagesAndItsFrameBoundHolds)
{
    UniqueFd fd = Connect();
    tlstest::Client client(fd.Get());
    ASSERT_TRUE(OpenWebSocket(client));
    client.write(ClientFrame(0x1, "hello", 5));
    EXPECT_EQ(client.read(7), std::string("\x81\x05hello"));
    // A frame of 1 GiB announced: the door closes the socket as too large before its payload.
    client.write(ClientFrame(0x1, "abcd", uint64_t(1) << 30));
    const std::string close = client.read(4);
    ASSERT_EQ(close.size(), 4u);
    EXPECT_EQ(uint8_t(close[0]), 0x88);
    EXPECT_EQ((uint8_t(close[2]) << 8) | uint8_t(close[3]), 1009);
    // Once the client is gone, its connection no longer counts against the bounds.
    fd.Reset();
    while (Connections() != 0) {
    }
}

// However a WebSocket ends, the TLS connection it was made of goes with it: nothing of it stays
// in memory and its place is free again.
TEST_F(WebServerTest, AWebSocketsConnectionGoesWithIt)
{
    const struct {
        const char* name;
        std::string last;  // the client's last frame before it leaves, if any
    } endings[] = {
        {"the client leaves", ""},
        {"the client closes", ClientFrame(0x8, std::string("\x03\xe8", 2), 2)},
        {"the door closes at the frame bound", ClientFrame(0x1, "abcd", uint64_t(1) << 30)},
        {"the door closes at a binary message", ClientFrame(0x2, "abcd", 4)},
    };
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.name);
        UniqueFd fd = Connect();
        tlstest::Client client(fd.Get());
        ASSERT_TRUE(OpenWebSocket(client));
        client.write(ClientFrame(0x1, "hi", 2));
        ASSERT_EQ(client.read(4), std::string("\x81\x02hi"));
        if (!ending.last.empty()) {
            client.write(ending.last);
            EXPECT_EQ(uint8_t(client.read(1)[0]), 0x88);
        }
    }
    while (Living<QWebSocket>() != 0) {
    }
    EXPECT_EQ(Living<QSslSocket>(), 0);
    EXPECT_EQ(Connections(), 0u);
}

TEST_F(WebServerTest, ConnectionsPastTheBoundOfAnAddressAreReset)
{
    std::vector<UniqueFd> held;
    for (size_t i = 0; i < WebBounds::CONNECTIONS_PER_ADDRESS; ++i)
        held.push_back(Connect());
    while (Connections() < WebBounds::CONNECTIONS_PER_ADDRESS) {
    }
    UniqueFd past = Connect();
    char byte = 0;
    EXPECT_EQ(::recv(past.Get(), &byte, 1, 0), -1);
    EXPECT_EQ(errno, ECONNRESET);
    held.pop_back();
    while (Connections() == WebBounds::CONNECTIONS_PER_ADDRESS) {
    }
    EXPECT_EQ(StatusLine(Ask("GET / HTTP/1.1\r\n\r\n")), "HTTP/1.1 200 OK");
}

}  // namespace

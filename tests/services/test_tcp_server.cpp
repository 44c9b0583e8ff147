// The shared TCP server base: a session limit that frees its place before the peer sees the close,
// a bind retried in the background until the place is free, and accepts that outlast a want of
// descriptors.
#include "CTcpServer.h"
#include "ExhaustedDescriptors.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

// Greets each peer and ends its session at once.
class GreetingServer : public CTcpServer {
public:
    GreetingServer() : CTcpServer("greeting") {}
    ~GreetingServer() override { Stop(); }

protected:
    void RunSession(CSocket& client) override { client.SendAll("hello"); }
};

std::string Exchange(uint16_t port)
{
    CSocket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket.Fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return "no connection";
    std::string received;
    char buffer[64];
    ssize_t n;
    while ((n = ::recv(socket.Fd(), buffer, sizeof buffer, 0)) > 0)
        received.append(buffer, size_t(n));
    return received;
}

TEST(TcpServer, PeerThatReconnectsAfterTheCloseIsServed)
{
    GreetingServer server;
    ASSERT_TRUE(server.Start("127.0.0.1", 0, 1));
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(Exchange(server.Port()), "hello") << "connection " << i << " was refused";
}

TEST(TcpServer, APlaceTakenAtTheOpenIsServedOnceFree)
{
    CSocket holder = CSocket::Listen("127.0.0.1", 0);
    ASSERT_TRUE(holder.IsOpen());
    const uint16_t port = holder.LocalPort();
    GreetingServer server;
    EXPECT_FALSE(server.Open("127.0.0.1", port, 1));
    holder.Close();
    ASSERT_TRUE(waitWithoutServing([&] { return server.IsRunning(); }));
    EXPECT_EQ(server.Port(), port);
    EXPECT_EQ(Exchange(port), "hello");
}

TEST(TcpServer, AStopEndsTheRetriesAndTheServerNeverListensAfterIt)
{
    CSocket holder = CSocket::Listen("127.0.0.1", 0);
    const uint16_t port = holder.LocalPort();
    {
        GreetingServer server;
        EXPECT_FALSE(server.Open("127.0.0.1", port, 1));
        server.Stop();  // wakes the retry's wait and joins it
        holder.Close();
        EXPECT_FALSE(server.IsRunning());
    }  // and the destructor of a server still retrying joins it as well
    GreetingServer retrying;
    CSocket again = CSocket::Listen("127.0.0.1", port);
    ASSERT_TRUE(again.IsOpen());
    EXPECT_FALSE(retrying.Open("127.0.0.1", port, 1));
}

// A process out of descriptors can not take the peer waiting in the backlog; once one is free
// again, the peer is served: the door stays open until its stop.
TEST(TcpServer, AnAcceptOutOfDescriptorsIsTriedAgain)
{
    TraceCollector trace;
    GreetingServer server;
    ASSERT_TRUE(server.Start("127.0.0.1", 0, 1));
    CSocket peer(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(server.Port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    {
        ExhaustedDescriptors exhausted;
        ASSERT_TRUE(exhausted.Holds());
        ASSERT_EQ(::connect(peer.Fd(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_TRUE(waitWithoutServing([&] { return trace.contains("greeting: accept error 24"); }));
    }
    std::string received;
    char buffer[16];
    for (ssize_t n; (n = ::recv(peer.Fd(), buffer, sizeof buffer, 0)) > 0;)
        received.append(buffer, size_t(n));
    EXPECT_EQ(received, "hello");
    EXPECT_TRUE(trace.contains("greeting: accepting again\n"));
    EXPECT_EQ(Exchange(server.Port()), "hello");
}

} // namespace

// The console on a loopback port against the python client, while this thread serves the
// requests as the user-interface thread does: byte-exact conversations, values reaching the
// objects, several clients, the session limit, bad input, time-outs, a busy port, and stops
// that end at once.
#include "CSocket.h"
#include "ReadExactly.h"
#include "TelnetContext.h"
#include "TelnetTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using namespace telnettest;

class TelnetConsoleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 1; i <= 8; ++i)
            m_tree.Add("Fader" + std::to_string(i));
        m_tree.Add("Page1");
        m_tree.Add("Page1*Fader1", "Page1").values["gain"] = "3";
        StartConsole();
    }

    void TearDown() override { TelnetServerStop(&m_context); }

    void StartConsole(std::chrono::seconds idleTimeout = TelnetContext::DEFAULT_IDLE_TIMEOUT)
    {
        m_context.root = &m_tree.root;
        m_context.address = "127.0.0.1";
        m_context.port = 0;
        m_context.idleTimeout = idleTimeout;
        ASSERT_TRUE(TelnetServerStart(&m_context));
        m_port = TelnetServerPort(&m_context);
        ASSERT_NE(m_port, 0);
    }

    // A client on a socket of the test's own, connected and past the banner.
    CSocket Connect(CSocket socket = CSocket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(m_port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::connect(socket.Fd(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(Read(socket, BANNER.size()), BANNER);
        return socket;
    }

    static std::string Read(const CSocket& socket, size_t size) { return ReadExactly(socket.Fd(), size); }

    ClientRun Converse(const QJsonArray& clients)
    {
        ConsoleClient client(m_port, clients);
        return client.Wait();
    }

    ConsoleTree m_tree;
    TraceCollector m_trace;
    TelnetContext m_context;
    uint16_t m_port = 0;
};

#define EXPECT_CLIENTS_PASS(run)                                 \
    do {                                                         \
        ClientRun r_ = (run);                                    \
        EXPECT_TRUE(r_.finished) << r_.output;                   \
        EXPECT_EQ(r_.exitCode, 0) << r_.output;                  \
    } while (0)

// What a terminal client sends first: its offers, and its window size in a subnegotiation. The
// byte table drops all but the window width 80 ("P"), which the first line end runs harmlessly.
const std::string kTerminalOffers = "\xff\xfd\x03\xff\xfb\x18\xff\xfb\x1f\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0"
                                   "\xff\xfb\x20\xff\xfb\x21\xff\xfb\x22\xff\xfb\x27\xff\xfd\x05"s;

TEST_F(TelnetConsoleTest, CommandSetRepliesAreByteExact)
{
    QJsonArray terminal = Conversation({
        Send(kTerminalOffers),
        Line("", "\r\n"),
        Line("Fader1*gain=-10", "Fader1*gain=-10 \r\n"),
        Line("", "Fader1*gain=-10 \r\n"),
        Line("-5", "Fader1*gain=-5 \r\n"),
        Line("Page1*Fader1*gain=", "Page1*Fader1*gain=3 \r\n"),
        Line("..", "Page1*Fader1*\r\n"),
        Line("..", "\r\n"),
        Line("dir", "Fader1,Fader2,Fader3,Fader4,Fader5,Fader6,Fader7,Fader8,Page1\r\n\r\n"),
        Line("pc1:Fader2*gain=", "pc1:Fader2*gain=0 \r\n"),
        Line("text=hello", "pc1:Fader2*text=hello \r\n"),
        Line("dir", "pc1:Fader2*text=dir \r\n"),
    });
    QJsonArray raw = Conversation({
        Send("Fader3 * gain = 1 0\r"),
        Expect("Fader3*gain=10 \r\n"),
        Send("Fader3*gain=7\n"),  // a line feed alone ends nothing
        Send("\r"),
        Expect("Fader3*gain=7 \r\n"),
        Send(std::string("8\r\0", 3)),
        Expect("Fader3*gain=8 \r\n"),
        Send("99\x03" "6\r"),
        Expect("Fader3*gain=6 \r\n"),
        Send("\b\b5\b4\r"),
        Expect("Fader3*gain=4 \r\n"),
    });
    EXPECT_CLIENTS_PASS(Converse(QJsonArray{terminal, raw}));
    EXPECT_EQ(m_tree.Object("Fader1").values["gain"], "-5");
    EXPECT_EQ(m_tree.Object("Fader2").values["text"], "dir");
    EXPECT_EQ(m_tree.Object("Fader3").values["gain"], "4");
}

TEST_F(TelnetConsoleTest, ValueSetThroughTheConsoleReachesTheObjectAndReadsBack)
{
    EXPECT_CLIENTS_PASS(Converse(QJsonArray{Conversation({Line("Fader1*gain=-10", "Fader1*gain=-10 \r\n")})}));
    ConsoleObject& fader = m_tree.Object("Fader1");
    EXPECT_EQ(fader.values["gain"], "-10");
    EXPECT_FALSE(fader.offUiThread) << "every request runs on the user-interface thread";

    fader.values["gain"] = "7";
    EXPECT_CLIENTS_PASS(Converse(QJsonArray{Conversation({Line("Fader1*gain=", "Fader1*gain=7 \r\n")})}));
}

TEST_F(TelnetConsoleTest, SeveralClientsAtOnce)
{
    QJsonArray clients;
    for (int c = 1; c <= 8; ++c) {
        std::string fader = "Fader" + std::to_string(c);
        QJsonArray steps = Conversation({Line(fader + "*gain=", fader + "*gain=0 \r\n")});
        for (int i = 0; i < 25; ++i) {
            std::string value = std::to_string(c * 100 + i);
            steps.append(Line(value, fader + "*gain=" + value + " \r\n"));
            steps.append(Line("", fader + "*gain=" + value + " \r\n"));
        }
        clients.append(steps);
    }
    EXPECT_CLIENTS_PASS(Converse(clients));
    for (int c = 1; c <= 8; ++c)
        EXPECT_EQ(m_tree.Object("Fader" + std::to_string(c)).values["gain"], std::to_string(c * 100 + 24));
}

TEST_F(TelnetConsoleTest, ConnectionsBeyondTheSessionLimitAreClosedAtOnce)
{
    QJsonArray clients;
    for (size_t c = 0; c < TelnetContext::MAX_SESSIONS; ++c)
        clients.append(Conversation({Step("arrive", "full"), Step("await", QJsonArray{"refused", 1}),
                                     Line("Fader1*gain=", "Fader1*gain=0 \r\n")}));
    clients.append(QJsonArray{Step("await", QJsonArray{"full", int(TelnetContext::MAX_SESSIONS)}),
                              Step("expect_close", true), Step("arrive", "refused")});
    EXPECT_CLIENTS_PASS(Converse(clients));
    EXPECT_TRUE(m_trace.contains("telnet: session limit reached"));
}

// Without a login the telnet and the SSH console take their sessions from one count of places: a
// place the other console holds is one the telnet console can't serve.
TEST_F(TelnetConsoleTest, PlacesSharedWithTheOtherConsoleBoundItsSessions)
{
    TelnetServerStop(&m_context);
    const auto places = std::make_shared<ConsoleSessionPlaces>(2);
    m_context.login.places = places;
    StartConsole();
    const ConsoleSessionPlaces::Place held = places->Take();  // a session of the other console
    ASSERT_TRUE(held);
    const CSocket served = Connect();
    EXPECT_EQ(places->Held(), 2u);
    const CSocket refused(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(m_port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(refused.Fd(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    char byte = 0;
    EXPECT_EQ(::recv(refused.Fd(), &byte, 1, 0), 0);  // closed without the banner
    EXPECT_TRUE(m_trace.contains("telnet: session limit reached"));
}

// Lines that arrive together run one after the other, each reply in its place; a listing
// between them keeps its place too.
TEST_F(TelnetConsoleTest, LinesSentTogetherAreAnsweredInTheirOrder)
{
    std::string lines = "Fader1*gain=\r\n";
    std::string replies = "Fader1*gain=0 \r\n";
    for (int i = 1; i <= 40; ++i) {
        lines += std::to_string(i) + "\r\n";
        replies += "Fader1*gain=" + std::to_string(i) + " \r\n";
        if (i == 20) {
            lines += "..\r\n..\r\ndir\r\nFader1*gain=\r\n";
            replies += "Fader1*\r\n\r\nFader1,Fader2,Fader3,Fader4,Fader5,Fader6,Fader7,Fader8,Page1\r\n\r\n"
                       "Fader1*gain=20 \r\n";
        }
    }
    QJsonArray together = Conversation({Send(lines), Expect(replies)});
    QJsonArray alongside = Conversation({Line("Fader2*gain=7", "Fader2*gain=7 \r\n"), Line("8", "Fader2*gain=8 \r\n")});
    EXPECT_CLIENTS_PASS(Converse(QJsonArray{together, alongside}));
    EXPECT_EQ(m_tree.Object("Fader1").values["gain"], "40");
}

// The client leaves while its line runs here; its reply goes nowhere and its session ends. A
// client that connects meanwhile reads only its own replies, and the console goes on and stops.
TEST_F(TelnetConsoleTest, SessionEndingWhileItsLineRunsLeavesTheOthersServed)
{
    CSocket leaving = Connect();
    CSocket later;
    bool ran = false;
    m_tree.Object("Fader1").onRequest = [&] {
        if (std::exchange(ran, true))
            return;
        leaving.Close();
        later = Connect();
    };
    ASSERT_EQ(::send(leaving.Fd(), "Fader1*gain=5\r\n", 15, MSG_NOSIGNAL), 15);
    ASSERT_TRUE(pumpUntil([&] { return ran; }));

    ASSERT_EQ(::send(later.Fd(), "Fader2*gain=6\r\n", 15, MSG_NOSIGNAL), 15);
    std::string reply;
    std::thread reader([&] { reply = Read(later, 16); });
    ASSERT_TRUE(pumpUntil([&] { return m_tree.Object("Fader2").values["gain"] == "6"; }));
    reader.join();
    EXPECT_EQ(reply, "Fader2*gain=6 \r\n");
    ASSERT_TRUE(waitWithoutServing([&] { return m_context.server->SessionCount() == 1; }));
    TelnetServerStop(&m_context);
}

// Garbage, a 1 MB line, a half-open connection and a client that leaves mid-request; a
// well-behaved client is served throughout and afterwards.
TEST_F(TelnetConsoleTest, BadInputLeavesTheOtherSessionsServed)
{
    QJsonArray garbage = Conversation({Step("send_random", QJsonArray{65536, 7}), Step("close", true),
                                       Step("arrive", "abused")});
    QJsonArray hugeLine = Conversation({Step("send_repeat", QJsonArray{"a", 1 << 20}), Send("\r\n"), Expect("\r\n"),
                                        Line("Fader2*gain=3", "Fader2*gain=3 \r\n"), Step("arrive", "abused")});
    QJsonArray halfOpen = Conversation({Send("Fader3*gain=9"), Step("shutdown_write", true),
                                        Step("expect_close", true), Step("arrive", "abused")});
    QJsonArray leaving = Conversation({Send("Fader4*gain=4\r\n"), Step("close", true), Step("arrive", "abused")});
    QJsonArray steady = Conversation({Line("Fader5*gain=1", "Fader5*gain=1 \r\n"),
                                      Step("await", QJsonArray{"abused", 4}), Line("2", "Fader5*gain=2 \r\n")});
    EXPECT_CLIENTS_PASS(Converse(QJsonArray{garbage, hugeLine, halfOpen, leaving, steady}));
    EXPECT_TRUE(m_trace.contains("telnet: line over 4095 bytes discarded"));
    EXPECT_EQ(m_tree.Object("Fader3").values["gain"], "0") << "a line without its carriage return never runs";

    EXPECT_CLIENTS_PASS(Converse(QJsonArray{Conversation({Line("Fader5*gain=", "Fader5*gain=2 \r\n")})}));
}

TEST_F(TelnetConsoleTest, IdleClientIsDisconnected)
{
    TelnetServerStop(&m_context);
    StartConsole(1s);
    EXPECT_CLIENTS_PASS(Converse(QJsonArray{Conversation({Step("expect_close", true)})}));
    EXPECT_TRUE(m_trace.contains("Timeout, leaving...\n"));
}

TEST_F(TelnetConsoleTest, StopWithAClientConnectedEndsAtOnce)
{
    ConsoleClient client(m_port, QJsonArray{Conversation({Step("say", "ready"), Step("expect_close", true)})});
    ASSERT_TRUE(client.WaitForMarker("ready"));
    // The client stays until the server closes and the idle time-out is far off: a stop that
    // waited for the session would not end.
    TelnetServerStop(&m_context);
    ClientRun run = client.Wait();
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(m_trace.contains("Timeout, leaving...\n")) << "a silent client stays while its time-out is far off";
}

// The session waits in a request this thread does not serve; the stop serves or fails it and
// ends at once.
TEST_F(TelnetConsoleTest, StopWhileARequestWaitsOnTheUserInterfaceThread)
{
    ConsoleClient client(m_port, QJsonArray{Conversation({Send("Fader1*gain=5\r\n"), Step("say", "sent"),
                                                           Step("drain_until_close", true)})});
    ASSERT_TRUE(client.WaitForMarker("sent"));
    // The session's request waits for this thread, which does not serve it: a stop that waited
    // for the request would not end.
    ASSERT_TRUE(waitWithoutServing([&] { return m_context.server->WaitingLines() == 1; }));
    TelnetServerStop(&m_context);
    ClientRun run = client.Wait();
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

TEST_F(TelnetConsoleTest, BusyPortIsRetriedUntilFree)
{
    CSocket holder = CSocket::Listen("127.0.0.1", 0);
    ASSERT_TRUE(holder.IsOpen());
    TelnetContext second;
    second.root = &m_tree.root;
    second.address = "127.0.0.1";
    second.port = holder.LocalPort();
    EXPECT_FALSE(TelnetServerStart(&second));
    EXPECT_TRUE(m_trace.contains("Couldn't bind socket"));
    holder.Close();
    EXPECT_TRUE(pumpUntil([&] { return TelnetServerPort(&second) == second.port; }));
    TelnetServerStop(&second);
}

TEST_F(TelnetConsoleTest, StopWhileRetryingEndsAtOnce)
{
    CSocket holder = CSocket::Listen("127.0.0.1", 0);
    TelnetContext second;
    second.root = &m_tree.root;
    second.address = "127.0.0.1";
    second.port = holder.LocalPort();
    EXPECT_FALSE(TelnetServerStart(&second));
    // The retry sleeps a second between binds; the stop wakes it.
    TelnetServerStop(&second);
}

}  // namespace

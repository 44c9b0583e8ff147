// The way a console reply takes back to its client, on a socket pair: the writing thread never
// blocks on a client that does not read, the rest follows from the session thread in order, and
// a late reply never reaches a connection that got the number of the session's closed one.
#include "TelnetSessionLink.h"
#include "ReadExactly.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>

namespace {

// The session's end (`near`) and the client's (`far`) of a connected pair.
struct Connection {
    Connection()
    {
        int ends[2] = {-1, -1};
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        near = CSocket(ends[0]);
        far = CSocket(ends[1]);
    }
    CSocket near;
    CSocket far;
};

// Writes to `socket` until it takes no more at once; what was written.
std::string Fill(const CSocket& socket)
{
    const std::string chunk(4096, 'f');
    std::string written;
    ssize_t n;
    while ((n = ::send(socket.Fd(), chunk.data(), chunk.size(), MSG_DONTWAIT)) > 0)
        written.append(chunk, 0, size_t(n));
    return written;
}

TEST(TelnetSessionLink, ReplyToAClientThatDoesNotReadReturnsAndTheRestFollowsInOrder)
{
    Connection connection;
    TelnetSessionLink link(connection.near.Fd());
    ASSERT_TRUE(link.IsOpen());
    const std::string unread = Fill(connection.near);
    ASSERT_FALSE(unread.empty());

    link.Hand("Fader1*gain=");
    const std::string reply = "Fader1*gain=3 \r\n";
    link.Reply(reply);  // would hang here if it waited for the client
    EXPECT_FALSE(link.Out());
    // The rest wakes the session thread without any wish to be woken.
    EXPECT_EQ(link.Wait(0, -1), 0);

    const std::string next = "Fader1*gain=4 \r\n";
    std::string received;
    const size_t all = unread.size() + reply.size() + next.size();
    std::thread client([&] { received = ReadExactly(connection.far.Fd(), all); });
    EXPECT_TRUE(link.SendRest());
    link.Hand("4");
    link.Reply(next);
    client.join();
    EXPECT_EQ(received, unread + reply + next);
}

// A session with its next line waits for the last one's return: asked for, the return wakes it.
TEST(TelnetSessionLink, ReturnWakesASessionThatAskedForIt)
{
    Connection connection;
    TelnetSessionLink link(connection.near.Fd());
    link.WakeOnReturn(true);
    link.Hand("a");
    std::thread ui([&] { link.Reply("a\r\n"); });
    while (link.Out())
        link.Wait(0, -1);  // no time limit: only the return ends the wait
    ui.join();
    EXPECT_EQ(ReadExactly(connection.far.Fd(), 3), "a\r\n");
}

TEST(TelnetSessionLink, LateReplyNeverReachesAConnectionThatReusedTheNumber)
{
    auto first = std::make_unique<Connection>();
    const int number = first->near.Fd();
    TelnetSessionLink link(number);
    link.Hand("Fader1*gain=");
    first.reset();  // the session ended and its socket was closed
    Connection later;
    ASSERT_EQ(later.near.Fd(), number) << "the lowest free number goes to the next socket";

    link.Reply("Fader1*gain=3 \r\n");
    ASSERT_EQ(::send(later.near.Fd(), "own", 3, 0), 3);
    EXPECT_EQ(ReadExactly(later.far.Fd(), 3), "own");
}

}  // namespace

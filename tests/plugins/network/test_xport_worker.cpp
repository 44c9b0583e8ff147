// The pin controller's connection against a fake module on a free loopback port. Time is the
// framework's tick count moved by hand: the worker's waits end when the test moves it.
#include "BlockedResolver.h"
#include "network/CXPortWorker.h"
#include "FakePinServer.h"
#include "NetworkNamespace.h"
#include "TestSupport.h"
#include "UniqueFd.h"
#include "WaitLog.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <vector>

namespace {

constexpr uint32_t kStart = 50000;

// A loopback listener whose only queue place is taken by a connection nobody accepts. The system
// drops the SYNs of further connects, so they stay in progress until it gives up, minutes later.
class FullListener {
public:
    FullListener()
    {
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof at;
        m_listening = m_listener.IsOpen() &&
                      bind(m_listener.Get(), reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 &&
                      listen(m_listener.Get(), 0) == 0 &&
                      getsockname(m_listener.Get(), reinterpret_cast<sockaddr*>(&at), &length) == 0 &&
                      connect(m_queued.Get(), reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
        m_port = ntohs(at.sin_port);
    }

    bool Listening() const { return m_listening; }
    uint16_t Port() const { return m_port; }
    // True once the queued connection sits in the listener's queue.
    bool Full() const
    {
        tcp_info info{};
        socklen_t length = sizeof info;
        return getsockopt(m_listener.Get(), IPPROTO_TCP, TCP_INFO, &info, &length) == 0 &&
               info.tcpi_unacked >= 1;
    }

private:
    UniqueFd m_listener{socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    UniqueFd m_queued{socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    bool m_listening = false;
    uint16_t m_port = 0;
};

class XPortWorker : public ::testing::Test {
protected:
    void Connect(bool timePasses = false)
    {
        ASSERT_TRUE(server.Listening());
        log.Watch(worker, timePasses);
        worker.Start("127.0.0.1");
        ASSERT_TRUE(server.Accept());
        if (!timePasses) {
            ASSERT_TRUE(log.PassPauseAfterConnect());
        }
    }

    ManualTickSource ticks{kStart};
    TraceCollector trace;
    FakePinServer server;
    WaitLog log{ticks};
    CXPortWorker worker{server.Port()};
};

TEST_F(XPortWorker, PollWaitsWhileASetAwaitsItsReply)
{
    Connect();
    worker.PrepareSet(5);
    worker.Raise(CXPortWorker::RequestSet);
    FakePinServer::Frame frame;
    ASSERT_TRUE(server.Read(frame));
    EXPECT_EQ(frame, (FakePinServer::Frame{0x1B, 7, 0, 0, 0, 5, 0, 0, 0}));

    // Two waits begun after the request have a pass over the requests between them; raising it
    // again once the first has begun makes sure a second comes.
    const size_t before = log.Count();
    worker.Raise(CXPortWorker::RequestGet);
    ASSERT_GE(log.Of(WaitLog::kAny, before + 1).size(), before + 1);
    worker.Raise(CXPortWorker::RequestGet);
    ASSERT_GE(log.Of(WaitLog::kAny, before + 2).size(), before + 2);
    EXPECT_TRUE(server.Quiet()) << "the poll went out before the set was answered";

    server.Send({0x1B, 5, 0, 0, 0});
    ASSERT_TRUE(server.Read(frame));
    EXPECT_EQ(frame, (FakePinServer::Frame{0x13, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(XPortWorker, OnlyTheFirstReplyOfABlockCounts)
{
    struct Case {
        std::vector<uint8_t> block;
        bool report;
        uint32_t states;
    };
    const Case cases[] = {
        {{0x13, 3, 0, 0, 0, 0x13, 5, 0, 0, 0}, true, 3},
        {{0x1B, 0x06, 0x01, 0, 0}, true, 0x106},
        {{0x42, 7, 0, 0, 0}, false, 0},
        {{0x13, 7}, false, 0},
    };
    Connect();
    FakePinServer::Frame frame;
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::PrintToString(test.block));
        worker.TakeChanges();
        worker.Raise(CXPortWorker::RequestGet);
        ASSERT_TRUE(server.Read(frame));
        server.Send(test.block);
        // Any block clears the wait for an answer: the next poll goes out.
        worker.Raise(CXPortWorker::RequestGet);
        ASSERT_TRUE(server.Read(frame));
        EXPECT_EQ(bool(worker.TakeChanges() & CXPortWorker::ChangePins), test.report);
        if (test.report) {
            EXPECT_EQ(worker.LastReply().states, test.states);
        }
        server.Send({0x13, 0, 0, 0, 0});
        ASSERT_TRUE(pumpUntil([&] { return worker.TakeChanges() & CXPortWorker::ChangePins; }));
    }
}

TEST_F(XPortWorker, ASilentModuleIsDroppedAfterSixteenSecondsAndReconnected)
{
    Connect(true);
    ASSERT_TRUE(server.Closed());
    ASSERT_TRUE(server.Accept());
    EXPECT_FALSE(trace.contains("select() call"));

    // From the pause after the first connect to the one after the second: 16 silent seconds.
    std::vector<uint32_t> between;
    bool afterConnect = false;
    for (const WaitLog::Wait& wait : log.Of(WaitLog::kAny, 0)) {
        if (wait.ms == CXPortWorker::kAfterConnectMs && afterConnect)
            break;
        if (afterConnect && wait.ms != CDeviceWorker::kForever)
            between.push_back(wait.ms);
        afterConnect = afterConnect || wait.ms == CXPortWorker::kAfterConnectMs;
    }
    EXPECT_EQ(between, std::vector<uint32_t>(16, 1000));
}

TEST_F(XPortWorker, ARefusedConnectIsRetriedOnceASecond)
{
    const uint16_t closedPort = [] {
        FakePinServer gone;
        return gone.Port();
    }();
    CXPortWorker refused(closedPort);
    log.Watch(refused, false);
    refused.Start("127.0.0.1");
    // Each pause holds until the clock has moved a second; then the next attempt pauses again.
    for (uint32_t second = 0; second < 3; ++second) {
        const auto pauses = log.Of(CXPortWorker::kRetryPauseMs, second + 1);
        ASSERT_EQ(pauses.size(), second + 1);
        EXPECT_EQ(pauses.back().tick, kStart + 1000 * second);
        ticks.advance(1000);
    }
    EXPECT_FALSE(refused.Connected());
    // A stop ends a pause at once, with the clock standing still.
    refused.Stop();
    EXPECT_FALSE(refused.Running());
}

TEST_F(XPortWorker, StopBreaksOffAConnectAttempt)
{
    FullListener full;
    ASSERT_TRUE(full.Listening());
    ASSERT_TRUE(pumpUntil([&] { return full.Full(); }));
    CXPortWorker hanging(full.Port());
    log.Watch(hanging, false);
    hanging.Start("127.0.0.1");
    // The attempt's wait has no end of its own: only the stop ends it.
    EXPECT_EQ(log.Of(WaitLog::kAny, 1).front().ms, CDeviceWorker::kForever);
    hanging.Stop();
    EXPECT_FALSE(hanging.Running());
    EXPECT_FALSE(hanging.Connected());
    EXPECT_EQ(log.Stops(), 1);
}

TEST_F(XPortWorker, AStopOrANewHostEndsALookupTheResolverNeverAnswers)
{
    ASSERT_TRUE(server.Listening());
    BlockedResolver resolver;
    CXPortWorker waiting(server.Port(), resolver.Function());
    log.Watch(waiting, false);
    waiting.Start("pins.example");
    ASSERT_TRUE(resolver.WaitForLookups());

    // The control's new `ip`: the worker leaves the lookup and connects to the new host.
    waiting.SetHost("127.0.0.1");
    waiting.Raise(CXPortWorker::RequestReconnect);
    ASSERT_TRUE(server.Accept());
    // Once the pause after the connect has begun, it takes the next request's wake, so none is
    // left to end the next lookup's wait beside the stop.
    log.Of(CXPortWorker::kAfterConnectMs, 1);
    const size_t endlessWaits = log.CountOf(CDeviceWorker::kForever);

    waiting.SetHost("pins.example");
    waiting.Raise(CXPortWorker::RequestReconnect);
    ASSERT_TRUE(server.Closed());
    ASSERT_TRUE(resolver.WaitForLookups(2));
    // The worker waits for the second lookup, and the resolver still holds both: the stop ends
    // that wait and does not wait for them.
    log.Of(CDeviceWorker::kForever, endlessWaits + 1);
    waiting.Stop();
    EXPECT_FALSE(waiting.Running());
    EXPECT_EQ(log.Stops(), 1);
    EXPECT_EQ(resolver.Names(), std::vector<std::string>(2, "pins.example"));
}

// A module that keeps answering but never reads: with the namespace's send and receive buffers at
// 4096 bytes the worker's commands soon find no room, and none comes back while the module is full.
TEST(XPortWorkerNetwork, AStopEndsASendToAModuleThatNeverReads)
{
    SKIP_OUTSIDE_NETWORK_NAMESPACE();
    NamespaceNetSetting sendBuffers("/proc/sys/net/ipv4/tcp_wmem", "4096 4096 4096");
    ASSERT_TRUE(sendBuffers.ok());
    NamespaceNetSetting receiveBuffers("/proc/sys/net/ipv4/tcp_rmem", "4096 4096 4096");
    ASSERT_TRUE(receiveBuffers.ok());
    ManualTickSource ticks{kStart};
    TraceCollector trace;
    FakePinServer server(0, "127.0.0.1", 1);
    WaitLog log{ticks};
    CXPortWorker worker{server.Port()};
    log.Watch(worker, false);
    worker.Start("127.0.0.1");
    ASSERT_TRUE(server.Accept());
    ASSERT_TRUE(log.PassPauseAfterConnect());

    // Each reply ends the wait for an answer, so the next poll goes out; the module reads none.
    while (log.CountOf(CXPortWorker::kSendWaitMs) == 0) {
        worker.Raise(CXPortWorker::RequestGet);
        server.Send({0x13, 0, 0, 0, 0});
        ASSERT_TRUE(pumpUntil([&] {
            return (worker.TakeChanges() & CXPortWorker::ChangePins) || log.CountOf(CXPortWorker::kSendWaitMs) > 0;
        })) << "the worker took no reply and waits for no room";
    }
    // The tick count stands still: only the stop ends the send's wait.
    worker.Stop();
    EXPECT_FALSE(worker.Running());
    EXPECT_GE(log.Stops(), 1);
}

}  // namespace

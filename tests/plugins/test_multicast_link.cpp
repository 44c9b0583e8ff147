// The building-automation channel's link, stopped while it starts: its receive thread looks the
// host's own name up for a trace before it binds, and a resolver that never answers must not
// hold the stop. No datagram is needed, so this runs outside a network namespace too. The link's
// silence check against a datagram in its store step, and its gate under a flood from a sender
// that is not listed, bind the channel's own port and run only in a network namespace of their
// own (tests/e2e/test_channel_netns.sh).
#include "BlockedResolver.h"
#include "CMulticastLink.h"
#include "FakeHeatingGateway.h"
#include "house/LOGAMATICPROPERTIES.h"
#include "NetworkNamespace.h"
#include "TestSupport.h"
#include "UniqueFd.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <vector>

namespace {

TEST(MulticastLink, AStopEndsTheStartWhileTheResolverDoesNotAnswer)
{
    TraceCollector trace;
    BlockedResolver resolver;
    {
        CMulticastLink link(LOGAMATICPROPERTIES::CHANNEL, [](const uint8_t*, size_t) {}, resolver.Function());
        std::atomic<int> stopsSeen{0};
        link.Thread().SetStopObserver([&] { ++stopsSeen; });
        link.Start();
        ASSERT_TRUE(resolver.WaitForLookups());
        link.Stop();
        EXPECT_FALSE(link.IsReady());
        // The stop, not an answer, ended the wait for the name.
        EXPECT_EQ(stopsSeen.load(), 1);
        // A second stop, the destructor's, finds nothing left to end.
    }
    EXPECT_TRUE(trace.contains("my name:"));
    EXPECT_FALSE(trace.contains("full name:"));
}

// Named as the heating channel's tests, which run together inside the namespace.
class LogamaticChannel : public ::testing::Test {
protected:
    void SetUp() override
    {
        SKIP_OUTSIDE_CHANNEL_NAMESPACE();
        UseLoopbackChannel(folder.file("Kelo.ini"));
        gateway = std::make_unique<FakeHeatingGateway>();
        ASSERT_TRUE(gateway->IsBound());
    }
    void TearDown() override { CSettingsProfile::SetFile(""); }

    TempProgramFolder folder;
    TraceCollector trace;
    std::unique_ptr<FakeHeatingGateway> gateway;
};

TEST_F(LogamaticChannel, ADatagramCountsAsHeardWhileItIsStored)
{
    // A link whose store step holds its receive thread until the silence check has run.
    std::promise<void> storing;
    std::atomic<bool> entered{false};
    std::promise<void> checked;
    const std::shared_future<void> release = checked.get_future().share();
    CMulticastLink link(LOGAMATICPROPERTIES::CHANNEL, [&](const uint8_t*, size_t) {
        if (!entered.exchange(true))
            storing.set_value();
        release.wait();
    });
    link.Start();
    ASSERT_TRUE(pumpUntil([&] { return link.IsReady(); }));
    std::future<void> stored = storing.get_future();
    const auto inStore = [&] { return stored.wait_for(std::chrono::milliseconds(100)) == std::future_status::ready; };
    bool held = false;
    while (!held) {
        gateway->Send(FakeHeatingGateway::AllPoints({{1, {0x02}}}));
        held = inStore();
    }
    const CMulticastLink::Silence silence = link.CheckSilence();
    checked.set_value();
    ASSERT_TRUE(held);
    EXPECT_EQ(silence, CMulticastLink::Silence::Heard) << "the check found the link silent";
}

// A sender that AllowedPeers does not list floods the channel with datagrams too long to take:
// the gate refuses them before anything of them, their length included, is traced, and its own
// trace is one line a minute.
TEST_F(LogamaticChannel, AnUnlistedSendersFloodLeavesOnlyTheGatesTrace)
{
    constexpr const char* OUTSIDER = "10.9.0.3";  // an address of the namespace's loopback
    constexpr int FLOOD = 200;
    CSettingsProfile::WriteString(CSettingsProfile::SECTION, "AllowedPeers", "10.9.0.2");
    UniqueFd outsider(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, OUTSIDER, &from.sin_addr);
    if (bind(outsider.Get(), reinterpret_cast<const sockaddr*>(&from), sizeof from) != 0)
        GTEST_SKIP() << OUTSIDER << " is no address here (tests/e2e/test_channel_netns.sh adds it)";
    std::atomic<bool> stored{false};
    CMulticastLink link(LOGAMATICPROPERTIES::CHANNEL, [&](const uint8_t*, size_t) { stored = true; });
    link.Start();
    ASSERT_TRUE(pumpUntil([&] { return link.IsReady(); }));
    sockaddr_in group{};
    group.sin_family = AF_INET;
    group.sin_port = htons(FakeHeatingGateway::PORT);
    inet_pton(AF_INET, CMulticastLink::GROUP, &group.sin_addr);
    const std::vector<uint8_t> oversized(CMulticastLink::RECEIVE_LIMIT + 476, 0x5a);
    for (int i = 0; i < FLOOD; ++i)
        sendto(outsider.Get(), oversized.data(), oversized.size(), 0, reinterpret_cast<const sockaddr*>(&group),
               sizeof group);
    // The gateway's datagram, on the loopback and so let in, comes after the flood.
    while (!stored) {
        gateway->Send(FakeHeatingGateway::AllPoints({{1, {0x02}}}));
        waitWithoutServing([&] { return stored.load(); }, 100);
    }
    std::vector<std::string> outsiderLines, errorLines;
    for (const std::string& line : trace.lines()) {
        if (line.find(OUTSIDER) != std::string::npos)
            outsiderLines.push_back(line);
        if (line.find("error in recvfrom") != std::string::npos)
            errorLines.push_back(line);
    }
    EXPECT_EQ(outsiderLines, std::vector<std::string>{"building automation UDP 1501: 10.9.0.3 is not an allowed "
                                                      "peer, refused (1 refusals in all)\n"});
    EXPECT_EQ(errorLines, std::vector<std::string>{});
    std::printf("%d datagrams of %zu bytes from %s: %zu trace lines name it, %zu receive errors traced\n", FLOOD,
                oversized.size(), OUTSIDER, outsiderLines.size(), errorLines.size());
}

}  // namespace

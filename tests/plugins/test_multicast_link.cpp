// The building-automation channel's link, stopped while it starts: its receive thread looks the
// host's own name up for a trace before it binds, and a resolver that never answers must not
// hold the stop. No datagram is needed, so this runs outside a network namespace too. The link's
// silence check against a datagram in its store step binds the channel's own port and runs only
// in a network namespace of its own (tests/e2e/test_channel_netns.sh).
#include "BlockedResolver.h"
#include "CMulticastLink.h"
#include "FakeHeatingGateway.h"
#include "house/LOGAMATICPROPERTIES.h"
#include "NetworkNamespace.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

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

}  // namespace

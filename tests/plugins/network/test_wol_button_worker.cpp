// The wake-on-LAN button's probe alone.
#include "BlockedResolver.h"
#include "network/CWolButtonWorker.h"
#include "NetworkNamespace.h"

#include <gtest/gtest.h>

#include <atomic>

// The probe opens its ICMP socket before it looks the name up, so this needs the namespace's
// rights to open one.
TEST(WolButtonWorkerNetwork, StopEndsAProbeWhoseNameTheResolverNeverAnswers)
{
    SKIP_OUTSIDE_NETWORK_NAMESPACE();
    BlockedResolver resolver;
    CWolButtonWorker worker(resolver.Function());
    std::atomic<int> stopsSeen{0};
    worker.Thread().SetStopObserver([&] { ++stopsSeen; });
    worker.SetHost("wol.example");
    ASSERT_TRUE(resolver.WaitForLookups());
    worker.Stop();
    EXPECT_FALSE(worker.IsRunning());
    // The stop, not an answer, ended the probe's wait for the name.
    EXPECT_EQ(stopsSeen.load(), 1);
    EXPECT_EQ(worker.LastResult(), 0);
}

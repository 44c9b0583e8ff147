// The building-automation channel's link, stopped while it starts: its receive thread looks the
// host's own name up for a trace before it binds, and a resolver that never answers must not
// hold the stop. No datagram is needed, so this runs outside a network namespace too.
#include "BlockedResolver.h"
#include "CMulticastLink.h"
#include "house/LOGAMATICPROPERTIES.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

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

}  // namespace

// A stop signal reaches the program at the next turn of whichever event loop runs, and is asked
// for again until the program has ended.

#include "StopSignals.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <gtest/gtest.h>

#include <csignal>

namespace {

volatile std::sig_atomic_t g_before = 0;

void HandlerBefore(int) { g_before = 1; }

TEST(StopSignals, AStopSignalIsTakenAtTheNextTurnAndRepeatedUntilTheEnd)
{
    for (int signal : {SIGTERM, SIGINT}) {
        g_before = 0;
        const auto previous = std::signal(signal, HandlerBefore);
        int stops = 0;
        {
            StopSignals stopSignals([&stops] { ++stops; });
            QCoreApplication::processEvents();
            EXPECT_EQ(stops, 0);
            for (int i = 0; i < 3; ++i)
                std::raise(signal);  // several signals before the loop turns: one stop
            QCoreApplication::processEvents();
            EXPECT_EQ(stops, 1) << signal;
            while (stops < 2)  // the repeat, without another signal
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        EXPECT_EQ(g_before, 0);
        std::raise(signal);
        EXPECT_EQ(g_before, 1) << "the handler before is back";
        std::signal(signal, previous);
    }
}

// The event loop does not turn while a project's archive is unpacked; the unpack asks.
TEST(StopSignals, AStopSignalCanBeAskedForBeforeAnyLoopTurns)
{
    {
        StopSignals stopSignals([] {});
        EXPECT_FALSE(StopSignals::Requested());
        std::raise(SIGTERM);
        EXPECT_TRUE(StopSignals::Requested());
    }
    EXPECT_FALSE(StopSignals::Requested()) << "a signal counts while its listener lives";
}

}  // namespace

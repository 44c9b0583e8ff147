// Timers of windows: each id with its own period, due on the framework's tick count.
#include "CHostWindow.h"
#include "TestSupport.h"
#include "basalt.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

// A window that records the ids of the WM_TIMER messages it gets.
class TimedWindow : public CHostWindow {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM) override
    {
        if (message == WM_TIMER)
            ticks.push_back(wParam);
        return 0;
    }
    std::vector<WPARAM> ticks;
};

class WindowTimers : public ::testing::Test {
protected:
    // One pass `ms` after the last; how many timers ran.
    int After(uint32_t ms)
    {
        clock.advance(ms);
        return a_RunWindowTimers();
    }

    ManualTickSource clock{0xFFFFFF00u};  // the periods run across the wrap
    std::unique_ptr<TimedWindow> window = std::make_unique<TimedWindow>();
};

TEST_F(WindowTimers, EachIdRunsAtItsPeriodOncePerPass)
{
    int fast = 0;
    ASSERT_EQ(a_SetTimer(window.get(), 11, 1, [&](HWND w, uintptr_t id) {
                  EXPECT_EQ(w, window.get());
                  EXPECT_EQ(id, 11u);
                  ++fast;
              }),
              11u);
    ASSERT_EQ(a_SetTimer(window.get(), 3, 100), 3u);  // no procedure: WM_TIMER with the id
    EXPECT_EQ(a_RunWindowTimers(), 0);                // nothing is due when it is set
    EXPECT_EQ(After(1), 1);
    EXPECT_EQ(After(1000), 2);  // no catching up on the periods missed
    EXPECT_EQ(fast, 2);
    EXPECT_EQ(window->ticks, std::vector<WPARAM>{3});
    EXPECT_EQ(After(99), 1);
    EXPECT_EQ(After(1), 2);
    EXPECT_EQ(window->ticks, (std::vector<WPARAM>{3, 3}));

    // Setting an id again restarts it with the new period.
    a_SetTimer(window.get(), 3, 10);
    EXPECT_EQ(After(9), 1);
    EXPECT_EQ(After(1), 2);
    EXPECT_TRUE(a_KillTimer(window.get(), 11));
    EXPECT_FALSE(a_KillTimer(window.get(), 11));
    EXPECT_FALSE(a_HasTimer(window.get(), 11));
    EXPECT_TRUE(a_HasTimer(window.get(), 3));
    EXPECT_EQ(After(10), 1);
    EXPECT_EQ(fast, 6);  // every pass until it ended
}

TEST_F(WindowTimers, AProcedureMayEndItsOwnAndOtherTimers)
{
    TimedWindow other;
    int ran = 0;
    a_SetTimer(window.get(), 1, 5, [&](HWND, uintptr_t) {
        ++ran;
        a_KillTimer(window.get(), 1);
        a_KillTimer(&other, 2);
    });
    a_SetTimer(&other, 2, 5, [&](HWND, uintptr_t) { ++ran; });
    EXPECT_EQ(After(5), 1);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(After(5), 0);
}

TEST_F(WindowTimers, EndWithTheirWindowAndRunFromTheEventLoop)
{
    a_SetTimer(window.get(), 7, 1);
    TimedWindow* gone = window.get();
    window.reset();
    EXPECT_FALSE(a_HasTimer(gone, 7));
    EXPECT_EQ(After(1), 0);

    window = std::make_unique<TimedWindow>();
    a_SetTimer(window.get(), 8, 20);
    clock.advance(20);
    EXPECT_TRUE(pumpUntil([&] { return !window->ticks.empty(); }));
    a_KillTimer(window.get(), 8);
}

TEST_F(WindowTimers, OnlyTheUserInterfaceThreadSetsThem)
{
    TraceCollector trace;
    uintptr_t answer = 1;
    std::thread worker([&] { answer = a_SetTimer(window.get(), 4, 1); });
    worker.join();
    EXPECT_EQ(answer, 0u);
    EXPECT_FALSE(a_HasTimer(window.get(), 4));
    EXPECT_TRUE(trace.contains("off the user-interface thread"));
    EXPECT_EQ(a_SetTimer(nullptr, 4, 1), 0u);
}

}  // namespace

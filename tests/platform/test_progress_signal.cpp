// The window thread's progress: told on that thread, or on another one while the window thread
// waits for it; never by another thread on its own, so that a held window thread sends nothing.
#include "CBoundedRead.h"
#include "ProgressSignal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <optional>
#include <thread>

namespace {

struct Counted {
    Counted() { SetProgressSignal([this] { ++told; }); }
    ~Counted() { SetProgressSignal({}); }
    std::atomic<int> told{0};
};

TEST(ProgressSignal, CountsOnTheWindowThreadOrWhileItWaits)
{
    struct Case {
        const char* what;
        bool otherThread;
        bool waitedFor;
        int told;
    };
    const Case cases[] = {
        {"the window thread", false, false, 1},
        {"another thread", true, false, 0},
        {"another thread the window thread waits for", true, true, 1},
    };
    for (const Case& c : cases) {
        Counted counted;
        std::optional<ProgressWaitedFor> waiting;
        if (c.waitedFor)
            waiting.emplace();
        if (c.otherThread)
            std::thread(&SignalProgress).join();
        else
            SignalProgress();
        EXPECT_EQ(counted.told, c.told) << c.what;
    }
}

// Every block of the one read loop tells it: a read of a large file on the window thread is progress.
TEST(ProgressSignal, EveryBlockOfABoundedReadTellsIt)
{
    Counted counted;
    int blocks = 10;
    CBoundedRead reading("blocks", CBoundedRead::NO_BOUND, [&blocks](char* buffer, size_t size) -> ssize_t {
        if (blocks == 0)
            return 0;
        --blocks;
        std::memset(buffer, 'x', size);
        return ssize_t(size);
    });
    char buffer[16];
    while (reading.Read(buffer, sizeof buffer)) {
    }
    EXPECT_GE(counted.told, 10);
}

}  // namespace

// The notifier's pacing under a driven clock: one status line a second at most, the last one
// never lost; watchdog pings that keep within half the period; nothing after stopping, nothing
// without a sink.
#include "CServiceNotifier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

struct RecordingSink : IServiceNotifySink {
    explicit RecordingSink(std::vector<std::string>& sent) : sent(sent) {}
    void Send(const std::string& state) override { sent.push_back(state); }
    std::vector<std::string>& sent;
};

struct Notifier {
    explicit Notifier(uint64_t watchdogUsec)
        : notifier(std::make_unique<RecordingSink>(sent), watchdogUsec, [this] { return now; })
    {
    }
    std::vector<std::string> Take() { return std::exchange(sent, {}); }
    std::vector<std::string> sent;
    uint64_t now = 5000;
    CServiceNotifier notifier;
};

using Lines = std::vector<std::string>;

TEST(ServiceNotifier, StatusAtMostOnceASecondAndTheLastLineWins)
{
    Notifier n(0);
    n.notifier.Status("a");
    EXPECT_EQ(n.Take(), Lines{"STATUS=a"});
    n.notifier.Status("a");  // unchanged: nothing
    n.now += 2000;
    n.notifier.Status("a");
    EXPECT_EQ(n.Take(), Lines{});
    n.now += 10;
    n.notifier.Status("b");
    EXPECT_EQ(n.Take(), Lines{"STATUS=b"});
    n.now += 999;
    n.notifier.Status("c");
    n.notifier.Status("d");
    n.notifier.Tick();
    EXPECT_EQ(n.Take(), Lines{});
    n.now += 1;
    n.notifier.Tick();  // the waiting line goes out with the tick
    EXPECT_EQ(n.Take(), Lines{"STATUS=d"});
}

TEST(ServiceNotifier, WatchdogAtAThirdOfThePeriod)
{
    Notifier n(30000000);  // 30 s: a ping once 10 s have passed
    n.notifier.Tick();
    EXPECT_EQ(n.Take(), Lines{"WATCHDOG=1"});
    n.now += 9999;
    n.notifier.Tick();
    EXPECT_EQ(n.Take(), Lines{});
    n.now += 1;
    n.notifier.Tick();
    n.notifier.Tick();
    EXPECT_EQ(n.Take(), Lines{"WATCHDOG=1"});
}

// Progress told after steps of a given length (a block of a save, an entry of an unpack): the
// pings it brings are never further apart than half the manager's period, the pace the manager
// asks for, while no step is longer than a sixth of the period. A period shorter than a few of the
// clock's milliseconds pings at every progress.
TEST(ServiceNotifier, TheStepsBetweenProgressNeverStretchAGapPastHalfThePeriod)
{
    struct Case {
        uint64_t watchdogUsec;
        uint64_t stepMs;
    };
    for (const Case c : {Case{30000000, 1}, Case{30000000, 37}, Case{30000000, 700}, Case{30000000, 5000},
                         Case{2000000, 333}, Case{120000000, 19999}, Case{2000, 1}}) {
        SCOPED_TRACE(std::to_string(c.watchdogUsec) + " us, steps of " + std::to_string(c.stepMs) + " ms");
        Notifier n(c.watchdogUsec);
        uint64_t lastPing = n.now;
        uint64_t longestGap = 0;
        for (const uint64_t end = n.now + 20 * c.watchdogUsec / 1000; n.now < end; n.now += c.stepMs) {
            n.notifier.Tick();
            if (n.Take() == Lines{"WATCHDOG=1"}) {
                longestGap = std::max(longestGap, n.now - lastPing);
                lastPing = n.now;
            }
        }
        EXPECT_GT(longestGap, 0u);
        EXPECT_LE(longestGap, c.watchdogUsec / 2000);
    }
}

TEST(ServiceNotifier, ReadyOnceAndNothingAfterStopping)
{
    Notifier n(2000000);
    n.notifier.Ready();
    n.notifier.Ready();
    n.notifier.Stopping();
    n.now += 60000;
    n.notifier.Tick();
    n.notifier.Status("late");
    EXPECT_EQ(n.Take(), (Lines{"READY=1", "STOPPING=1"}));
}

TEST(ServiceNotifier, WithoutASinkNothingIsSent)
{
    CServiceNotifier notifier(nullptr, 2000000, [] { return uint64_t(0); });
    EXPECT_FALSE(notifier.IsActive());
    notifier.Ready();
    notifier.Status("x");
    notifier.Tick();
    notifier.Stopping();  // no sink to crash on
}

}  // namespace

// The notifier's pacing under a driven clock: one status line a second at most, the last one
// never lost; watchdog pings at half the period; nothing after stopping, nothing without a sink.
#include "CServiceNotifier.h"

#include <gtest/gtest.h>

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

TEST(ServiceNotifier, WatchdogAtHalfThePeriod)
{
    Notifier n(30000000);  // 30 s: a ping every 15 s
    n.notifier.Tick();
    EXPECT_EQ(n.Take(), Lines{"WATCHDOG=1"});
    n.now += 14999;
    n.notifier.Tick();
    EXPECT_EQ(n.Take(), Lines{});
    n.now += 1;
    n.notifier.Tick();
    n.notifier.Tick();
    EXPECT_EQ(n.Take(), Lines{"WATCHDOG=1"});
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

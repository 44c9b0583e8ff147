// The device worker's stop ends whatever its body waits for: a read that never comes, a send to a
// peer that never reads, a name the resolver never answers. Each case proves it by the wait's
// result, the stop observer and the join, never by the time it took (bench/bench_worker_stops
// times it). Timed waits follow the framework's tick count as a test moves it.
#include "BlockedResolver.h"
#include "CAddressLookup.h"
#include "CDeviceWorker.h"
#include "ExhaustedDescriptors.h"
#include "TestSupport.h"
#include "UniqueFd.h"
#include "basalt.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <functional>
#include <future>
#include <latch>
#include <memory>
#include <thread>

namespace {

using Result = CDeviceWorker::Result;

// A connected pair of stream sockets, both non-blocking.
struct SocketPair {
    UniqueFd near, far;
    SocketPair()
    {
        int fds[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds) == 0) {
            near.Reset(fds[0]);
            far.Reset(fds[1]);
        }
    }
};

// What the body blocks on: a descriptor and the events it waits for, made ready to block.
struct Blocking {
    const char* name;
    std::function<void(SocketPair&, BlockedResolver&, std::unique_ptr<CAddressLookup>&)> prepare;
    short events;
    bool onLookup;  // waits on the lookup's descriptor instead of the socket's
};

const Blocking kBlockingCases[] = {
    {"a read from a peer that never sends", [](SocketPair&, BlockedResolver&, auto&) {}, POLLIN, false},
    {"a send to a peer that never reads",
     [](SocketPair& pair, BlockedResolver&, auto&) {
         const char block[4096] = {};
         while (send(pair.near.Get(), block, sizeof block, MSG_NOSIGNAL) > 0) {
         }
     },
     POLLOUT, false},
    {"a resolver that never answers",
     [](SocketPair&, BlockedResolver& resolver, std::unique_ptr<CAddressLookup>& lookup) {
         lookup = std::make_unique<CAddressLookup>("never.example", resolver.Function());
     },
     POLLIN, true},
};

// A worker whose body makes one wait and keeps its result; the observers tell the test when the
// wait has begun and when the stop ended it.
struct OneWait {
    std::latch waiting{1};
    std::atomic<int> stopsSeen{0};
    std::promise<Result> result;
    CDeviceWorker worker{a_GetTickCount};  // last: it goes first, joining the body

    OneWait()
    {
        worker.SetWaitObserver([this](uint32_t) { waiting.count_down(); });
        worker.SetStopObserver([this] { ++stopsSeen; });
    }
    void Start(int fd, short events, uint32_t ms)
    {
        worker.Start([this, fd, events, ms] { result.set_value(worker.WaitFor(fd, events, ms)); });
    }
};

TEST(DeviceWorker, TheStopEndsEveryBlockingWaitWhateverThePeerDoes)
{
    for (const Blocking& blocking : kBlockingCases) {
        SCOPED_TRACE(blocking.name);
        SocketPair pair;
        ASSERT_TRUE(pair.near.IsOpen());
        BlockedResolver resolver;
        std::unique_ptr<CAddressLookup> lookup;
        blocking.prepare(pair, resolver, lookup);
        const int fd = blocking.onLookup ? lookup->Fd() : pair.near.Get();

        OneWait one;
        std::future<Result> ended = one.result.get_future();
        one.Start(fd, blocking.events, CDeviceWorker::kForever);
        one.waiting.wait();
        if (blocking.onLookup)
            ASSERT_TRUE(resolver.WaitForLookups());
        one.worker.Stop();

        EXPECT_FALSE(one.worker.Running());
        EXPECT_EQ(ended.get(), Result::Stopped);
        EXPECT_EQ(one.stopsSeen.load(), 1);
        if (lookup)
            EXPECT_FALSE(lookup->Done());
    }
}

TEST(DeviceWorker, TheDestructorStopsAndJoinsABlockedBody)
{
    SocketPair pair;
    std::future<Result> ended;
    {
        OneWait one;
        ended = one.result.get_future();
        one.Start(pair.near.Get(), POLLIN, CDeviceWorker::kForever);
        one.waiting.wait();
    }
    // The body has ended before the destructor returned.
    ASSERT_EQ(ended.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_EQ(ended.get(), Result::Stopped);
}

TEST(DeviceWorker, TimedWaitsEndWhenTheFrameworksTickCountHasMoved)
{
    ManualTickSource ticks{0xFFFFFF00u};  // the wait spans the count's wrap
    OneWait one;
    std::future<Result> ended = one.result.get_future();
    one.Start(-1, 0, 1000);
    one.waiting.wait();
    ticks.advance(999);
    EXPECT_EQ(ended.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    ticks.advance(1);
    EXPECT_EQ(ended.get(), Result::TimedOut);
    one.worker.Join();
    EXPECT_EQ(one.stopsSeen.load(), 0);
}

TEST(DeviceWorker, AWakeEndsTheWaitAndLeavesTheBodyRunning)
{
    ManualTickSource ticks;
    CDeviceWorker worker{a_GetTickCount};
    std::promise<Result> first, second;
    std::latch woken{1};
    // A wake that comes before the wait ends it too.
    worker.Wake();
    worker.Start([&] {
        first.set_value(worker.Pause(CDeviceWorker::kForever));
        woken.count_down();
        second.set_value(worker.Pause(CDeviceWorker::kForever));
    });
    EXPECT_EQ(first.get_future().get(), Result::Woken);
    woken.wait();
    EXPECT_FALSE(worker.StopRequested());
    worker.Stop();
    EXPECT_EQ(second.get_future().get(), Result::Stopped);
}

TEST(DeviceWorker, AWaitElsewhereThatWatchedTheStopTellsTheObserver)
{
    CDeviceWorker worker;
    std::atomic<int> stopsSeen{0};
    worker.SetStopObserver([&] { ++stopsSeen; });
    std::promise<bool> ended;
    worker.Start([&] {
        pollfd stop{worker.StopFd(), POLLIN, 0};
        poll(&stop, 1, -1);
        ended.set_value(worker.EndedByStop());
    });
    worker.Stop();
    EXPECT_TRUE(ended.get_future().get());
    EXPECT_EQ(stopsSeen.load(), 1);
    // A new start clears the stop.
    std::promise<bool> again;
    worker.Start([&] { again.set_value(worker.EndedByStop()); });
    EXPECT_FALSE(again.get_future().get());
    worker.Join();
    EXPECT_EQ(stopsSeen.load(), 1);
}

TEST(DeviceWorker, WithoutAStopSignalNoBodyStarts)
{
    std::unique_ptr<CDeviceWorker> worker;
    {
        ExhaustedDescriptors exhausted;
        ASSERT_TRUE(exhausted.Holds());
        worker = std::make_unique<CDeviceWorker>();
    }
    ASSERT_LT(worker->StopFd(), 0);
    TraceCollector trace;
    SocketPair pair;
    ASSERT_TRUE(pair.near.IsOpen());
    // A body that waits for a peer that never sends: no stop could end it.
    const bool started = worker->Start([&] { worker->WaitFor(pair.near.Get(), POLLIN, CDeviceWorker::kForever); });
    EXPECT_FALSE(started);
    if (started) {
        ASSERT_EQ(send(pair.far.Get(), "x", 1, MSG_NOSIGNAL), 1);  // lets the body go, so the test ends
        worker->Join();
    }
    EXPECT_TRUE(trace.contains("the body is not started"));
}

// A stop or the destructor that finds another thread joining the body returns only once the
// body has ended, so that the owner may go at once; the joining thread touches nothing of it after.
TEST(DeviceWorker, AStopWhileAnotherThreadJoinsReturnsOnceTheBodyHasEnded)
{
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "the destructor" : "a stop");
        auto owned = std::make_unique<CDeviceWorker>();
        CDeviceWorker* const worker = owned.get();
        std::latch secondWaits{1}, release{1};
        std::atomic<bool> ended{false};
        worker->SetJoinObserver([&] { secondWaits.count_down(); });
        ASSERT_TRUE(worker->Start([&] {
            worker->Pause(CDeviceWorker::kForever);  // until the first stop
            release.wait();
            ended = true;
        }));
        std::thread first([worker] { worker->Stop(); });
        // Once the thread is out of the worker, the first stop joins the body.
        while (worker->Running())
            std::this_thread::yield();
        // The body ends only once the second call waits for it.
        std::thread releaser([&] {
            secondWaits.wait();
            release.count_down();
        });
        if (destroy)
            owned.reset();
        else
            worker->Stop();
        EXPECT_TRUE(ended.load()) << "returned while the body still runs";
        if (!destroy) {
            EXPECT_FALSE(worker->StopRequested());
        }
        releaser.join();
        first.join();
    }
}

}  // namespace

// Figures of the object model: lines per second through the root's LoadLine to a control,
// SendMessage round trips per second from 1 and 8 worker threads beside a bare round trip, the peak memory of a large tree, and
// the cost of a trace line that nobody reads. Every figure and every bound runs first in a fresh
// process.
#include "BenchSupport.h"
#include "OffscreenMeasurement.h"
#include "RootLoadLine.h"
#include "CDocumentHost.h"
#include "CRootWindow.h"
#include "RootWindowProc.h"
#include "basalt.h"

#include <QApplication>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Wall time since `since` as a double in seconds, read on the steady clock so that changes to the
// system clock do not bend a figure.
double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

void BenchLoadLine(CDocumentHost& root)
{
    // The figure goes out under "rate"; main sets it beside the "rate" of the bareline run, which
    // reads the same 100,000 lines.
    const int lines = 100000;
    ReportFigure("rate", RootLoadLineRate(root, lines));
}

// `senders` workers set a value through SendMessage, `trips` round trips in all.
double SendMessageRate(HWND window, int senders, int trips)
{
    // Counts the workers that have not finished; the main thread's wait below ends only when it
    // reaches zero, and the threads are joined after that.
    std::atomic<int> running{senders};
    auto start = Clock::now();
    std::vector<std::thread> workers;
    for (int w = 0; w < senders; ++w)
        workers.emplace_back([&] {
            // The same text buffer is handed to every request of this worker; each trip sets item
            // 1 to it.
            char value[REQUEST_TEXT_SIZE] = "-3";
            // Integer division: with 40,000 trips and 8 senders each worker makes 5,000 round
            // trips, and with 1 sender it makes all 40,000.
            for (int i = 0; i < trips / senders; ++i) {
                REQUESTITEM r;
                r.dwOperation = REQ_SET;
                r.dwIndex = 1;
                r.dwType = TYPE_TEXT;
                r.pValue = value;
                SendMessage(window, WM_APP_REQUEST, 0, reinterpret_cast<LPARAM>(&r));
            }
            --running;
        });
    a_WaitServing([&] { return running == 0; });
    for (auto& worker : workers)
        worker.join();
    // The time runs from before the first thread starts until all have joined, so starting and
    // joining the threads count in the rate.
    return trips / Seconds(start);
}

// The bound of a round trip: a bare queue that one thread serves, each caller waiting on its
// own condition variable until its call is answered.
double BareRoundTripRate(int senders, int trips)
{
    // A Call lives on its worker's stack; the worker leaves its wait only once `done` is set under
    // the mutex, so the queued pointer stays valid until the server has answered it.
    struct Call {
        bool done = false;
        std::condition_variable answered;
    };
    std::mutex mutex;
    std::condition_variable queued;
    std::deque<Call*> queue;
    std::atomic<int> running{senders};
    auto start = Clock::now();
    std::vector<std::thread> workers;
    for (int w = 0; w < senders; ++w)
        workers.emplace_back([&] {
            for (int i = 0; i < trips / senders; ++i) {
                Call call;
                std::unique_lock<std::mutex> lock(mutex);
                queue.push_back(&call);
                queued.notify_one();
                // The wait releases the mutex while blocked, so the serving thread can take the
                // queue; the predicate also covers spurious wake-ups.
                call.answered.wait(lock, [&] { return call.done; });
            }
            // After the last call, the worker notifies under the mutex so the server wakes, sees
            // `running` at zero and leaves its loop.
            --running;
            std::lock_guard<std::mutex> lock(mutex);
            queued.notify_one();
        });
    std::unique_lock<std::mutex> lock(mutex);
    // The server keeps serving until every worker has finished and the queue is empty, and it
    // answers every queued call on each wake-up.
    while (running > 0 || !queue.empty()) {
        queued.wait(lock, [&] { return !queue.empty() || running == 0; });
        while (!queue.empty()) {
            Call* call = queue.front();
            queue.pop_front();
            call->done = true;
            call->answered.notify_one();
        }
    }
    lock.unlock();
    for (auto& worker : workers)
        worker.join();
    return trips / Seconds(start);
}

void BenchTree()
{
    // The peak before the tree is built, so the printed difference is the growth that the tree
    // added.
    long before = PeakKiB();
    CDocumentHost root;
    // The vector owns the objects; they are taken out of the root at the end, before the vector
    // and then the root are destroyed.
    std::vector<std::unique_ptr<HOSTINFO>> objects;
    const int count = 100000;
    objects.reserve(count);
    auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        auto object = std::make_unique<HOSTINFO>();
        object->SetName(("Object_" + std::to_string(i)).c_str());
        a_InitializeHostinfo(nullptr, object.get(), &root);
        a_AddHostinfo(&root, object.get());
        objects.push_back(std::move(object));
    }
    double s = Seconds(start);
    long after = PeakKiB();
    printf("Tree of %d objects: built in %.3f s, peak memory %.1f MiB (%.1f MiB above the start)\n", count, s,
           after / 1024.0, (after - before) / 1024.0);
    for (auto& object : objects)
        a_RemoveHostinfo(&root, object.get());
}

// The bound of a trace nobody reads: a call that does nothing with the same arguments.
__attribute__((noinline)) void EmptyCall(const char* format, ...)
{
    // The empty asm takes `format` as an input and clobbers memory, so the call and its argument
    // are not removed; noinline keeps a real call for the bound.
    asm volatile("" : : "r"(format) : "memory");
}

void BenchTraceWithoutReader()
{
    // With no sink set, TRACE runs with nobody reading its lines.
    a_SetTraceSink(nullptr);
    const int calls = 10000000;
    auto start = Clock::now();
    for (int i = 0; i < calls; ++i)
        EmptyCall("value %d of %s\n", i, "Fader1");
    double bound = Seconds(start);
    start = Clock::now();
    for (int i = 0; i < calls; ++i)
        TRACE("value %d of %s\n", i, "Fader1");
    double s = Seconds(start);
    // Nanoseconds per call are total seconds / 10,000,000 × 1e9; for example, 0.05 s gives 5 ns.
    ReportFigure("ns", s / calls * 1e9);
    ReportFigure("bound_ns", bound / calls * 1e9);
}

// The send and bare sides share this count, so their rates divide the same number of trips.
constexpr int kTrips = 40000;

// One measurement in this (fresh) process.
int MeasureOne(const std::string& what, int senders)
{
    // tree, trace, bare and bareline need no root window; every other name builds the root and its
    // window.
    if (what == "tree") {
        BenchTree();
        return 0;
    }
    if (what == "trace") {
        BenchTraceWithoutReader();
        return 0;
    }
    if (what == "bare") {
        ReportFigure("rate", BareRoundTripRate(senders, kTrips));
        return 0;
    }
    if (what == "bareline") {
        ReportFigure("rate", BareLoadLineRate(100000));
        return 0;
    }
    RegisterBenchControl();
    CDocumentHost root;
    CRootWindow window(&root, RootWindowProc(root));
    if (what == "loadline") {
        BenchLoadLine(root);
    } else {
        // This creates the control "Fader1", whose window a_FindHwnd returns as the target of
        // SendMessage.
        root.LoadLine("control=0x00000000 BENCHCTL \"Fader1\" 0x50000000 10,10,40x120");
        ReportFigure("rate", SendMessageRate(a_FindHwnd(&root, "Fader1"), senders, kTrips));
    }
    root.DestroyObjects();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> rest;
    // A non-empty name means this process is a child that makes one measurement; its further
    // arguments are in `rest`, and the first of them is the sender count, 1 when none is given.
    const std::string what = MeasureArgument(argc, argv, &rest);
    if (!what.empty()) {
        return RunOffscreen(argc, argv, [&] {
            const int result = MeasureOne(what, rest.empty() ? 1 : std::atoi(rest[0].c_str()));
            a_CleanUp();
            return result;
        });
    }
    PrintMachineLoad();
    printf("each figure the first run in a fresh process\n");
    PrintTurns();
    // There is one vector of runs per side, in the order given: lines[0] holds loadline and
    // lines[1] holds bareline. An empty result ends the program with 1.
    const auto lines = RunInTurns({{"loadline", {}}, {"bareline", {}}});
    if (lines.empty())
        return 1;
    printf("LoadLine to a control: %s lines/s\n  bound (split by hand, a hash map by name): %s lines/s; ratio %s\n",
           SpreadOf(lines[0], "rate").Text("%.0f").c_str(), SpreadOf(lines[1], "rate").Text("%.0f").c_str(),
           RatioOf(lines[0], lines[1], "rate").Text().c_str());
    for (int senders : {1, 8}) {
        const auto trips = RunInTurns({{"send", {std::to_string(senders)}}, {"bare", {std::to_string(senders)}}});
        if (trips.empty())
            return 1;
        printf(
            "SendMessage from %d worker%s: %s round trips/s\n  bound (a bare queue, a condition variable per "
            "call): %s round trips/s; ratio to the bound %s\n",
            senders, senders == 1 ? "" : "s", SpreadOf(trips[0], "rate").Text("%.0f").c_str(),
            SpreadOf(trips[1], "rate").Text("%.0f").c_str(), RatioOf(trips[0], trips[1], "rate").Text().c_str());
    }
    const auto trace = RunInTurns({{"trace", {}}});
    if (trace.empty())
        return 1;
    printf("TRACE without a reader: %s ns per call; bound (an empty call in the same process): %s ns; ratio %s\n",
           SpreadOf(trace[0], "ns").Text().c_str(), SpreadOf(trace[0], "bound_ns").Text().c_str(),
           RatioOf(trace[0], "ns", trace[0], "bound_ns").Text().c_str());
    // The tree run prints its own line in its process; here only its success decides the exit
    // status.
    return RunFresh("tree").ok ? 0 : 1;
}

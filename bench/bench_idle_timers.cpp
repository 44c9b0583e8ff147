// The idle service at rest: a shown page of 0 to 40,000 loudspeaker controls of the library, each
// with its 250 ms timer, run by the idle service at the program's 20 ms idle period for a few
// seconds: the user-interface thread's CPU share. The bound is bare: a 20 ms tick over as many
// 250 ms timers in a heap of due times, each due timer reading the clock as the control's tick
// does. Goal: within 2x of the bound at every size. Every figure is the first run in a fresh
// process; library and bound take turns, in alternating order, nine times: with a fraction of a
// per cent of a core at the small sizes, fewer pairs give a median that swings either way.
#include "BenchSupport.h"
#include "OffscreenMeasurement.h"
#include "ShownPage.h"
#include "TickShare.h"
#include "basalt.h"

#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <queue>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kSizes[] = {0, 5000, 20000, 40000};
constexpr int kRunMs = 3000;
constexpr int kIdlePeriodMs = 20;
constexpr uint32_t kInterval = 250;
constexpr int kRounds = 9;
constexpr double kGoal = 2.0;

// The user-interface thread's CPU share while `tick` runs every 20 ms for the run's time.
double IdleShare(const std::function<void()>& tick)
{
    return RunTicks(tick, kIdlePeriodMs, kRunMs).cpuPercent;
}

std::string MakeProgramFolder()
{
    std::string pattern = (fs::temp_directory_path() / "kelonet-bench-XXXXXX").string();
    const std::string folder = mkdtemp(pattern.data()) ? pattern : std::string();
    fs::create_directories(folder + "/Controls");
    fs::copy_file(std::string(KELONET_BIN_DIR) + "/Controls/KeloSupportLib.so", folder + "/Controls/KeloSupportLib.so");
    return folder;
}

int MeasureLibrary(int controls)
{
    const std::string folder = MakeProgramFolder();
    a_SetProgramFolder(folder);
    if (a_LoadLibrarys("Controls") != 1) {
        fprintf(stderr, "the library did not load from %s\n", folder.c_str());
        return 1;
    }
    {
        UpdatedPage page;
        for (int i = 0; i < controls; ++i) {
            const std::string name = "Ctl" + std::to_string(i);
            std::string line = "control=0x00000000 LOUDSPEAKER \"" + name + "\" 0x50000000 " +
                               std::to_string((i % 80) * 25) + "," + std::to_string((i / 80) * 21 % 2000) + ",24x20";
            page.root.OnLoad(1, reinterpret_cast<long>(line.data()));
        }
        QCoreApplication::processEvents();
        ReportFigure("cpu", IdleShare([&] { a_OnIdle(&page.root, &page.root, 0, 0); }));
    }
    a_UnloadLibrarys();
    fs::remove_all(folder);
    return 0;
}

// The bare bound: the timers in a heap of due times, each due one reading the clock.
int MeasureBound(int timers)
{
    struct Timer {
        uint64_t due;
        int index;
        bool operator>(const Timer& other) const { return due > other.due; }
    };
    std::vector<uint32_t> lastTick(size_t(timers), 0);
    std::priority_queue<Timer, std::vector<Timer>, std::greater<>> heap;
    auto now = [] {
        return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
    };
    for (int i = 0; i < timers; ++i)
        heap.push({now() + kInterval, i});
    ReportFigure("cpu", IdleShare([&] {
        const uint64_t at = now();
        while (!heap.empty() && heap.top().due <= at) {
            Timer timer = heap.top();
            heap.pop();
            lastTick[size_t(timer.index)] = uint32_t(now());
            timer.due = at + kInterval;
            heap.push(timer);
        }
    }));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> rest;
    const std::string what = MeasureArgument(argc, argv, &rest);
    if (!what.empty()) {
        const int size = rest.empty() ? 0 : std::atoi(rest[0].c_str());
        return RunOffscreen(argc, argv, [&] { return what == "library" ? MeasureLibrary(size) : MeasureBound(size); });
    }
    PrintMachineLoad();
    printf("idle service every %d ms for %d ms over a page of loudspeaker controls (250 ms timers) against a\n"
           "bare 20 ms tick over as many 250 ms timers; user-interface thread CPU, median of %d fresh processes\n"
           "each, in turn, with the lowest and highest\n",
           kIdlePeriodMs, kRunMs, kRounds);
    for (int size : kSizes) {
        const InTurn runs =
            RunInTurn(kRounds, "library", "bound", {std::to_string(size)}, TurnOrder::Alternating);
        if (!runs.Ok())
            return 1;
        const Spread ours = runs.Ours("cpu");
        const Spread bare = runs.Bound("cpu");
        const double ratio = ours.median / std::max(bare.median, 1e-9);
        printf("  %6d controls   library %s %%   bound %s %%   %.2fx, goal %.0fx: %s\n", size, ours.Text().c_str(),
               bare.Text().c_str(), ratio, kGoal, ratio <= kGoal ? "met" : "MISSED");
    }
    return 0;
}

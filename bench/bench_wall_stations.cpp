// Figures of wall stations at run time: a shown page of 250 stations connected to a (fake)
// matrix device, each polling it every 100 ms, run by the idle service at the program's 20 ms
// idle period for a few seconds: the user-interface thread's CPU share and the time of one idle
// tick. Beside it, in the same run, the same page with 250 idle test controls in place of the
// stations. Goal: the stations' share below 10 % of one core. Every figure is the first run in a
// fresh process; the two pages take turns.
#include "BenchSupport.h"
#include "OffscreenMeasurement.h"
#include "ShownPage.h"
#include "basalt.h"

#include "../tests/modules/Z4700/Z4700Probe.h"

#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kObjects = 250;
constexpr int kRunMs = 3000;
constexpr int kIdlePeriodMs = 20;
constexpr int kRounds = 3;
constexpr double kGoalPercent = 10;

std::string Place(int i) { return std::to_string((i % 40) * 30) + "," + std::to_string((i / 40) * 70); }

// Stations on the device's bus, every one online.
std::vector<std::string> StationLines()
{
    std::vector<std::string> lines{"mfccontrol=Z4700 Z4700 \"Z1\" 1240,1000,10x10"};
    for (int i = 1; i <= kObjects; ++i)
        lines.push_back("Z1*status=" + std::to_string(i) + ":0x02");
    for (int i = 1; i <= kObjects; ++i) {
        const std::string name = "Vexo_" + std::to_string(i);
        lines.push_back("mfccontrol=Vexo Vexo \"" + name + "\" " + Place(i - 1) + ",10x10");
        lines.push_back(name + "*address=" + std::to_string(i));
        lines.push_back(name + "*layer=0");
        lines.push_back(name + "*connection=Z1");
    }
    return lines;
}

std::vector<std::string> ControlLines()
{
    std::vector<std::string> lines;
    for (int i = 1; i <= kObjects; ++i) {
        const std::string name = "Ctl_" + std::to_string(i);
        lines.push_back("control=0x00000000 TESTCTL \"" + name + "\" 0x50000000 " + Place(i - 1) + ",29x66");
        lines.push_back(name + "*layer=0");
    }
    return lines;
}

std::string MakeProgramFolder()
{
    std::string pattern = (fs::temp_directory_path() / "kelonet-bench-XXXXXX").string();
    const std::string folder = mkdtemp(pattern.data()) ? pattern : std::string();
    fs::create_directories(folder + "/Devices");
    fs::copy_file(std::string(KELONET_BIN_DIR) + "/Devices/Vexo.so", folder + "/Devices/Vexo.so");
    fs::copy_file(std::string(TEST_MODULE_DIR) + "/Z4700.so", folder + "/Devices/Z4700.so");
    fs::copy_file(std::string(TEST_MODULE_DIR) + "/TestCtl.so", folder + "/Devices/TestCtl.so");
    return folder;
}

// The status polls that reached the fake device so far.
int StatusPolls()
{
    void* module = dlopen(a_GetModulePath(a_GetModuleByName("Z4700")).c_str(), RTLD_NOW | RTLD_NOLOAD);
    auto probe = module ? reinterpret_cast<Z4700ProbeFn>(dlsym(module, "Z4700GetProbe")) : nullptr;
    const int polls = probe ? probe()->Count(WM_APP + 0x29) : -1;
    if (module)
        dlclose(module);
    return polls;
}

int Measure(bool stations)
{
    const std::string folder = MakeProgramFolder();
    a_SetProgramFolder(folder);
    if (a_LoadLibrarys("Devices") != 3) {
        fprintf(stderr, "the modules did not load from %s\n", folder.c_str());
        return 1;
    }
    {
        UpdatedPage page;
        for (std::string& line : stations ? StationLines() : ControlLines())
            page.root.OnLoad(1, reinterpret_cast<long>(line.data()));
        QCoreApplication::processEvents();
        const int pollsBefore = StatusPolls();

        double tickMs = 0;
        double longestMs = 0;
        int ticks = 0;
        QTimer idle;
        QObject::connect(&idle, &QTimer::timeout, [&] {
            const auto start = Clock::now();
            a_OnIdle(&page.root, &page.root, 0, 0);
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            tickMs += ms;
            longestMs = std::max(longestMs, ms);
            ++ticks;
        });
        QEventLoop loop;
        QTimer::singleShot(kRunMs, &loop, &QEventLoop::quit);
        const double cpuStart = ThreadCpuMs();
        const auto wallStart = Clock::now();
        idle.start(kIdlePeriodMs);
        loop.exec();
        idle.stop();
        const double wallMs = std::chrono::duration<double, std::milli>(Clock::now() - wallStart).count();
        ReportFigure("cpu", 100 * (ThreadCpuMs() - cpuStart) / wallMs);
        ReportFigure("tick", ticks ? tickMs / ticks : 0);
        ReportFigure("longest", longestMs);
        ReportFigure("polls", stations ? (StatusPolls() - pollsBefore) / (wallMs / 1000) : 0);
        page.root.DestroyObjects();
    }
    a_UnloadLibrarys();
    fs::remove_all(folder);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string what = MeasureArgument(argc, argv);
    if (!what.empty())
        return RunOffscreen(argc, argv, [&] { return Measure(what == "stations"); });
    PrintMachineLoad();
    std::vector<FreshRun> stations, controls;
    for (int round = 0; round < kRounds; ++round) {
        stations.push_back(RunFresh("stations"));
        controls.push_back(RunFresh("controls"));
        if (!stations.back().ok || !controls.back().ok)
            return 1;
    }
    printf("%d wall stations polling a fake matrix device every 100 ms beside %d idle test controls, a page\n"
           "shown offscreen, idle service every %d ms for %d ms; median of %d fresh processes each, in turn\n",
           kObjects, kObjects, kIdlePeriodMs, kRunMs, kRounds);
    const double cpu = Median(stations, "cpu");
    printf("  user-interface thread CPU   stations %6.2f %%   controls %6.2f %%   goal below %.0f %%: %s\n", cpu,
           Median(controls, "cpu"), kGoalPercent, cpu < kGoalPercent ? "met" : "MISSED");
    printf("  idle tick, mean             stations %6.3f ms  controls %6.3f ms\n", Median(stations, "tick"),
           Median(controls, "tick"));
    printf("  idle tick, longest          stations %6.3f ms  controls %6.3f ms\n", Median(stations, "longest"),
           Median(controls, "longest"));
    printf("  status polls reaching the device: %.0f /s (%d stations at 10 /s would be %d /s)\n",
           Median(stations, "polls"), kObjects, kObjects * 10);
    return 0;
}

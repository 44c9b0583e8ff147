// Figures of wall stations at run time: a shown page of 250 stations connected to a (fake)
// matrix device, each polling it every 100 ms, run by the idle service at the program's 20 ms
// idle period for a few seconds: the user-interface thread's CPU share and the time of one idle
// tick, and the polls that reached the device, against the 2,500 due each second. Beside it, in
// the same run, the bound: 250 bare pollers on a bare 20 ms tick, each asking a bare fake device
// every 100 ms for what a station asks (the status, five texts and five numbers); the fake matrix
// device answers the stations the same values as the bare device. Goal: the stations' share below
// 10 % of one core and within 2x of the bound, and every due poll made.
// Every figure is the first run in a fresh process; stations and bound take turns, in alternating
// order, many times: a process of either side now and then runs a third slower as a whole (the
// machine's other work), so a few processes per side give a median that swings.
#include "BenchSupport.h"
#include "OffscreenMeasurement.h"
#include "ShownPage.h"
#include "TickShare.h"
#include "basalt.h"

#include "../tests/modules/Z4700/Z4700Probe.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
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
constexpr int kRounds = 9;
constexpr uint64_t kPollMs = 100;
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


std::string MakeProgramFolder()
{
    std::string pattern = (fs::temp_directory_path() / "kelonet-bench-XXXXXX").string();
    const std::string folder = mkdtemp(pattern.data()) ? pattern : std::string();
    fs::create_directories(folder + "/Devices");
    fs::copy_file(std::string(KELONET_BIN_DIR) + "/Devices/Vexo.so", folder + "/Devices/Vexo.so");
    fs::copy_file(std::string(TEST_MODULE_DIR) + "/Z4700.so", folder + "/Devices/Z4700.so");
    return folder;
}

// What the device answers a station's questions: the status, five texts and four numbers.
struct StationAnswers {
    uint32_t status = 2;
    std::string errorFlags = "00,00,00,00,00,00,00,00";
    std::string baudrate = "19200";
    std::string firmware = "1.00";
    std::string sysErrorFlags = "0";
    std::string cards = "2 , 1";
    int online = 1, freeze = 0, runtime = 0, mode = 0;
};

// The fake device module's probe while the module is loaded.
Z4700Probe* DeviceProbe()
{
    void* module = dlopen(a_GetModulePath(a_GetModuleByName("Z4700")).c_str(), RTLD_NOW | RTLD_NOLOAD);
    auto probe = module ? reinterpret_cast<Z4700ProbeFn>(dlsym(module, "Z4700GetProbe")) : nullptr;
    Z4700Probe* found = probe ? probe() : nullptr;
    if (module)
        dlclose(module);
    return found;
}

// The fake device answers every station what the bound's device answers, so both sides read and
// parse the same values.
void AnswerAsTheBound(Z4700Probe& probe)
{
    const StationAnswers answers;
    auto& values = probe.values["Z1"];
    values["Online"] = std::to_string(answers.online);
    values["CAN.Baudrate"] = answers.baudrate;
    values["Vexo.SysErrorFlags"] = answers.sysErrorFlags;
    for (int i = 1; i <= kObjects; ++i) {
        const std::string name = "Vexo_" + std::to_string(i);
        values[name + ".ErrorFlags"] = answers.errorFlags;
        values[name + ".BaudrateFreeze"] = std::to_string(answers.freeze);
        values[name + ".Firmware"] = answers.firmware;
        values[name + ".Cards"] = answers.cards;
        values[name + ".Runtime"] = std::to_string(answers.runtime);
        values[name + ".OperatingMode"] = std::to_string(answers.mode);
    }
}

// The status polls that reached the fake device so far.
int StatusPolls()
{
    const Z4700Probe* probe = DeviceProbe();
    return probe ? probe->statusPolls : -1;
}

// The user-interface thread's CPU share, the mean and longest tick while `tick` runs every 20 ms.
template <typename Tick>
void MeasureTicks(Tick tick, const std::function<int()>& polls)
{
    const int pollsBefore = polls();
    double tickMs = 0;
    double longestMs = 0;
    int ticks = 0;
    const TickShare run = RunTicks(
        [&] {
            const auto start = Clock::now();
            tick();
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            tickMs += ms;
            longestMs = std::max(longestMs, ms);
            ++ticks;
        },
        kIdlePeriodMs, kRunMs);
    ReportFigure("cpu", run.cpuPercent);
    ReportFigure("tick", ticks ? tickMs / ticks : 0);
    ReportFigure("longest", longestMs);
    ReportFigure("polls", (polls() - pollsBefore) / (run.wallMs / 1000));
}

int MeasureStations()
{
    const std::string folder = MakeProgramFolder();
    a_SetProgramFolder(folder);
    if (a_LoadLibrarys("Devices") != 2) {
        fprintf(stderr, "the modules did not load from %s\n", folder.c_str());
        return 1;
    }
    {
        UpdatedPage page;
        for (std::string& line : StationLines())
            page.root.OnLoad(1, reinterpret_cast<long>(line.data()));
        QCoreApplication::processEvents();
        Z4700Probe* probe = DeviceProbe();
        if (!probe) {
            fprintf(stderr, "the fake device's probe is missing\n");
            return 1;
        }
        AnswerAsTheBound(*probe);
        MeasureTicks([&] { a_OnIdle(&page.root, &page.root, 0, 0); }, StatusPolls);
        page.root.DestroyObjects();
    }
    a_UnloadLibrarys();
    fs::remove_all(folder);
    return 0;
}

// The bound's device: what it answers a station's questions, kept per address.
struct BareDevice {
    std::vector<StationAnswers> stations = std::vector<StationAnswers>(kObjects + 1);
    int statusPolls = 0;
};

// A bare poller: every 100 ms it asks the device what a station asks, each text into its
// request-sized buffer, cleared first.
struct BarePoller {
    int address = 0;
    uint64_t lastPoll = 0;
    uint32_t status = 0;
    uint8_t errorFlags[8] = {};
    int online = 0, freeze = 0, runtime = 0, mode = 0, vexo4 = 0, vexo6 = 0;
    std::string baudrate, firmware, sysErrorFlags;
    std::vector<char> buffer = std::vector<char>(REQUEST_TEXT_SIZE);

    void Text(const std::string& value, std::string& into)
    {
        std::fill(buffer.begin(), buffer.end(), '\0');
        memcpy(buffer.data(), value.data(), value.size());
        into.assign(buffer.data(), strnlen(buffer.data(), buffer.size() - 1));
    }
    void Poll(BareDevice& device)
    {
        StationAnswers& at = device.stations[size_t(address)];
        ++device.statusPolls;
        status = at.status;
        std::string text;
        Text(at.errorFlags, text);
        unsigned f[8];
        if (sscanf(text.c_str(), "%X,%X,%X,%X,%X,%X,%X,%X", &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7]) == 8)
            for (size_t i = 0; i < 8; ++i)
                errorFlags[i] = uint8_t(f[i]);
        online = at.online;
        freeze = at.freeze;
        runtime = at.runtime;
        mode = at.mode;
        Text(at.baudrate, baudrate);
        Text(at.firmware, firmware);
        Text(at.sysErrorFlags, sysErrorFlags);
        Text(at.cards, text);
        sscanf(text.c_str(), "%d , %d", &vexo4, &vexo6);
    }
};

int MeasureBound()
{
    BareDevice device;
    std::vector<BarePoller> pollers(kObjects);
    for (int i = 0; i < kObjects; ++i)
        pollers[size_t(i)].address = i + 1;
    auto now = [] {
        return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
    };
    const uint64_t start = now();
    for (BarePoller& poller : pollers)
        poller.lastPoll = start;
    MeasureTicks(
        [&] {
            const uint64_t at = now();
            for (BarePoller& poller : pollers)
                if (at - poller.lastPoll >= kPollMs) {
                    poller.lastPoll = at;
                    poller.Poll(device);
                }
        },
        [&] { return device.statusPolls; });
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string what = MeasureArgument(argc, argv);
    if (!what.empty())
        return RunOffscreen(argc, argv, [&] { return what == "stations" ? MeasureStations() : MeasureBound(); });
    PrintMachineLoad();
    const InTurn runs = RunInTurn(kRounds, "stations", "bound", {}, TurnOrder::Alternating);
    if (!runs.Ok())
        return 1;
    const std::vector<FreshRun>& stations = runs.ours;
    const std::vector<FreshRun>& bound = runs.bound;
    printf("%d wall stations polling a fake matrix device every 100 ms, a page shown offscreen, idle service\n"
           "every %d ms for %d ms, beside %d bare pollers of a bare device at the same rate; median of %d fresh\n"
           "processes each, in turn, with the lowest and highest\n",
           kObjects, kIdlePeriodMs, kRunMs, kObjects, kRounds);
    auto line = [&](const char* what, const char* name, const char* unit) {
        auto spread = [&](const std::vector<FreshRun>& runs) {
            double low = 1e300, high = -1e300;
            for (const FreshRun& run : runs) {
                low = std::min(low, run[name]);
                high = std::max(high, run[name]);
            }
            return std::make_pair(low, high);
        };
        const auto [sLow, sHigh] = spread(stations);
        const auto [bLow, bHigh] = spread(bound);
        printf("  %-28s stations %8.3f %s (%.3f-%.3f)   bound %8.3f %s (%.3f-%.3f)\n", what, Median(stations, name), unit,
               sLow, sHigh, Median(bound, name), unit, bLow, bHigh);
    };
    line("user-interface thread CPU", "cpu", "%");
    line("idle tick, mean", "tick", "ms");
    line("idle tick, longest", "longest", "ms");
    line("status polls reaching device", "polls", "/s");
    const double cpu = Median(stations, "cpu");
    const double ratio = cpu / std::max(Median(bound, "cpu"), 1e-9);
    printf("  CPU %.2fx the bound, goal 2x: %s; below %.0f %% of a core: %s; polls due %d /s\n", ratio,
           ratio <= 2 ? "met" : "MISSED", kGoalPercent, cpu < kGoalPercent ? "met" : "MISSED", kObjects * 10);
    return 0;
}

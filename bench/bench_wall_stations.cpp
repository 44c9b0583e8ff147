// Figures of wall stations at run time: a shown page of 250 stations connected to a (fake)
// matrix device, each polling it every 100 ms, run by the idle service at the program's 20 ms
// idle period for a few seconds: the user-interface thread's CPU share and the time of one idle
// tick, and the polls that reached the device, against the 2,500 due each second. Beside it, in
// the same run, the bound: 250 bare pollers on a bare 20 ms tick, each asking every 100 ms for what
// a station asks (the status, five texts and four numbers) as a station asks it: each parameter by
// its name, from the same table of texts the fake device answers from. The work of the device is
// then the same on both sides, and the ratio is what the stations, the idle service and the request
// lists add. A third side asks a bare device that keeps each station's answers by address, with no
// look-up by name: its ratio shows what finding parameters by name costs as well. Goal: the
// stations' share below 10 % of one core and within 2x of the bound, and every due poll made.
// Every figure is the first run in a fresh process; the sides take turns, in alternating order,
// many times: a process of any side now and then runs a third slower as a whole (the machine's
// other work), so a few processes per side give a median that swings.
#include "BenchSupport.h"
#include "OffscreenMeasurement.h"
#include "ShownPage.h"
#include "TickShare.h"
#include "basalt.h"

#include "../tests/modules/Z4700/Z4700Probe.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

std::string StationName(int address) { return "Vexo_" + std::to_string(address); }

// Stations on the device's bus, every one online.
std::vector<std::string> StationLines()
{
    std::vector<std::string> lines{"mfccontrol=Z4700 Z4700 \"Z1\" 1240,1000,10x10"};
    for (int i = 1; i <= kObjects; ++i)
        lines.push_back("Z1*status=" + std::to_string(i) + ":0x02");
    for (int i = 1; i <= kObjects; ++i) {
        const std::string name = StationName(i);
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

// The parameters a station reads in a poll, in its order; "%s" stands for the station's name.
enum Polled { ERROR_FLAGS, ONLINE, FREEZE, RUNTIME, MODE, BAUDRATE, FIRMWARE, SYS_ERROR_FLAGS, CARDS, POLLED_COUNT };
constexpr std::array<const char*, POLLED_COUNT> kPolledNames = {
    "%s.ErrorFlags", "Online",      "%s.BaudrateFreeze",  "%s.Runtime", "%s.OperatingMode",
    "CAN.Baudrate",  "%s.Firmware", "Vexo.SysErrorFlags", "%s.Cards",
};

std::string PolledName(Polled k, const std::string& station)
{
    std::string name = kPolledNames[k];
    if (const size_t at = name.find("%s"); at != std::string::npos)
        name.replace(at, 2, station);
    return name;
}

// The device's parameters as texts, by name: what it answers every station.
void EnterAnswers(Z4700Parameters& values)
{
    const StationAnswers answers;
    const std::string text[POLLED_COUNT] = {
        answers.errorFlags, std::to_string(answers.online),  std::to_string(answers.freeze),
        std::to_string(answers.runtime), std::to_string(answers.mode), answers.baudrate,
        answers.firmware, answers.sysErrorFlags, answers.cards,
    };
    for (int i = 1; i <= kObjects; ++i)
        for (int k = 0; k < POLLED_COUNT; ++k)
            values[PolledName(Polled(k), StationName(i))] = text[k];
}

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
        EnterAnswers(probe->values["Z1"]);
        MeasureTicks([&] { a_OnIdle(&page.root, &page.root, 0, 0); }, StatusPolls);
        page.root.DestroyObjects();
    }
    a_UnloadLibrarys();
    fs::remove_all(folder);
    return 0;
}

// A bare poller: its station's address, when it last polled, and what it keeps of a poll, parsed
// as a station parses it. A text arrives in a request-sized buffer, cleared first, as a station's
// does.
struct BarePoller {
    explicit BarePoller(int station) : address(station) {}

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
        memcpy(buffer.data(), value.data(), std::min(value.size(), buffer.size() - 1));
        into.assign(buffer.data(), strnlen(buffer.data(), buffer.size() - 1));
    }
    void ErrorFlags(const std::string& value)
    {
        std::string text;
        Text(value, text);
        unsigned f[8];
        if (sscanf(text.c_str(), "%X,%X,%X,%X,%X,%X,%X,%X", &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7]) == 8)
            for (size_t i = 0; i < 8; ++i)
                errorFlags[i] = uint8_t(f[i]);
    }
    void Cards(const std::string& value)
    {
        std::string text;
        Text(value, text);
        sscanf(text.c_str(), "%d , %d", &vexo4, &vexo6);
    }
};

// The device by name: the table the fake device module answers the stations from, holding the same
// texts, and the status words by address.
struct NamedDevice {
    Z4700Parameters values;
    std::vector<uint32_t> status = std::vector<uint32_t>(kObjects + 1, StationAnswers().status);
    int statusPolls = 0;
};

// A bare poller that asks as a station asks: the status by address, then each parameter by its
// name, found in the device's table and read there, a number read from its text.
struct NamedPoller : BarePoller {
    std::array<std::string, POLLED_COUNT> names;

    explicit NamedPoller(int station) : BarePoller(station)
    {
        for (int k = 0; k < POLLED_COUNT; ++k)
            names[size_t(k)] = PolledName(Polled(k), StationName(station));
    }
    const std::string& Ask(NamedDevice& device, Polled k)
    {
        static const std::string none;
        const std::string* value = device.values.Get(device.values.Row(names[k]));
        return value ? *value : none;
    }
    int Number(NamedDevice& device, Polled k) { return int(strtol(Ask(device, k).c_str(), nullptr, 0)); }
    void Poll(NamedDevice& device)
    {
        ++device.statusPolls;
        status = device.status[size_t(address)];
        ErrorFlags(Ask(device, ERROR_FLAGS));
        online = Number(device, ONLINE);
        freeze = Number(device, FREEZE);
        runtime = Number(device, RUNTIME);
        mode = Number(device, MODE);
        Text(Ask(device, BAUDRATE), baudrate);
        Text(Ask(device, FIRMWARE), firmware);
        Text(Ask(device, SYS_ERROR_FLAGS), sysErrorFlags);
        Cards(Ask(device, CARDS));
    }
};

// The device by address: what it answers each station, kept in a record per address, with no
// look-up by name.
struct AddressDevice {
    std::vector<StationAnswers> stations = std::vector<StationAnswers>(kObjects + 1);
    int statusPolls = 0;
};

struct AddressPoller : BarePoller {
    explicit AddressPoller(int station) : BarePoller(station) {}
    void Poll(AddressDevice& device)
    {
        const StationAnswers& at = device.stations[size_t(address)];
        ++device.statusPolls;
        status = at.status;
        ErrorFlags(at.errorFlags);
        online = at.online;
        freeze = at.freeze;
        runtime = at.runtime;
        mode = at.mode;
        Text(at.baudrate, baudrate);
        Text(at.firmware, firmware);
        Text(at.sysErrorFlags, sysErrorFlags);
        Cards(at.cards);
    }
};

// Bare pollers of `Device` on a bare 20 ms tick, each polling when its 100 ms are up.
template <typename Poller, typename Device>
int MeasureBound(Device& device)
{
    std::vector<Poller> pollers;
    for (int i = 1; i <= kObjects; ++i)
        pollers.emplace_back(i);
    auto now = [] {
        return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
    };
    const uint64_t start = now();
    for (Poller& poller : pollers)
        poller.lastPoll = start;
    MeasureTicks(
        [&] {
            const uint64_t at = now();
            for (Poller& poller : pollers)
                if (at - poller.lastPoll >= kPollMs) {
                    poller.lastPoll = at;
                    poller.Poll(device);
                }
        },
        [&] { return device.statusPolls; });
    return 0;
}

int MeasureNamedBound()
{
    NamedDevice device;
    EnterAnswers(device.values);
    return MeasureBound<NamedPoller>(device);
}

int MeasureAddressBound()
{
    AddressDevice device;
    return MeasureBound<AddressPoller>(device);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string what = MeasureArgument(argc, argv);
    if (!what.empty())
        return RunOffscreen(argc, argv, [&] {
            return what == "stations" ? MeasureStations() : what == "bound" ? MeasureNamedBound() : MeasureAddressBound();
        });
    PrintMachineLoad();
    const std::vector<std::vector<FreshRun>> runs =
        RunInTurns({{"stations", {}}, {"bound", {}}, {"address", {}}}, kRounds, TurnOrder::Alternating);
    if (runs.empty())
        return 1;
    const std::vector<FreshRun>& stations = runs[0];
    const std::vector<FreshRun>& bound = runs[1];
    const std::vector<FreshRun>& address = runs[2];
    printf("%d wall stations polling a fake matrix device every 100 ms, a page shown offscreen, idle service\n"
           "every %d ms for %d ms, beside %d bare pollers at the same rate asking the fake device's table by name\n"
           "(the bound) and a bare device by address; median of %d fresh processes each, in turn, with the lowest\n"
           "and highest\n",
           kObjects, kIdlePeriodMs, kRunMs, kObjects, kRounds);
    auto line = [&](const char* what, const char* name, const char* unit) {
        printf("  %-28s stations %s %s   bound %s   by address %s\n", what, SpreadOf(stations, name).Text("%.3f").c_str(),
               unit, SpreadOf(bound, name).Text("%.3f").c_str(), SpreadOf(address, name).Text("%.3f").c_str());
    };
    line("user-interface thread CPU", "cpu", "%");
    line("idle tick, mean", "tick", "ms");
    line("idle tick, longest", "longest", "ms");
    line("status polls reaching device", "polls", "/s");
    const double cpu = Median(stations, "cpu");
    const double ratio = cpu / std::max(Median(bound, "cpu"), 1e-9);
    printf("  CPU %.2fx the bound (%.2fx the pollers by address), goal 2x: %s; below %.0f %% of a core: %s;\n"
           "  polls due %d /s\n",
           ratio, cpu / std::max(Median(address, "cpu"), 1e-9), ratio <= 2 ? "met" : "MISSED", kGoalPercent,
           cpu < kGoalPercent ? "met" : "MISSED", kObjects * 10);
    return 0;
}

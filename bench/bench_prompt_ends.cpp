// Figures of ends that must come at once, which the tests prove by events and leave to this
// program to time: the scheduler's stop while its worker sleeps out a tick (a tick is 100 ms),
// the console's stop while it retries a taken port (a retry a second), and the account check's
// refusal of unknown accounts (the system's modules would wait two seconds or more after each).
// Beside each figure stands the wait it must not take. Each measurement runs first in a fresh
// process; the median and the largest of its rounds are printed in milliseconds.
#include "BenchSupport.h"
#include "CDocumentHost.h"
#include "CLoginChecker.h"
#include "OffscreenMeasurement.h"
#include "SchedulerContext.h"
#include "TelnetContext.h"
#include "basalt.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 20;

// Lets `settle` put the work into the state it is to end from, then times `end`; per round.
void MeasureRounds(const std::function<void()>& settle, const std::function<void()>& end)
{
    std::vector<double> ms;
    for (int round = 0; round < kRounds; ++round) {
        settle();
        const Stopwatch watch;
        end();
        ms.push_back(watch.WallMs());
    }
    ReportFigure("median", Median(ms));
    ReportFigure("largest", *std::max_element(ms.begin(), ms.end()));
}

void SchedulerStops()
{
    std::mutex lock;
    SchedulerContext context(lock);
    MeasureRounds(
        [&] {
            SchedulerStart(&context);
            // Long enough for the worker to be inside its tick's sleep.
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        },
        [&] { SchedulerStop(&context); });
}

// A listening socket on a loopback port of the system's choice: the port the console retries.
int TakenPort(int* fd)
{
    *fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof at;
    if (bind(*fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || listen(*fd, 1) != 0 ||
        getsockname(*fd, reinterpret_cast<sockaddr*>(&at), &length) != 0)
        return 0;
    return ntohs(at.sin_port);
}

void ConsoleStopsWhileRetrying()
{
    CDocumentHost root;
    int holder = -1;
    const int port = TakenPort(&holder);
    TelnetContext console;
    console.root = &root;
    console.address = "127.0.0.1";
    console.port = uint16_t(port);
    MeasureRounds(
        [&] {
            TelnetServerStart(&console);  // fails now and retries
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        },
        [&] { TelnetServerStop(&console); });
    close(holder);
}

void UnknownAccountsRefused()
{
    auto checker = CreatePamLoginChecker();
    LoginAccount account;
    MeasureRounds([] {}, [&] { checker->Check("kelo-no-such-user", "guess", account); });
}

struct Case {
    const char* what;
    const char* text;
    const char* without;
    void (*measure)();
};
const Case kCases[] = {
    {"scheduler", "Scheduler stop while the worker sleeps", "a tick: up to 100", SchedulerStops},
    {"console", "Console stop while it retries a taken port", "a retry: up to 1000", ConsoleStopsWhileRetrying},
    {"accounts", "Refusal of an unknown account", "the modules' delay: 2000 or more", UnknownAccountsRefused},
};

int MeasureOne(const std::string& what)
{
    const std::string folder = (fs::temp_directory_path() / ("kelonet-bench-" + std::to_string(getpid()))).string();
    fs::create_directories(folder);
    a_SetProgramFolder(folder);
    for (const Case& c : kCases)
        if (what == c.what)
            c.measure();
    fs::remove_all(folder);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string what = MeasureArgument(argc, argv);
    if (!what.empty())
        return RunOffscreen(argc, argv, [&] {
            const int result = MeasureOne(what);
            a_CleanUp();
            return result;
        });
    PrintMachineLoad();
    std::printf("%d rounds each, in ms; each measurement the first in a fresh process\n", kRounds);
    for (const Case& c : kCases) {
        const FreshRun run = RunFresh(c.what);
        std::printf("%s: median %.2f, largest %.2f (without the prompt end: %s)\n", c.text, run["median"],
                    run["largest"], c.without);
    }
    return 0;
}

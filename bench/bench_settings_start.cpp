// Figures of the start with a settings file just under the start's bound (SETTINGS_FILE_BOUND),
// beside the same start with an empty one (the bound: the start without the settings' cost). The
// profile is read whole at every read, some 30 times during the start, so the size of the file
// multiplies. Two kinds of file: `Key123=value` lines, and short distinct keys (`1f3=`), which
// give the most keys for the bytes. Goals for a file under the bound: the console's first answer
// within 5 s of the start, and SIGTERM during the start ending the program within 2 s. Every
// figure is the first start in a fresh process; the sides take turns. The program runs headless
// in a network namespace of its own (its console's port); without one nothing is measured.
#include "BenchSupport.h"
#include "IsolatedNetwork.h"
#include "RunningProgram.h"
#include "SettingsFileCheck.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int ROUNDS = kFreshRounds;

// What is measured, and its goal for a file under the bound.
struct Figure {
    const char* name;
    double goalMs;
};
constexpr Figure FIGURES[] = {{"answer", 5000}, {"stop", 2000}};
// SIGTERM comes this long after the start: the stop is handled by then, and the settings are
// still being read.
constexpr auto STOP_AFTER = std::chrono::milliseconds(300);

// The settings file of a kind, as large as the bound allows ("empty": the section line alone).
std::string Settings(const std::string& kind)
{
    std::string text = "[Settings]\n";
    if (kind == "empty")
        return text;
    char line[64];
    for (unsigned i = 0;; ++i) {
        const int length = std::snprintf(line, sizeof line, kind == "keys" ? "Key%u=value\n" : "%x=\n", i);
        if (text.size() + size_t(length) > size_t(SETTINGS_FILE_BOUND))
            return text;
        text += line;
    }
}

// Asks until the console answers a line (the first answer may be its greeting); false when it
// fails.
bool FirstAnswer(Console& console)
{
    std::string answer;
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (console.Ask("doc*fp=", &answer) < 0)
            return false;
        if (answer.find("doc*fp") != std::string::npos)
            return true;
    }
    return false;
}

// Whether the program ended by its own stop (it says so last), not killed by the signal.
bool StoppedItself(const std::string& folder)
{
    std::ifstream out(folder + "/out");
    const std::string text((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
    return text.find("Kelonet: stopped") != std::string::npos;
}

// "answer": the time from the start until the console's first answer. "stop": the time SIGTERM
// takes when it comes STOP_AFTER into the start. Both say whether the program ended by its own
// stop.
int MeasureOne(const std::string& what, const std::string& kind)
{
    const std::string folder = TempFolder();
    std::chrono::steady_clock::time_point started;
    const pid_t pid = StartProgram(folder, Settings(kind), {}, &started);
    if (pid <= 0)
        return 1;
    bool measured = true;
    if (what == "answer") {
        Console console;
        measured = console.Connect(30000) && FirstAnswer(console);
        ReportFigure("answer", Milliseconds(std::chrono::steady_clock::now() - started));
    } else {
        std::this_thread::sleep_until(started + STOP_AFTER);
    }
    const double ended = Terminate(pid, std::chrono::seconds(120));
    ReportFigure("stop", ended);
    ReportFigure("stopped_itself", StoppedItself(folder) ? 1 : 0);
    std::system(("rm -rf '" + folder + "'").c_str());
    return measured && ended >= 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> rest;
    const std::string what = MeasureArgument(argc, argv, &rest);
    if (!what.empty())
        return rest.size() == 1 ? MeasureOne(what, rest[0]) : 2;
    IsolateNetwork(argv);
    if (!std::getenv("KELONET_BENCH_NETNS")) {
        printf("SKIPPED: the start needs a network namespace of its own (the console's port)\n");
        return 0;
    }
    PrintMachineLoad();
    const char* kinds[] = {"empty", "keys", "dense"};
    printf("settings files of %lld bytes at most (the start's bound), headless start with the demo\n",
           static_cast<long long>(SETTINGS_FILE_BOUND));
    PrintTurns(ROUNDS);
    bool met = true;
    for (const Figure& figure : FIGURES) {
        std::vector<FreshSide> sides;
        for (const char* kind : kinds)
            sides.push_back({figure.name, {kind}});
        const auto runs = RunInTurns(sides, ROUNDS);
        if (runs.empty())
            return 1;
        for (size_t i = 0; i < std::size(kinds); ++i) {
            const Spread spread = SpreadOf(runs[i], figure.name);
            const bool bound = i == 0;
            const bool ok = spread.high <= figure.goalMs;
            const auto killed = std::count_if(runs[i].begin(), runs[i].end(),
                                              [](const FreshRun& run) { return run["stopped_itself"] == 0; });
            printf("%-6s %-5s %s ms%s", figure.name, kinds[i], spread.Text("%.0f").c_str(),
                   bound ? "   (bound: the empty file)" : ok ? "   goal met" : "   goal MISSED");
            if (killed)
                printf("   (%ld runs killed by the signal before the stop was set up)", long(killed));
            printf("\n");
            met = met && (bound || ok);
        }
    }
    return met ? 0 : 1;
}

#pragma once
// Small helpers shared by the benchmark programs.
//
// A figure is what a user meets: the first run of the work in a fresh process. A benchmark
// program therefore runs each measurement in a process of its own: called without arguments it
// starts itself again as `program --measure WHAT [ARG...]` for every measurement (RunFresh), and
// the measuring process prints its figures as "@name value" lines (ReportFigure) that the first
// process reads and prints beside their bound.
//
// One process per side is not a figure on a busy machine: a ratio of two single runs swings several
// times over between runs. A comparison runs its sides in turns (A B A B ..., RunInTurns), several
// fresh processes each, and prints the medians with their spread (Spread, RatioOf).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// A figure of /proc/self/status in KiB ("VmHWM:" is the peak resident set), 0 when absent.
inline long ProcStatusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + strlen(field));
    return 0;
}

inline long PeakKiB()
{
    return ProcStatusKiB("VmHWM:");
}

// CPU seconds (user + system) of a process from /proc/<pid>/stat, its threads and its reaped
// children included; -1 when the process is gone. Read it before the process is reaped.
inline double ProcCpuSeconds(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 17 && fields >> field; ++i)  // fields 14-17: utime stime cutime cstime
        if (i >= 14)
            ticks += std::atof(field.c_str());
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// CPU milliseconds the calling thread has used.
inline double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

inline double RusageSeconds(const rusage& usage)
{
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The figures one measuring process reported, and its CPU (user + system of the whole process,
// its threads and reaped children included, from wait4).
struct FreshRun {
    std::map<std::string, double> figures;
    double cpuSeconds = 0;
    double wallMs = 0;  // from the start of the process to its end
    bool ok = false;

    double operator[](const std::string& name) const
    {
        const auto found = figures.find(name);
        return found == figures.end() ? 0.0 : found->second;
    }
};

// In a measuring process: one figure for the process that started it.
inline void ReportFigure(const char* name, double value)
{
    std::printf("@%s %.17g\n", name, value);
    std::fflush(stdout);
}

// The measurement this process is to run (the argument after --measure), empty in the first
// process; `rest` gets the arguments after it.
inline std::string MeasureArgument(int argc, char** argv, std::vector<std::string>* rest = nullptr)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--measure") == 0) {
            if (rest)
                rest->assign(argv + i + 2, argv + argc);
            return argv[i + 1];
        }
    return {};
}

// Runs this program again as `program --measure what args...`: one fresh process for one
// measurement. Lines that are not figures go through to this process's output.
inline FreshRun RunFresh(const std::string& what, const std::vector<std::string>& args = {})
{
    FreshRun run;
    int out[2];
    if (pipe(out) != 0)
        return run;
    std::fflush(stdout);
    timespec started{};
    clock_gettime(CLOCK_MONOTONIC, &started);
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        std::vector<std::string> words{"bench", "--measure", what};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        execv("/proc/self/exe", argv.data());
        _exit(127);
    }
    close(out[1]);
    if (child < 0) {
        close(out[0]);
        return run;
    }
    FILE* lines = fdopen(out[0], "r");
    char buffer[4096];
    while (lines && std::fgets(buffer, sizeof buffer, lines)) {
        if (buffer[0] != '@') {
            std::fputs(buffer, stdout);
            continue;
        }
        char name[256];
        double value = 0;
        if (std::sscanf(buffer + 1, "%255s %lf", name, &value) == 2)
            run.figures[name] = value;
    }
    if (lines)
        std::fclose(lines);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    timespec ended{};
    clock_gettime(CLOCK_MONOTONIC, &ended);
    run.wallMs = double(ended.tv_sec - started.tv_sec) * 1e3 + double(ended.tv_nsec - started.tv_nsec) / 1e6;
    run.cpuSeconds = RusageSeconds(usage);
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!run.ok)
        std::fprintf(stderr, "the measurement \"%s\" failed (status %d)\n", what.c_str(), status);
    return run;
}

// The machine's load average, printed with the figures: on a shared machine a wall-clock figure
// counts the time other programs had the processor.
inline void PrintMachineLoad()
{
    std::ifstream file("/proc/loadavg");
    double one = 0, five = 0;
    file >> one >> five;
    std::printf("machine load %.2f (1 min), %.2f (5 min) on %ld processors\n", one, five, sysconf(_SC_NPROCESSORS_ONLN));
}

// Wall-clock and CPU time (all threads of this process) since it was made; a measuring process
// reports both, as "name" and "name_cpu" in milliseconds.
class Stopwatch {
public:
    Stopwatch() : m_wall(Now(CLOCK_MONOTONIC)), m_cpu(Now(CLOCK_PROCESS_CPUTIME_ID)) {}
    double WallMs() const { return Now(CLOCK_MONOTONIC) - m_wall; }
    double CpuMs() const { return Now(CLOCK_PROCESS_CPUTIME_ID) - m_cpu; }
    void Report(const std::string& name) const
    {
        const double wall = WallMs(), cpu = CpuMs();
        ReportFigure(name.c_str(), wall);
        ReportFigure((name + "_cpu").c_str(), cpu);
    }

private:
    static double Now(clockid_t clock)
    {
        timespec now{};
        clock_gettime(clock, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    }
    double m_wall;
    double m_cpu;
};

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median of one figure over several measuring processes.
inline double Median(const std::vector<FreshRun>& runs, const std::string& name)
{
    std::vector<double> values;
    for (const FreshRun& run : runs)
        values.push_back(run[name]);
    return Median(values);
}

// How many fresh processes each side of a comparison runs in.
constexpr int kFreshRounds = 5;

// One side of a comparison: the measurement a fresh process runs, and its arguments.
struct FreshSide {
    std::string what;
    std::vector<std::string> args;
};

// The order of the sides within a round: always as given, or reversed in every other round, so
// that no side is always the one that follows the other.
enum class TurnOrder { Same, Alternating };

// Runs every side `rounds` times in fresh processes, the sides taking turns (A B A B ...) so that
// each meets the same load of the machine. The runs of each side, in the order of `sides`; empty
// when a run failed.
inline std::vector<std::vector<FreshRun>> RunInTurns(const std::vector<FreshSide>& sides, int rounds = kFreshRounds,
                                                     TurnOrder order = TurnOrder::Same)
{
    std::vector<std::vector<FreshRun>> runs(sides.size());
    for (int round = 0; round < rounds; ++round)
        for (size_t turn = 0; turn < sides.size(); ++turn) {
            const bool reversed = order == TurnOrder::Alternating && round % 2 == 1;
            const size_t side = reversed ? sides.size() - 1 - turn : turn;
            runs[side].push_back(RunFresh(sides[side].what, sides[side].args));
            if (!runs[side].back().ok)
                return {};
        }
    return runs;
}

// The median of several runs' figure and the lowest and highest of them.
struct Spread {
    double median = 0;
    double low = 0;
    double high = 0;

    // "median (low-high)" in `format`.
    std::string Text(const char* format = "%.2f") const
    {
        char text[160];
        const std::string pattern = std::string(format) + " (" + format + "-" + format + ")";
        std::snprintf(text, sizeof text, pattern.c_str(), median, low, high);
        return text;
    }
};

inline Spread SpreadOf(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

inline Spread SpreadOf(const std::vector<FreshRun>& runs, const std::string& figure)
{
    std::vector<double> values;
    for (const FreshRun& run : runs)
        values.push_back(run[figure]);
    return SpreadOf(values);
}

// The ratio of a figure of `a` to one of `b`, round by round (the processes of a round ran one
// after the other, under the same load), as a median with its spread.
inline Spread RatioOf(const std::vector<FreshRun>& a, const std::string& figureA, const std::vector<FreshRun>& b,
                      const std::string& figureB)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        ratios.push_back(b[i][figureB] != 0 ? a[i][figureA] / b[i][figureB] : 0);
    return SpreadOf(ratios);
}

inline Spread RatioOf(const std::vector<FreshRun>& a, const std::vector<FreshRun>& b, const std::string& figure)
{
    return RatioOf(a, figure, b, figure);
}

// The sides' processes ran as `rounds` fresh processes each, in turns: the line said under a comparison.
inline void PrintTurns(int rounds = kFreshRounds)
{
    std::printf("each side in %d fresh processes taken in turns (A B A B ...): median (lowest-highest)\n", rounds);
}

// A plain TCP socket listening on 127.0.0.1 at a free port (written to `port`); -1 on failure.
inline int ListenOnLoopback(uint16_t& port, int backlog)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, backlog) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (listener >= 0)
            ::close(listener);
        return -1;
    }
    port = ntohs(address.sin_port);
    return listener;
}

// Measurements and their bounds taken in turn (A B A B ...), each in a fresh process: on a shared
// machine both sides meet the same changes of load.
struct InTurn {
    std::vector<FreshRun> ours;
    std::vector<FreshRun> bound;

    bool Ok() const { return !ours.empty() && !bound.empty(); }
    Spread Ours(const std::string& name) const { return SpreadOf(ours, name); }
    Spread Bound(const std::string& name) const { return SpreadOf(bound, name); }
    // The ratio of each turn's pair (ours / bound), so one slow moment moves one ratio only.
    Spread Ratio(const std::string& name, const std::string& boundName = {}) const
    {
        return RatioOf(ours, name, bound, boundName.empty() ? name : boundName);
    }
};

inline InTurn RunInTurn(int turns, const std::string& ours, const std::string& bound,
                        const std::vector<std::string>& args = {}, TurnOrder order = TurnOrder::Same)
{
    std::vector<std::vector<FreshRun>> runs = RunInTurns({{ours, args}, {bound, args}}, turns, order);
    if (runs.empty())
        return {};
    return {std::move(runs[0]), std::move(runs[1])};
}

// Keeps this process (and the threads it starts afterwards) on the first `cores` processors, so
// that a measurement and its bound run on the same cores; false when the machine has fewer.
inline bool PinToFirstCores(int cores)
{
    if (sysconf(_SC_NPROCESSORS_ONLN) < cores)
        return false;
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int i = 0; i < cores; ++i)
        CPU_SET(i, &set);
    return sched_setaffinity(0, sizeof set, &set) == 0;
}

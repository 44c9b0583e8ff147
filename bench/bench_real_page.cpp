// Opening and emptying a page of the library's controls in the real program: the built Kelonet,
// headless, in a fresh process, with the demo project plus 5,000 to 40,000 loudspeaker controls,
// timed from its start until the console answers the last control's keyword, then, after a rest, from SIGTERM
// until it has ended, and its resident memory once open. Figures are net of the demo alone. The
// bound is bare Qt in a fresh process: the same project file read line by line, a plain widget
// per control line with its rectangle and its value, a name table, a console that answers the same
// question, and on SIGTERM every widget deleted with the page. Goals: open and emptying within 2x of the bound,
// memory per control within 1.5x. Each side runs in turn, medians of fresh processes with the
// lowest and highest. Runs in a network namespace of its own (the console's port); without one
// it stops.
//   bench_real_page [rounds] [sizes...]     (default 9 rounds of 5,000, 20,000 and 40,000)
#include "BenchSupport.h"
#include "IsolatedNetwork.h"
#include "RunningProgram.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSizes[] = {5000, 20000, 40000};
// The emptying at 5,000 controls is some 20 ms net of the demo's own 35-40 ms, less than the
// spread of either side's runs: it takes this many pairs for the median to hold still.
constexpr int kRounds = 9;
constexpr const char* kValue = "Hall_A";
constexpr rlim_t kBoundStack = rlim_t(256) << 20;
// Both sides rest this long once open before their memory is read and they are stopped: the
// emptying measured is the page's, not that of work the demo still does after starting.
constexpr auto kSettle = std::chrono::milliseconds(1500);

std::string Name(int i) { return "Ctl" + std::to_string(i); }

std::string ControlLines(int controls)
{
    std::string lines;
    for (int i = 0; i < controls; ++i) {
        lines += "control=0x00000000 LOUDSPEAKER \"" + Name(i) + "\" 0x50000000 " + std::to_string((i % 80) * 25) +
                 "," + std::to_string((i / 80) * 21 % 2000) + ",24x20\r\n";
        lines += Name(i) + "*speakerfile=" + kValue + "\r\n";
    }
    return lines;
}

// The question whose answer shows the page open: the last control's value (the demo's speaker
// without added controls).
std::string Question(int controls)
{
    return (controls ? Name(controls - 1) : std::string("Speaker1")) + "*speakerfile=";
}

// Asks until the answer carries the value; the time since `start`, or -1.
double OpenTime(Clock::time_point start, int controls)
{
    Console console;
    if (!console.Connect(30000))  // up to 5 minutes: a large page on a busy machine
        return -1;
    const std::string expected = controls ? std::string("=") + kValue : "=";
    for (int attempt = 0; attempt < 100000; ++attempt) {
        std::string answer;
        if (console.Ask(Question(controls), &answer) < 0)
            return -1;
        if (answer.find(Question(controls)) != std::string::npos && answer.find(expected) != std::string::npos)
            return Milliseconds(Clock::now() - start);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return -1;
}

// ---- the bound: bare Qt ----------------------------------------------------------------------

volatile std::sig_atomic_t g_term = 0;

int RunBound(const std::string& project)
{
    int argc = 1;
    char name[] = "bound";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    auto page = std::make_unique<QWidget>();
    page->resize(2048, 2048);
    std::unordered_map<std::string, QWidget*> objects;
    std::unordered_map<QWidget*, std::string> values;
    std::ifstream file(project);
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("control=", 0) == 0) {
            const size_t open = line.find('"');
            const size_t close = line.find('"', open + 1);
            int x = 0, y = 0, w = 0, h = 0;
            if (open == std::string::npos || close == std::string::npos ||
                sscanf(line.c_str() + close + 1, " %*s %d,%d,%dx%d", &x, &y, &w, &h) != 4)
                continue;
            auto* widget = new QWidget(page.get());  // owned by the page
            widget->setGeometry(x, y, w, h);
            objects[line.substr(open + 1, close - open - 1)] = widget;
        } else if (const size_t star = line.find('*'); star != std::string::npos) {
            const size_t equals = line.find('=', star);
            const auto found = objects.find(line.substr(0, star));
            if (equals != std::string::npos && found != objects.end())
                values[found->second] = line.substr(equals + 1);
        }
    }
    page->show();
    // The console: one client, a line in, "name*keyword=value" out.
    uint16_t port = 23;
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 4) != 0)
        return 1;
    std::signal(SIGTERM, [](int) { g_term = 1; });
    std::thread console([&] {
        const int client = accept(listener, nullptr, nullptr);
        std::string pending;
        char buffer[512];
        for (;;) {
            const ssize_t length = recv(client, buffer, sizeof buffer, 0);
            if (length <= 0)
                break;
            pending.append(buffer, size_t(length));
            for (size_t end = pending.find("\r\n"); end != std::string::npos; end = pending.find("\r\n")) {
                const std::string asked = pending.substr(0, end);
                pending.erase(0, end + 2);
                std::string reply = asked;
                QMetaObject::invokeMethod(
                    &app,
                    [&] {
                        const size_t star = asked.find('*');
                        const auto found = objects.find(asked.substr(0, star));
                        if (found != objects.end())
                            reply += values[found->second];
                    },
                    Qt::BlockingQueuedConnection);
                reply += "\r\n";
                send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
            }
        }
        close(client);
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (g_term)
            app.quit();
    });
    poll.start(1);
    app.exec();
    // Emptying: the widgets go with their page, in one pass over its children.
    objects.clear();
    values.clear();
    page.reset();
    shutdown(listener, SHUT_RDWR);
    close(listener);
    console.detach();
    _exit(0);
}

pid_t StartBound(const std::string& folder, int controls, Clock::time_point& started)
{
    const std::string project = folder + "/Bound.pn";
    std::ofstream(project) << ControlLines(controls);
    started = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {  // a process of its own, started as the program is
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // A page of tens of thousands of sibling widgets paints them in one recursion per sibling,
        // deeper than the usual 8 MB of stack at 40,000.
        const rlimit stack{kBoundStack, kBoundStack};
        setrlimit(RLIMIT_STACK, &stack);
        execl("/proc/self/exe", "bench_real_page", "--measure", "bare", project.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// ---- one measurement -------------------------------------------------------------------------

int Measure(bool program, int controls)
{
    const std::string folder = TempFolder();
    Clock::time_point start;
    const pid_t pid = program ? StartProgram(folder, "[Settings]\n", ControlLines(controls), &start)
                              : StartBound(folder, controls, start);
    if (pid <= 0)
        return 1;
    const double open = OpenTime(start, controls);
    std::this_thread::sleep_for(kSettle);
    const long kib = ResidentKiB(pid);
    const double ended = Terminate(pid, std::chrono::seconds(120));
    std::system(("rm -rf '" + folder + "'").c_str());
    if (open < 0 || ended < 0) {
        std::printf("%s with %d controls: %s\n", program ? "program" : "bound", controls,
                    open < 0 ? "the console never answered" : "did not end within 120 s");
        return 1;
    }
    ReportFigure("open", open);
    ReportFigure("end", ended);
    ReportFigure("kib", double(kib));
    return 0;
}

// A figure of the runs net of the page without controls (the median of `base`), scaled.
Spread NetOf(const std::vector<FreshRun>& runs, const std::vector<FreshRun>& base, const char* name, double scale)
{
    std::vector<double> values;
    const double zero = Median(base, name);
    for (const FreshRun& run : runs)
        values.push_back((run[name] - zero) * scale);
    return SpreadOf(values);
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> rest;
    const std::string what = MeasureArgument(argc, argv, &rest);
    if (what == "bare")
        return rest.empty() ? 1 : RunBound(rest[0]);
    if (!what.empty())
        return Measure(what == "program", rest.empty() ? 0 : std::atoi(rest[0].c_str()));
    IsolateNetwork(argv);
    if (!std::getenv("KELONET_BENCH_NETNS")) {
        std::printf("SKIPPED: the program's console needs a network namespace of its own\n");
        return 0;
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : kRounds;
    std::vector<int> sizes{0};
    for (int i = 2; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.size() == 1)
        sizes.insert(sizes.end(), std::begin(kSizes), std::end(kSizes));
    PrintMachineLoad();
    std::printf("the real program (demo + N loudspeaker controls, headless, fresh process) against a bare Qt\n"
                "bound; figures net of N = 0; median of %d fresh processes each, in turn, (lowest-highest)\n",
                rounds);
    // Every size in every round, so the page without controls meets the same load as the others.
    std::map<int, std::vector<FreshRun>> program, bound;
    for (int round = 0; round < rounds; ++round)
        for (int size : sizes) {
            program[size].push_back(RunFresh("program", {std::to_string(size)}));
            bound[size].push_back(RunFresh("bound", {std::to_string(size)}));
        }
    for (int size : sizes) {
        const auto failed = [](const std::vector<FreshRun>& runs) {
            return std::any_of(runs.begin(), runs.end(), [](const FreshRun& run) { return !run.ok; });
        };
        if (failed(program[size]) || failed(bound[size]) || failed(program[0]) || failed(bound[0])) {
            std::printf("  %6d  a measurement failed (above); no figures\n", size);
            continue;
        }
        if (size == 0) {
            for (const char* name : {"open", "end"})
                std::printf("  %6d  %-24s program %s   bound %s   (subtracted from the sizes below)\n", 0,
                            name == std::string("open") ? "open, ms" : "emptying, ms",
                            SpreadOf(program[0], name).Text("%.1f").c_str(), SpreadOf(bound[0], name).Text("%.1f").c_str());
            continue;
        }
        for (const auto& [name, label, scale, goal] :
             {std::tuple{"open", "open, ms", 1.0, 2.0}, std::tuple{"end", "emptying, ms", 1.0, 2.0},
              std::tuple{"kib", "memory, KB per control", 1.0 / size, 1.5}}) {
            const Spread ours = NetOf(program[size], program[0], name, scale);
            const Spread bare = NetOf(bound[size], bound[0], name, scale);
            const double ratio = ours.median / std::max(bare.median, 1e-9);
            std::printf("  %6d  %-24s program %9.2f (%.2f-%.2f)   bound %9.2f (%.2f-%.2f)   %.2fx, goal %.1fx: %s\n",
                        size, label, ours.median, ours.low, ours.high, bare.median, bare.low, bare.high, ratio, goal,
                        ratio <= goal ? "met" : "MISSED");
        }
    }
    return 0;
}

// Files of lines that run themselves or each other: the built Kelonet runs headless with the demo
// project while a first console client sends a line that runs such a file, and a second client
// asks for a value meanwhile. Figures per case: the files run (each adds a line to a deferral
// file), how long the second client waited for its answer, the program's processor time until the
// first client's line ended (what the wait comes to on an idle machine) and how much the peak
// memory grew.
// Cases: a file naming itself three times through each of `file`, `script`, `newobject` and
// `newusercontrol`; six files each naming all six three times (through `file`, through
// `newusercontrol`, and through the four in turn); a file naming 255 times a file of 12 MB of
// `doc*grid=8` lines; a file of lines deferred to a runtime object (the dearest line found) as large
// as the bytes one line's files may hold. The bounds beside them: the same number of runs laid
// flat, one file naming a file that names nothing as often as the line's limit allows; one file of
// `doc*grid=8` lines as large as the bytes one line's files may hold.
// Goals: the second client answered within 5 s and the peak grown by less than 64 MB. Each case
// starts the program afresh; it runs in a network namespace of its own (the console's port).
#include "BenchSupport.h"
#include "IsolatedNetwork.h"
#include "RunningProgram.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRuns = 256;                           // the files one line may run in all
constexpr long kReadLimit = 32L << 20;               // the bytes they may hold in all
constexpr const char* kGridLine = "doc*grid=8";      // 12 bytes with its line end
constexpr auto kPatience = std::chrono::seconds(120);

// A console client that sends `lines` at once.
std::unique_ptr<Console> Sending(const std::vector<std::string>& lines)
{
    auto console = std::make_unique<Console>();
    if (!console->Connect())
        return nullptr;
    for (const std::string& line : lines)
        if (!console->Send(line))
            return nullptr;
    return console;
}

// Whether the client is answered with "doc*fp=" (its last line asks for it).
bool Answered(Console* console)
{
    return console && console->ReadUntil("doc*fp=", kPatience);
}

struct File {
    std::string title;  // in Scripts
    std::vector<std::string> lines;
    long times = 1;  // the lines are written this often over
};

struct Case {
    std::string name;
    std::vector<File> files;
    std::string line;
};

Case NamingItself(const std::string& keyword)
{
    const std::string line = keyword + "=Scripts\\self.pn";
    return {keyword + " naming itself x3", {{"self", {line, line, line}}}, line};
}

// Six files, each naming all six three times; the keywords take turns.
Case NamingEachOther(const std::vector<std::string>& keywords, const std::string& name)
{
    Case named{"six files naming each other x3 (" + name + ")", {}, "file=Scripts\\set0.pn"};
    for (int file = 0; file < 6; ++file) {
        std::vector<std::string> lines;
        for (int n = 0; n < 18; ++n)
            lines.push_back(keywords[size_t(n) % keywords.size()] + "=Scripts\\set" + std::to_string(n % 6) + ".pn");
        named.files.push_back({"set" + std::to_string(file), lines});
    }
    return named;
}

// A file naming a file of 12 MB of lines that each set the grid, as often as the line's limit allows.
Case NamingLargeFiles()
{
    return {std::to_string(kRuns - 1) + " x a file of 12 MB (doc*grid=8)",
            {{"grid", {kGridLine}, 1000000}, {"many", std::vector<std::string>(kRuns - 1, "doc*file=Scripts\\grid.pn")}},
            "file=Scripts\\many.pn"};
}

// A file of lines that each add a line to the runtime object's deferral file, as large as one
// line's files may be: the program reads no more than the lines one line's files may hold.
Case DeferredLines()
{
    return {"a file of 32 MiB of deferred lines (Count*gain=1)",
            {{"deferred", {"Count*gain=1"}, (kReadLimit - 16) / 14}},
            "file=Scripts\\deferred.pn"};
}

// One file of such lines as large as one line's files may be (its first line counts the run).
Case LargestFile()
{
    return {"bound: one file of " + std::to_string(kReadLimit >> 20) + " MiB (doc*grid=8)",
            {{"grid", {kGridLine}, (kReadLimit - 16) / 12}},
            "file=Scripts\\grid.pn"};
}

Case LaidFlat(const std::string& keyword)
{
    return {"bound: " + std::to_string(kRuns) + " runs laid flat (" + keyword + ")",
            {{"leaf", {}}, {"flat", std::vector<std::string>(kRuns - 1, keyword + "=Scripts\\leaf.pn")}},
            "script=Scripts\\flat.pn"};
}

bool Measure(const Case& measured)
{
    const std::string folder = TempFolder();
    const pid_t pid = StartProgram(folder, "[Settings]\n");
    bool met = false;
    if (pid > 0 && Answered(Sending({"doc*fp="}).get())) {
        for (const File& written : measured.files) {
            std::ofstream file(folder + "/program/Scripts/" + written.title + ".pn", std::ios::binary);
            file << "Count*gain=1\r\n";
            for (long time = 0; time < written.times; ++time)
                for (const std::string& line : written.lines)
                    file << line << "\r\n";
        }
        const long peakBefore = StatusKiB(pid, "VmHWM:");
        const double cpuBefore = ProcCpuSeconds(pid);
        const auto first = Sending({"doc*runtimeobject=Count", "doc*" + measured.line, "doc*fp="});
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the first line is under way
        const auto asked = Clock::now();
        const bool answered = Answered(Sending({"doc*fp="}).get());
        const double ms = Milliseconds(Clock::now() - asked);
        const bool ended = Answered(first.get());
        const double cpuMs = (ProcCpuSeconds(pid) - cpuBefore) * 1000.0;
        const double grownMB = double(StatusKiB(pid, "VmHWM:") - peakBefore) / 1024.0;
        std::ifstream count(folder + "/program/Temp/Count.pn");
        const auto runs = std::count(std::istreambuf_iterator<char>(count), std::istreambuf_iterator<char>(), '\n');
        std::printf("%-58s %6ld %12.0f %8.0f %10.1f%s\n", measured.name.c_str(), long(runs), answered ? ms : -1.0,
                    cpuMs, grownMB, ended ? "" : " (the line did not end)");
        met = answered && ms < 5000 && grownMB < 64;
    } else {
        std::printf("%-58s the program did not answer\n", measured.name.c_str());
    }
    if (pid > 0)
        Terminate(pid, std::chrono::seconds(10));
    std::system(("rm -rf '" + folder + "'").c_str());
    return met;
}

}  // namespace

int main(int, char** argv)
{
    IsolateNetwork(argv);
    if (!std::getenv("KELONET_BENCH_NETNS")) {
        std::printf("SKIPPED: the program's console needs a network namespace of its own\n");
        return 0;
    }
    const std::vector<std::string> all{"file", "script", "newobject", "newusercontrol"};
    std::vector<Case> cases;
    for (const std::string& keyword : all)
        cases.push_back(NamingItself(keyword));
    cases.push_back(NamingEachOther({"file"}, "file"));
    cases.push_back(NamingEachOther({"newusercontrol"}, "newusercontrol"));
    cases.push_back(NamingEachOther(all, "the four in turn"));
    cases.push_back(NamingLargeFiles());
    cases.push_back(DeferredLines());
    cases.push_back(LaidFlat("file"));
    cases.push_back(LaidFlat("newusercontrol"));
    cases.push_back(LargestFile());
    std::printf("%-58s %6s %12s %8s %10s\n", "case", "runs", "answer ms", "cpu ms", "peak MB");
    bool met = true;
    for (const Case& measured : cases) {
        std::fflush(stdout);  // before the program's process is forked off this one
        met = Measure(measured) && met;
    }
    std::printf("goals (a second client answered within 5 s, peak grown by less than 64 MB): %s\n",
                met ? "met" : "NOT met");
    return 0;
}

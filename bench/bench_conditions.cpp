// Cost of the automation steps of one idle tick (ReloadConditions, EvaluateTriggers,
// ProcessMacros) with many conditions and triggers, against the 20 ms tick of the main frame:
// the tick that reads the files (goal: half the tick), the quiet tick (nothing changed), and the tick in which every
// condition changes and the one after it that runs the queued macros. Each count runs in a fresh
// process: the reload tick measured against its goal is the first one after the program started,
// the one a user meets.
#include "BenchSupport.h"
#include "CPNDoc.h"
#include "CRootWindow.h"
#include "RootWindowProc.h"
#include "basalt.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/mman.h>
#include <sys/resource.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr double BUDGET_US = 20000.0;
constexpr double RELOAD_GOAL_US = 10000.0;
constexpr int CONDITIONS_PER_OBJECT = 10;

// An object with one integer keyword "gain" that answers gets the way pollers expect.
class GainObject : public HOSTINFO {
public:
    long OnLoad(UINT, long line) override
    {
        std::string value;
        if (!a_GetParameter(reinterpret_cast<const char*>(line), value))
            return 0;
        gain = atoi(value.c_str());
        return 1;
    }
    long OnMessage(UINT, long param) override
    {
        auto* request = reinterpret_cast<REQUESTITEM*>(param);
        if (request->dwOperation == REQ_FIND)
            return request->dwIndex = strcmp(static_cast<const char*>(request->pValue), "gain") == 0 ? 1 : 0;
        if (request->dwOperation != REQ_GET || request->dwType != TYPE_INT || request->dwIndex != 1)
            return 0;
        int* value = static_cast<int*>(request->pValue);
        if (*value == gain)
            return 0;
        *value = gain;
        return 1;
    }
    int gain = 0;
};

class GainWindow : public QWidget, public CObjectWindow {
public:
    GainWindow(HOSTINFO* root, const std::string& name) : CObjectWindow(this)
    {
        object.SetName(name.c_str());
        a_InitializeHostinfo(this, &object, root);
        a_AddHostinfo(root, &object);
    }
    ~GainWindow() override { a_RemoveHostinfo(object.m_pParent, &object); }
    LRESULT WindowProc(UINT message, WPARAM, LPARAM lParam) override
    {
        if (message == WM_APP_REQUEST)
            return object.OnMessage(0, long(lParam));
        if (message == WM_APP_GETHOSTINFO)
            return reinterpret_cast<LRESULT>(static_cast<HOSTINFO*>(&object));
        return 0;
    }
    GainObject object;
};

// A fresh program folder below the system's temporary folder, removed at the end.
class ProgramFolder {
public:
    ProgramFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelonet-bench-XXXXXX").string();
        m_path = mkdtemp(pattern.data()) ? pattern : std::string();
        std::filesystem::create_directories(m_path + "/Temp");
        a_SetProgramFolder(m_path);
    }
    ~ProgramFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    void Write(const std::string& name, const std::string& content) const
    {
        std::ofstream(m_path + "/Temp/" + name, std::ios::binary) << content;
    }

private:
    std::string m_path;
};

// Nine value conditions in ten, every tenth a TIME condition of one of four kinds.
std::string ConditionLine(int i)
{
    static const char* const RULES[] = {
        "DAY 08:00:00 1.1.24 00:00:00 1.1.30 1h 1",
        "WEEKDAY 07:00:00 1.1.24 00:00:00 1.1.30 8h 1 -MTWTF-",
        "MONTH 12:00:00 15.1.24 00:00:00 1.1.30 2h 1",
        "LST_WD_IN_MON 18:00:00 1.1.24 00:00:00 1.1.30 2h 1 -----F-",
    };
    const std::string object = "Obj" + std::to_string(i / CONDITIONS_PER_OBJECT);
    std::string line = "\"Condition " + std::to_string(i) + "\" " + std::to_string(i + 1) + " x ";
    if (i % 10 == 9)
        return line + "TIME " + RULES[(i / 10) % 4] + "\r\n";
    return line + (i % 2 ? "LOWER " : "EQUAL ") + object + "*gain=" + std::to_string(i % 7) + "\r\n";
}

double Microseconds(Clock::time_point since)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - since).count();
}

// CPU time of this thread in microseconds: on a busy machine the wall clock also counts the
// time other programs had the processor.
double ThreadCpuMicroseconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

template <class F>
double CpuOnce(F&& f)
{
    const double start = ThreadCpuMicroseconds();
    f();
    return ThreadCpuMicroseconds() - start;
}

template <class F>
double TimeOnce(F&& f)
{
    const auto start = Clock::now();
    f();
    return Microseconds(start);
}

// Page faults of this thread so far: on a virtual machine a fresh page can cost more than the
// parsing of a hundred lines, so the reload's figure is printed with them.
long ThreadPageFaults()
{
    rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// CPU time of the first write to one fresh page, over 4 MiB of them.
double FreshPageMicroseconds()
{
    constexpr size_t SIZE = 4u << 20;
    constexpr size_t PAGE = 4096;
    void* memory = mmap(nullptr, SIZE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return 0;
    char* bytes = static_cast<char*>(memory);
    const double us = CpuOnce([bytes] {
        for (size_t at = 0; at < SIZE; at += PAGE)
            bytes[at] = 1;
    });
    munmap(memory, SIZE);
    return us / double(SIZE / PAGE);
}

void Report(const char* what, double us)
{
    printf("  %-44s %10.1f us  (%5.1f %% of the 20 ms tick)\n", what, us, 100.0 * us / BUDGET_US);
}

void Bench(int count)
{
    ProgramFolder folder;
    CPNDoc doc;
    CRootWindow rootWindow(&doc, RootWindowProc(doc));
    std::vector<std::unique_ptr<GainWindow>> objects;
    for (int i = 0; i < count / CONDITIONS_PER_OBJECT; ++i)
        objects.push_back(std::make_unique<GainWindow>(&doc, "Obj" + std::to_string(i)));

    std::string conditions, triggers;
    for (int i = 0; i < count; ++i) {
        conditions += ConditionLine(i);
        triggers += "\"Trigger " + std::to_string(i) + "\" " + std::to_string(i + 1) + " 1 2\r\n";
    }
    folder.Write("condition.asc", conditions);
    folder.Write("trigger.asc", triggers);
    folder.Write("macro.asc", "\"Up\" 1 Obj0*gain=1\r\n\"Down\" 2 Obj0*gain=0\r\n");
    SchedulerStart(&doc.GetSchedulerContext(), false);
    a_SetTraceSink([](HWND, const std::string&) {});  // the trace of every queued macro is not measured

    auto tick = [&doc] {
        doc.ReloadConditions();
        doc.EvaluateTriggers();
        doc.ProcessMacros();
    };
    printf("%d conditions and %d triggers on %zu objects:\n", count, count, objects.size());
    // The reload tick reads both files once and evaluates every trigger (the true ones change).
    double readCpu = 0;
    double evaluateCpu = 0;
    const long faultsBefore = ThreadPageFaults();
    const double read = TimeOnce([&] { readCpu = CpuOnce([&doc] { doc.ReloadConditions(); }); });
    const double evaluate = TimeOnce([&] {
        evaluateCpu = CpuOnce([&doc] {
            doc.EvaluateTriggers();
            doc.ProcessMacros();
        });
    });
    const long faults = ThreadPageFaults() - faultsBefore;
    const double reload = read + evaluate;
    const double reloadCpu = readCpu + evaluateCpu;
    Report("  reading condition.asc and trigger.asc", read);
    Report("  first evaluation (true ones change)", evaluate);
    Report("reload tick (both files read, first evaluation)", reload);
    Report("reload tick, CPU time of the thread", reloadCpu);
    printf("  %-44s %10.1f us  (goal %.0f us: %.2f of it%s; wall clock %.1f us)\n",
           "first reload tick, CPU time, against its goal", reloadCpu, RELOAD_GOAL_US, reloadCpu / RELOAD_GOAL_US,
           reloadCpu <= RELOAD_GOAL_US ? "" : ", MISSED", reload);
    const double pageUs = FreshPageMicroseconds();
    printf("  %-44s %10ld     (a fresh page costs %.1f us here: %.1f us of the tick)\n",
           "  page faults in the reload tick", faults, pageUs, double(faults) * pageUs);
    const double withoutFaults = reloadCpu - double(faults) * pageUs;
    printf("  %-44s %10.1f us  (not what a user meets)\n", "  reload tick CPU time less its fresh pages",
           withoutFaults);
    tick();  // runs the macros the first evaluation queued

    const int quietTicks = std::max(20, 200000 / count);
    std::vector<double> samples;
    for (int i = 0; i < quietTicks; ++i)
        samples.push_back(TimeOnce(tick));
    std::sort(samples.begin(), samples.end());
    double sum = 0;
    for (double s : samples)
        sum += s;
    Report("quiet tick, mean", sum / double(samples.size()));
    Report("quiet tick, median", samples[samples.size() / 2]);
    Report("quiet tick, 99th percentile", samples[samples.size() * 99 / 100]);

    for (auto& object : objects)
        object->object.gain = 100;  // every value condition changes
    Report("tick in which every value condition changes", TimeOnce(tick));
    Report("tick running the queued macros", TimeOnce(tick));
    folder.Write("trigger.asc", triggers);
    Report("tick reading trigger.asc alone (read twice before)", TimeOnce(tick));
    // Both files written again: the lists are replaced while the old ones still exist.
    folder.Write("condition.asc", conditions);
    folder.Write("trigger.asc", triggers);
    const long againFaultsBefore = ThreadPageFaults();
    const double againCpu = CpuOnce(tick);
    const long againFaults = ThreadPageFaults() - againFaultsBefore;
    printf("  %-44s %10.1f us  (a later reload in warm memory)\n", "reload tick again, both files written anew",
           againCpu);
    printf("  %-44s %10ld     (%.1f us of the tick)\n", "  page faults in it", againFaults,
           double(againFaults) * pageUs);

    a_SetTraceSink(nullptr);
    SchedulerStop(&doc.GetSchedulerContext());
    objects.clear();
}

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::vector<std::string> rest;
    if (MeasureArgument(argc, argv, &rest) == "count" && !rest.empty()) {
        QApplication app(argc, argv);
        a_SetUiThread();
        Bench(std::atoi(rest[0].c_str()));
        a_CleanUp();
        return 0;
    }
    PrintMachineLoad();
    for (int count : {1000, 10000})
        if (!RunFresh("count", {std::to_string(count)}).ok)
            return 1;
    return 0;
}

// Listing a folder of 50,000 files into the file browser: `dir` set on a fresh control until its
// list holds every entry, and until the list has been laid out and drawn once. The bound is the
// shell's unsorted listing of the same folder counted by wc (`ls -f DIR | wc -l`), in the same
// run. Every figure is the first run in a fresh process.
#include "BenchSupport.h"
#include "CUserControlWindow.h"
#include "FILEBROWSERPROPERTIES.h"
#include "OffscreenMeasurement.h"

#include <QListView>
#include <QPixmap>

#include <fcntl.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int kFiles = 50000;

int MeasureBrowser(const std::string& folder, bool shown)
{
    CREATESTRUCT cs;
    cs.cx = 640;
    cs.cy = 480;
    cs.name = "Browser";
    cs.className = "FILEBROWSER";
    std::unique_ptr<QWidget> window(CUserControlWindow::Create<FILEBROWSERPROPERTIES>(cs));
    auto& browser = static_cast<FILEBROWSERPROPERTIES&>(static_cast<CUserControlWindow*>(window.get())->Control());
    const std::string line = "dir=" + folder;
    if (shown)
        window->show();
    Stopwatch watch;
    browser.OnLoad(0, reinterpret_cast<long>(line.c_str()));
    if (shown)
        window->grab();
    watch.Report("ms");
    ReportFigure("entries", browser.ListView()->model()->rowCount());
    return 0;
}

int MeasureBound(const std::string& folder)
{
    const std::string command = "ls -f '" + folder + "' | wc -l";
    Stopwatch watch;
    FILE* pipe = popen(command.c_str(), "r");
    long count = 0;
    if (!pipe || fscanf(pipe, "%ld", &count) != 1)
        count = -1;
    if (pipe)
        pclose(pipe);
    watch.Report("ms");
    ReportFigure("entries", double(count));
    return 0;
}

std::string MakeFolder()
{
    char pattern[] = "/tmp/bench_file_browser_XXXXXX";
    if (!mkdtemp(pattern))
        return {};
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = std::string(pattern) + "/track_" + std::to_string(i) + ".wav";
        const int fd = ::open(name.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0)
            return {};
        ::close(fd);
    }
    return pattern;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> rest;
    const std::string what = MeasureArgument(argc, argv, &rest);
    if (!what.empty() && rest.empty())
        return 2;
    if (what == "bound")
        return MeasureBound(rest[0]);
    if (!what.empty())
        return RunOffscreen(argc, argv, [&] { return MeasureBrowser(rest[0], what == "shown"); });

    PrintMachineLoad();
    const std::string folder = MakeFolder();
    if (folder.empty()) {
        fprintf(stderr, "cannot make the folder of %d files\n", kFiles);
        return 1;
    }
    const FreshRun filled = RunFresh("filled", {folder});
    const FreshRun shown = RunFresh("shown", {folder});
    const FreshRun bound = RunFresh("bound", {folder});
    std::filesystem::remove_all(folder);
    if (!filled.ok || !shown.ok || !bound.ok)
        return 1;
    printf("file browser, a folder of %d files; each figure the first run in a fresh process\n", kFiles);
    printf("  dir set, list filled          %10.1f ms (cpu %.1f ms)  %6.0f entries\n", filled["ms"], filled["ms_cpu"],
           filled["entries"]);
    printf("  dir set, list laid out, drawn %10.1f ms (cpu %.1f ms)  %6.0f entries\n", shown["ms"], shown["ms_cpu"],
           shown["entries"]);
    printf("  bound: ls -f | wc -l          %10.1f ms                %6.0f entries (with . and ..)\n", bound["ms"],
           bound["entries"]);
    printf("  browser / bound               %10.1f (filled)  %.1f (drawn)\n", filled["ms"] / bound["ms"],
           shown["ms"] / bound["ms"]);
    return 0;
}

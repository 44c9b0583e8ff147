// Listing a folder of 50,000 files into the file browser: `dir` set on a fresh control until its
// list holds every entry, and until the list has been laid out and drawn once. The bound is an
// unsorted listing of the same folder in the same kind of process: opendir and readdir until the
// end, every name kept in a vector, in the same run. Every figure is the first run in a fresh
// process, several processes each, the measurements in turns.
#include "BenchSupport.h"
#include "CUserControlWindow.h"
#include "remote/FILEBROWSERPROPERTIES.h"
#include "OffscreenMeasurement.h"

#include <QListView>
#include <QPixmap>

#include <dirent.h>
#include <fcntl.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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
    Stopwatch watch;
    std::vector<std::string> names;
    DIR* listing = opendir(folder.c_str());
    if (!listing)
        return 1;
    while (const dirent* entry = readdir(listing))
        names.emplace_back(entry->d_name);
    closedir(listing);
    watch.Report("ms");
    ReportFigure("entries", double(names.size()));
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
    const auto runs = RunInTurns({{"filled", {folder}}, {"shown", {folder}}, {"bound", {folder}}});
    std::filesystem::remove_all(folder);
    if (runs.empty())
        return 1;
    const auto& filled = runs[0];
    const auto& shown = runs[1];
    const auto& bound = runs[2];
    printf("file browser, a folder of %d files; each figure the first run in a fresh process\n", kFiles);
    PrintTurns();
    printf("  dir set, list filled          %s ms (cpu %s ms)  %.0f entries\n",
           SpreadOf(filled, "ms").Text("%.1f").c_str(), SpreadOf(filled, "ms_cpu").Text("%.1f").c_str(),
           filled[0]["entries"]);
    printf("  dir set, list laid out, drawn %s ms (cpu %s ms)  %.0f entries\n",
           SpreadOf(shown, "ms").Text("%.1f").c_str(), SpreadOf(shown, "ms_cpu").Text("%.1f").c_str(),
           shown[0]["entries"]);
    printf("  bound: readdir into a vector  %s ms (cpu %s ms)  %.0f entries (with . and ..)\n",
           SpreadOf(bound, "ms").Text("%.1f").c_str(), SpreadOf(bound, "ms_cpu").Text("%.1f").c_str(),
           bound[0]["entries"]);
    printf("  browser / bound               %s (filled)  %s (drawn)\n",
           RatioOf(filled, bound, "ms").Text("%.1f").c_str(), RatioOf(shown, bound, "ms").Text("%.1f").c_str());
    return 0;
}

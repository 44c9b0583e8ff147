// Figures of project files: opening (unpack the archive into Temp and read the main file's
// lines) and saving (pack Temp) for a generated project of 10,000 objects, as an archive, as
// plain text and as bzip2, beside the unzip and zip commands on the same archive. Every figure
// is the first run in a fresh process; the measurements take turns, median of three rounds.
#include "BenchSupport.h"
#include "CProjectArchive.h"
#include "CProjectReader.h"
#include "CUserArchive.h"
#include "basalt.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int OBJECTS = 10000;
constexpr int BITMAPS = 20;
constexpr int RUNS = 3;

struct Figure {
    double milliseconds = 0;
    double peakMiB = 0;    // own: growth of the resident set during the run; child: its whole peak
    double residentMiB = 0;  // own: the resident set before the run
};

// Starts the peak of the resident set anew at the current level.
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// One run of `work` in this process, its time and the growth of the resident set.
Figure Measure(const std::function<bool()>& work, const char* what)
{
    ResetPeak();
    const long before = ProcStatusKiB("VmRSS:");
    const auto start = Clock::now();
    if (!work()) {
        fprintf(stderr, "%s failed\n", what);
        exit(1);
    }
    Figure figure;
    figure.milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    figure.peakMiB = double(ProcStatusKiB("VmHWM:") - before) / 1024.0;
    figure.residentMiB = double(before) / 1024.0;
    return figure;
}

// Runs a program (no shell) in a folder; its time and its own peak memory.
Figure RunProgram(const std::vector<std::string>& arguments, const std::string& folder)
{
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(folder.c_str()) != 0)
            _exit(127);
        freopen("/dev/null", "w", stderr);  // unzip warns about the backslash names
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    wait4(child, &status, 0, &usage);
    Figure figure;
    figure.milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    figure.peakMiB = double(usage.ru_maxrss) / 1024.0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) {
        fprintf(stderr, "%s failed\n", arguments[0].c_str());
        exit(1);
    }
    return figure;
}

// The keyword lines of a project: five lines per object, as controls and their settings.
std::string MainFile()
{
    std::string text = "version=V 1.0.0\r\npassword=Administrator,,1\r\nlayer=1,Page 1,,0,0\r\n";
    char line[512];
    for (int i = 0; i < OBJECTS; ++i) {
        snprintf(line, sizeof line,
                 "control=0,TESTCTL,\"Fader%d\",50000000,%d,%d,100x30\r\n"
                 "Fader%d*gain=%d\r\n"
                 "Fader%d*text=Channel %d of the mixing desk in hall %d\r\n"
                 "Fader%d*layer=1\r\n"
                 "Fader%d*connection=Device%d.level,Device%d.mute\r\n",
                 i, (i % 40) * 25, (i / 40) * 35, i, i * 37 % 1000, i, i, i % 7, i, i, i % 100, i % 100);
        text += line;
    }
    return text;
}

std::string Noise(size_t size, uint32_t seed)
{
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        c = char(seed & 0x3f);  // pictures compress somewhat
    }
    return bytes;
}

void Write(const std::string& path, const std::string& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

double MiB(const std::string& path)
{
    return double(fs::file_size(path)) / (1024.0 * 1024.0);
}

void Print(const char* what, const Figure& figure)
{
    if (figure.residentMiB > 0)
        printf("%-44s %8.1f ms   peak +%.1f MiB over %.1f MiB resident\n", what, figure.milliseconds, figure.peakMiB,
               figure.residentMiB);
    else
        printf("%-44s %8.1f ms   peak %.1f MiB (the whole child process)\n", what, figure.milliseconds, figure.peakMiB);
}

// The project's files below `folder`: Temp (main.pn, the user archive, the pictures) and in
// work/ the archive, the plain main.pn and its bzip2 copy.
struct Project {
    std::string folder, temp, work, archive;
    std::string mainText = MainFile();

    explicit Project(std::string root)
        : folder(std::move(root)), temp(folder + "/Temp"), work(folder + "/work"), archive(work + "/project.pn")
    {
    }
    void FillTemp() const
    {
        fs::remove_all(temp);
        fs::create_directories(temp + "/Bitmaps");
        Write(temp + "/main.pn", mainText);
        CUserArchive::Write(temp + "/mainp.pn", {{"Administrator", "", "1"}, {"operator", "op", "1,2"}});
        for (int i = 0; i < BITMAPS; ++i)
            Write(temp + "/Bitmaps/picture" + std::to_string(i) + ".bmp", Noise(64 * 1024, 2463534242u + i));
    }
};

void Report(const Figure& figure)
{
    ReportFigure("ms", figure.milliseconds);
    ReportFigure("peak", figure.peakMiB);
    ReportFigure("resident", figure.residentMiB);
}

// One measurement in this (fresh) process.
int MeasureOne(const std::string& what, const Project& project)
{
    a_SetProgramFolder(project.folder);
    long lines = 0;
    const CProjectReader reader([&lines](const char*) { ++lines; });
    if (what == "open" || what == "extract") {
        fs::remove_all(project.temp);
        Report(Measure([&] {
            lines = 0;
            const bool unpacked = ExtractArchive(nullptr, project.archive.c_str(), "ARCHIV") == TRUE;
            return what == "extract" ? unpacked
                                     : unpacked && reader.LoadTextFile(project.temp + "/main.pn") == 1 && lines > OBJECTS;
        }, what.c_str()));
    } else if (what == "text") {
        Report(Measure([&] { return reader.LoadTextFile(project.work + "/main.pn") == 1; }, "text"));
    } else if (what == "bzip2") {
        Report(Measure([&] { return reader.LoadBz2Stream(project.work + "/main.pn.bz2") == 1; }, "bzip2"));
    } else if (what == "save") {
        project.FillTemp();
        Report(Measure([&] { return PackTempFolder(nullptr, (project.work + "/saved.pn").c_str()) == TRUE; }, "save"));
    } else if (what == "unzip") {
        fs::remove_all(project.work + "/unzipped");
        Report(RunProgram({"unzip", "-q", "-o", project.archive, "-d", project.work + "/unzipped"}, project.work));
    } else if (what == "zip") {
        project.FillTemp();
        fs::remove(project.work + "/zipped.zip");
        Report(RunProgram({"zip", "-q", "-r", project.work + "/zipped.zip", "."}, project.temp));
    } else {
        return 2;
    }
    return 0;
}

Figure Median(const std::vector<FreshRun>& runs)
{
    std::vector<Figure> figures;
    for (const FreshRun& run : runs)
        figures.push_back({run["ms"], run["peak"], run["resident"]});
    std::sort(figures.begin(), figures.end(),
              [](const Figure& a, const Figure& b) { return a.milliseconds < b.milliseconds; });
    return figures[figures.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> rest;
    const std::string what = MeasureArgument(argc, argv, &rest);
    if (!what.empty() && !rest.empty())
        return MeasureOne(what, Project(rest[0]));

    std::string pattern = (fs::temp_directory_path() / "kelonet-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return 1;
    const Project project(pattern);
    a_SetProgramFolder(project.folder);
    fs::create_directories(project.work);
    project.FillTemp();
    if (!PackTempFolder(nullptr, project.archive.c_str()))
        return 1;
    Write(project.work + "/main.pn", project.mainText);
    std::system(("bzip2 -k -f " + project.work + "/main.pn").c_str());

    PrintMachineLoad();
    printf("project: %d objects, %zu KiB main.pn (%d lines), %d pictures of 64 KiB; archive %.2f MiB, bzip2 %.2f MiB\n",
           OBJECTS, project.mainText.size() / 1024,
           int(std::count(project.mainText.begin(), project.mainText.end(), '\n')), BITMAPS, MiB(project.archive),
           MiB(project.work + "/main.pn.bz2"));
    printf("each figure the first run in a fresh process, median of %d processes, the measurements taken in turn\n\n",
           RUNS);
    const struct {
        const char* what;
        const char* title;
    } rows[] = {
        {"open", "open archive (unpack + read main.pn lines)"},
        {"extract", "  of which unpacking"},
        {"text", "open plain text (read lines)"},
        {"bzip2", "open bzip2 (read lines)"},
        {"save", "save (pack Temp to the archive)"},
        {"unzip", "bound: unzip -q -o (same archive)"},
        {"zip", "bound: zip -q -r (same Temp folder)"},
    };
    std::map<std::string, std::vector<FreshRun>> runs;
    for (int round = 0; round < RUNS; ++round)
        for (const auto& row : rows) {
            runs[row.what].push_back(RunFresh(row.what, {project.folder}));
            if (!runs[row.what].back().ok)
                return 1;
        }
    for (const auto& row : rows)
        Print(row.title, Median(runs[row.what]));
    const double open = Median(runs["open"]).milliseconds, unzip = Median(runs["unzip"]).milliseconds;
    const double save = Median(runs["save"]).milliseconds, zip = Median(runs["zip"]).milliseconds;
    printf("\nopen / unzip %.2f, save / zip %.2f\n", open / unzip, save / zip);
    fs::remove_all(project.folder);
    return 0;
}

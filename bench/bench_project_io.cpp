// Figures of project files: opening (unpack the archive into Temp and read the main file's
// lines) and saving (pack Temp) for a generated project of 10,000 objects, as an archive, as
// plain text and as bzip2, beside the unzip and zip commands on the same archive.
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
constexpr int RUNS = 7;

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

Figure Median(std::vector<Figure> runs)
{
    std::sort(runs.begin(), runs.end(), [](const Figure& a, const Figure& b) { return a.milliseconds < b.milliseconds; });
    Figure median = runs[runs.size() / 2];
    for (const Figure& run : runs)
        median.peakMiB = std::max(median.peakMiB, run.peakMiB);
    return median;
}

Figure Measure(const std::function<void()>& prepare, const std::function<bool()>& work, const char* what)
{
    std::vector<Figure> runs;
    for (int i = 0; i < RUNS; ++i) {
        prepare();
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
        runs.push_back(figure);
    }
    return Median(runs);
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

Figure MeasureProgram(const std::function<void()>& prepare, const std::vector<std::string>& arguments,
                      const std::string& folder)
{
    std::vector<Figure> runs;
    for (int i = 0; i < RUNS; ++i) {
        prepare();
        runs.push_back(RunProgram(arguments, folder));
    }
    return Median(runs);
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

}  // namespace

int main()
{
    std::string pattern = (fs::temp_directory_path() / "kelonet-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return 1;
    const std::string folder = pattern;
    a_SetProgramFolder(folder);
    const std::string temp = folder + "/Temp";
    const std::string work = folder + "/work";
    fs::create_directories(work);

    // The project: main.pn, the user archive and some pictures.
    const std::string mainText = MainFile();
    auto fillTemp = [&] {
        fs::remove_all(temp);
        fs::create_directories(temp + "/Bitmaps");
        Write(temp + "/main.pn", mainText);
        CUserArchive::Write(temp + "/mainp.pn", {{"Administrator", "", "1"}, {"operator", "op", "1,2"}});
        for (int i = 0; i < BITMAPS; ++i)
            Write(temp + "/Bitmaps/picture" + std::to_string(i) + ".bmp", Noise(64 * 1024, 2463534242u + i));
    };
    fillTemp();
    const std::string archive = work + "/project.pn";
    if (!PackTempFolder(nullptr, archive.c_str()))
        return 1;
    Write(work + "/main.pn", mainText);
    std::system(("bzip2 -k -f " + work + "/main.pn").c_str());

    long lines = 0;
    auto count = [&lines](const char*) { ++lines; };
    const CProjectReader reader(count);
    auto emptyTemp = [&] { fs::remove_all(temp); };

    printf("project: %d objects, %zu KiB main.pn (%d lines), %d pictures of 64 KiB; archive %.2f MiB, bzip2 %.2f MiB\n",
           OBJECTS, mainText.size() / 1024, int(std::count(mainText.begin(), mainText.end(), '\n')), BITMAPS,
           MiB(archive), MiB(work + "/main.pn.bz2"));
    printf("median of %d runs\n\n", RUNS);

    const Figure open = Measure(emptyTemp, [&] {
        lines = 0;
        return ExtractArchive(nullptr, archive.c_str(), "ARCHIV") && reader.LoadTextFile(temp + "/main.pn") == 1 &&
               lines > OBJECTS;
    }, "open");
    Print("open archive (unpack + read main.pn lines)", open);
    const Figure extract = Measure(emptyTemp, [&] { return ExtractArchive(nullptr, archive.c_str(), "ARCHIV") == TRUE; },
                                   "extract");
    Print("  of which unpacking", extract);
    const Figure text = Measure([] {}, [&] { return reader.LoadTextFile(work + "/main.pn") == 1; }, "text");
    Print("open plain text (read lines)", text);
    const Figure bz2 = Measure([] {}, [&] { return reader.LoadBz2Stream(work + "/main.pn.bz2") == 1; }, "bzip2");
    Print("open bzip2 (read lines)", bz2);
    const Figure save = Measure(fillTemp, [&] { return PackTempFolder(nullptr, (work + "/saved.pn").c_str()) == TRUE; },
                                "save");
    Print("save (pack Temp to the archive)", save);

    const std::string unzipped = work + "/unzipped";
    const Figure unzip = MeasureProgram([&] { fs::remove_all(unzipped); },
                                        {"unzip", "-q", "-o", archive, "-d", unzipped}, work);
    Print("unzip -q -o (same archive)", unzip);
    const Figure zip = MeasureProgram([&] { fs::remove(work + "/zipped.zip"); },
                                      {"zip", "-q", "-r", work + "/zipped.zip", "."}, temp);
    Print("zip -q -r (same Temp folder)", zip);

    fs::remove_all(folder);
    return 0;
}

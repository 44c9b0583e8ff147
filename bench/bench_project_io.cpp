// Figures of project files: opening (unpack the archive into Temp and read the main file's
// lines) and saving (pack Temp) for a generated project of 10,000 objects, as an archive, as
// plain text and as bzip2, beside the zip library's bare calls on the same archive in the same kind
// of process (the bound: every entry unpacked to a file; every file of Temp packed, deflated at the
// default level). Every figure is the first run in a fresh process; the measurements take turns,
// several processes each.
//
// Then an archive of many entries, the demo project plus N 1-byte pictures: its unpack at 20,000
// entries beside the bare unpack of the same archive (goal: within 2x), and the real program's
// `doc*load=` of it at 2,500 to 20,000 entries, which should grow in line with N (goal: the time
// per entry at 20,000 within 1.5x of that at 2,500, both net of the demo alone); and how long the
// program takes to end when SIGTERM comes during the load of 200,000 entries (goal: 2 s). The
// program runs headless in a network namespace of its own (its console's port); without one
// those figures are skipped.
#include "BenchSupport.h"
#include "CProjectArchive.h"
#include "CProjectReader.h"
#include "CUserArchive.h"
#include "CZipWriter.h"
#include "IsolatedNetwork.h"
#include "RunningProgram.h"
#include "basalt.h"

#include <unzip.h>
#include <zip.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int OBJECTS = 10000;
constexpr int BITMAPS = 20;
constexpr int RUNS = kFreshRounds;

struct Figure {
    double milliseconds = 0;
    double peakMiB = 0;      // growth of the resident set during the run
    double residentMiB = 0;  // the resident set before the run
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

// Unpacks every entry of `archive` below `folder` with the zip library's bare calls (names with
// backslashes made paths).
bool BareUnzip(const std::string& archive, const std::string& folder)
{
    unzFile zip = unzOpen64(archive.c_str());
    if (!zip)
        return false;
    std::vector<char> buffer(64 * 1024);
    bool ok = true;
    for (int more = unzGoToFirstFile(zip); ok && more == UNZ_OK; more = unzGoToNextFile(zip)) {
        char name[1024];
        unz_file_info64 info{};
        ok = unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) == UNZ_OK &&
             unzOpenCurrentFile(zip) == UNZ_OK;
        std::string path = name;
        std::replace(path.begin(), path.end(), '\\', '/');
        path = folder + "/" + path;
        fs::create_directories(fs::path(path).parent_path());
        FILE* out = ok ? std::fopen(path.c_str(), "wb") : nullptr;
        ok = ok && out;
        for (int read = 0; ok && (read = unzReadCurrentFile(zip, buffer.data(), unsigned(buffer.size()))) != 0;)
            ok = read > 0 && std::fwrite(buffer.data(), 1, size_t(read), out) == size_t(read);
        if (out)
            ok = std::fclose(out) == 0 && ok;
        ok = unzCloseCurrentFile(zip) == UNZ_OK && ok;
    }
    return unzClose(zip) == UNZ_OK && ok;
}

// Packs every file below `folder` into `archive` with the zip library's bare calls, deflated at
// the default level.
bool BareZip(const std::string& folder, const std::string& archive)
{
    zipFile zip = zipOpen64(archive.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    std::vector<char> buffer(64 * 1024);
    bool ok = true;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!ok)
            break;
        if (!entry.is_regular_file())
            continue;
        const std::string name = fs::relative(entry.path(), folder).string();
        zip_fileinfo info{};
        FILE* in = std::fopen(entry.path().c_str(), "rb");
        ok = in && zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                         Z_DEFAULT_COMPRESSION, 0) == ZIP_OK;
        for (size_t read = 0; ok && (read = std::fread(buffer.data(), 1, buffer.size(), in)) > 0;)
            ok = zipWriteInFileInZip(zip, buffer.data(), unsigned(read)) == ZIP_OK;
        if (in)
            std::fclose(in);
        ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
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

// A measurement's time over its runs and the memory figures of its median run.
struct Summary {
    Spread ms;
    double peakMiB = 0;
    double residentMiB = 0;
};

void Print(const char* what, const Summary& figure)
{
    printf("%-40s %s ms   peak +%.1f MiB over %.1f MiB resident\n", what, figure.ms.Text("%.1f").c_str(),
           figure.peakMiB, figure.residentMiB);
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
        Report(Measure([&] { return BareUnzip(project.archive, project.work + "/unzipped"); }, "unzip"));
    } else if (what == "zip") {
        project.FillTemp();
        fs::remove(project.work + "/zipped.zip");
        Report(Measure([&] { return BareZip(project.temp, project.work + "/zipped.zip"); }, "zip"));
    } else {
        return 2;
    }
    return 0;
}

// ---- an archive of many entries --------------------------------------------------------------

constexpr int MANY_SIZES[] = {2500, 5000, 10000, 20000};
constexpr int MANY_BOUND_SIZE = 20000;
constexpr int STOP_SIZE = 200000;
constexpr int LOAD_ROUNDS = 3;
// SIGTERM comes this long after the load was asked for, well within the unpack of STOP_SIZE.
constexpr auto STOP_AFTER = std::chrono::milliseconds(500);

std::string ManyArchive(const std::string& folder, int entries)
{
    return folder + "/many" + std::to_string(entries) + ".pn";
}

// The demo project's main file and `entries` pictures of one byte, as a station saves them.
bool WriteManyArchive(const std::string& path, int entries)
{
    std::ifstream demo(KELONET_SOURCE_DIR "/demo/Demo.pn", std::ios::binary);
    const std::string main((std::istreambuf_iterator<char>(demo)), std::istreambuf_iterator<char>());
    CZipWriter zip;
    if (main.empty() || !zip.Open(path) || !zip.BeginEntry("main.pn", time(nullptr)) ||
        !zip.Write(main.data(), main.size()) || !zip.EndEntry())
        return false;
    char name[64];
    for (int i = 0; i < entries; ++i) {
        snprintf(name, sizeof name, "Bitmaps\\p%06d.bmp", i);
        if (!zip.BeginEntry(name, time(nullptr)) || !zip.Write("x", 1) || !zip.EndEntry())
            return false;
    }
    return zip.Commit("ARCHIV");
}

// Asks until the answer to `question` (after the console's greeting) holds `expected`; false when
// the console fails or never says so.
bool AskUntil(Console& console, const std::string& question, const std::string& expected)
{
    std::string answer;
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (console.Ask(question, &answer) < 0)
            return false;
        if (answer.find(question) != std::string::npos)
            return answer.find(expected) != std::string::npos;
    }
    return false;
}

// The built program, headless with the demo, loads the archive by its console: the time from the
// line until the console names the loaded project.
int MeasureLoad(const std::string& archive)
{
    const std::string folder = TempFolder();
    const pid_t pid = StartProgram(folder, "[Settings]\n");
    Console console;
    const bool ready = pid > 0 && console.Connect(30000) && AskUntil(console, "doc*documentname=", "Demo");
    // The console may answer the line before the load has run: the load has ended when the
    // console names the new project.
    const auto start = std::chrono::steady_clock::now();
    const bool loaded = ready && console.Ask("doc*load=" + archive) >= 0 &&
                        AskUntil(console, "doc*documentname=", fs::path(archive).stem().string());
    const double load = Milliseconds(std::chrono::steady_clock::now() - start);
    const double ended = pid > 0 ? Terminate(pid, std::chrono::seconds(120)) : -1;
    std::system(("rm -rf '" + folder + "'").c_str());
    if (!loaded || ended < 0) {
        printf("doc*load of %s: %s\n", archive.c_str(), loaded ? "the program did not end" : "not loaded");
        return 1;
    }
    ReportFigure("load", load);
    return 0;
}

// SIGTERM while the program loads the archive: the time until it has ended, and whether the load
// ended as an open that failed.
int MeasureStopDuringLoad(const std::string& archive)
{
    const std::string folder = TempFolder();
    const pid_t pid = StartProgram(folder, "[Settings]\n");
    Console console;
    const bool ready = pid > 0 && console.Connect(30000) && AskUntil(console, "doc*documentname=", "Demo");
    if (!ready || !console.Send("doc*load=" + archive)) {
        if (pid > 0)
            Terminate(pid, std::chrono::seconds(120));
        return 1;
    }
    std::this_thread::sleep_for(STOP_AFTER);
    const double ended = Terminate(pid, std::chrono::seconds(120));
    std::ifstream out(folder + "/out");
    const std::string output((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
    std::system(("rm -rf '" + folder + "'").c_str());
    if (ended < 0) {
        printf("SIGTERM during the load: the program did not end within 120 s\n");
        return 1;
    }
    ReportFigure("end", ended);
    ReportFigure("failed_open", output.find("Can't open") != std::string::npos ? 1 : 0);
    return 0;
}

int MeasureMany(const std::string& what, const std::string& folder, int entries)
{
    const std::string archive = ManyArchive(folder, entries);
    if (what == "load")
        return MeasureLoad(archive);
    if (what == "stop")
        return MeasureStopDuringLoad(archive);
    a_SetProgramFolder(folder);
    fs::remove_all(folder + "/Temp");
    fs::remove_all(folder + "/unzipped");
    if (what == "extract-many")
        Report(Measure([&] { return ExtractArchive(nullptr, archive.c_str(), "ARCHIV") == TRUE; }, "extract-many"));
    else if (what == "unzip-many")
        Report(Measure([&] { return BareUnzip(archive, folder + "/unzipped"); }, "unzip-many"));
    else
        return 2;
    return 0;
}

// The many-entry figures; false when a measurement failed.
bool RunMany(const std::string& folder)
{
    for (int entries : MANY_SIZES)
        if (!WriteManyArchive(ManyArchive(folder, entries), entries))
            return false;
    const std::string bound = std::to_string(MANY_BOUND_SIZE);
    const auto unpack = RunInTurns({{"extract-many", {folder, bound}}, {"unzip-many", {folder, bound}}});
    if (unpack.empty())
        return false;
    printf("\narchive of the demo + N pictures of 1 byte\n");
    printf("%-40s %s ms\n", ("unpack, " + bound + " entries").c_str(), SpreadOf(unpack[0], "ms").Text("%.1f").c_str());
    printf("%-40s %s ms\n", "  bound: unzOpen64.. (same archive)", SpreadOf(unpack[1], "ms").Text("%.1f").c_str());
    const Spread unpackRatio = RatioOf(unpack[0], unpack[1], "ms");
    printf("unpack / bound %s, goal 2x: %s\n", unpackRatio.Text().c_str(), unpackRatio.median <= 2.0 ? "met" : "MISSED");

    if (!std::getenv("KELONET_BENCH_NETNS")) {
        printf("SKIPPED: doc*load and the stop need a network namespace of their own (the console's port)\n");
        return true;
    }
    // The demo alone, then every size, in every round.
    std::vector<FreshSide> sides{{"load", {folder, "0"}}};
    for (int entries : MANY_SIZES)
        sides.push_back({"load", {folder, std::to_string(entries)}});
    if (!WriteManyArchive(ManyArchive(folder, 0), 0))
        return false;
    const auto loads = RunInTurns(sides, LOAD_ROUNDS);
    if (loads.empty())
        return false;
    const double demo = Median(loads[0], "load");
    printf("\ndoc*load= in the real program (headless, fresh process), %d rounds: median (lowest-highest)\n",
           LOAD_ROUNDS);
    printf("  %6d entries  %s ms  (the demo alone, subtracted below)\n", 0, SpreadOf(loads[0], "load").Text("%.1f").c_str());
    std::vector<double> perEntry;
    for (size_t i = 0; i < std::size(MANY_SIZES); ++i) {
        const Spread load = SpreadOf(loads[i + 1], "load");
        perEntry.push_back((load.median - demo) / MANY_SIZES[i] * 1000.0);
        printf("  %6d entries  %s ms   net %.1f us per entry\n", MANY_SIZES[i], load.Text("%.1f").c_str(),
               perEntry.back());
    }
    const double growth = perEntry.back() / std::max(perEntry.front(), 1e-9);
    printf("per entry at %d / at %d: %.2fx, goal 1.5x (in line with N): %s\n", MANY_SIZES[std::size(MANY_SIZES) - 1],
           MANY_SIZES[0], growth, growth <= 1.5 ? "met" : "MISSED");

    if (!WriteManyArchive(ManyArchive(folder, STOP_SIZE), STOP_SIZE))
        return false;
    const auto stops = RunInTurns({{"stop", {folder, std::to_string(STOP_SIZE)}}}, LOAD_ROUNDS);
    if (stops.empty())
        return false;
    const Spread end = SpreadOf(stops[0], "end");
    const bool allFailed = std::all_of(stops[0].begin(), stops[0].end(),
                                       [](const FreshRun& run) { return run["failed_open"] == 1; });
    printf("\nSIGTERM %lld ms into the load of %d entries: ended in %s ms, goal 2000 ms: %s; the load %s\n",
           static_cast<long long>(STOP_AFTER.count()), STOP_SIZE, end.Text("%.1f").c_str(),
           end.high <= 2000 ? "met" : "MISSED", allFailed ? "failed as an open that failed" : "DID NOT FAIL every time");
    return true;
}

Summary Summarize(const std::vector<FreshRun>& runs)
{
    std::vector<FreshRun> sorted = runs;
    std::sort(sorted.begin(), sorted.end(), [](const FreshRun& a, const FreshRun& b) { return a["ms"] < b["ms"]; });
    const FreshRun& median = sorted[sorted.size() / 2];
    return {SpreadOf(runs, "ms"), median["peak"], median["resident"]};
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> rest;
    const std::string what = MeasureArgument(argc, argv, &rest);
    if (!what.empty() && rest.size() == 2)
        return MeasureMany(what, rest[0], std::atoi(rest[1].c_str()));
    if (!what.empty() && !rest.empty())
        return MeasureOne(what, Project(rest[0]));
    IsolateNetwork(argv);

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
    printf("each figure the first run in a fresh process\n");
    PrintTurns(RUNS);
    printf("\n");
    const struct {
        const char* what;
        const char* title;
    } rows[] = {
        {"open", "open archive (unpack + read main.pn lines)"},
        {"extract", "  of which unpacking"},
        {"text", "open plain text (read lines)"},
        {"bzip2", "open bzip2 (read lines)"},
        {"save", "save (pack Temp to the archive)"},
        {"unzip", "bound: unzOpen64.. (same archive)"},
        {"zip", "bound: zipOpen64.. (same Temp folder)"},
    };
    std::vector<FreshSide> sides;
    for (const auto& row : rows)
        sides.push_back({row.what, {project.folder}});
    const auto runs = RunInTurns(sides, RUNS);
    if (runs.empty())
        return 1;
    for (size_t row = 0; row < sides.size(); ++row)
        Print(rows[row].title, Summarize(runs[row]));
    printf("\nopen / unzip %s, save / zip %s\n", RatioOf(runs[0], runs[5], "ms").Text().c_str(),
           RatioOf(runs[4], runs[6], "ms").Text().c_str());
    const bool many = RunMany(project.work);
    fs::remove_all(project.folder);
    return many ? 0 : 1;
}

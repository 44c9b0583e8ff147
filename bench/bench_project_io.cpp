// Figures of project files: opening (unpack the archive into Temp and read the main file's
// lines) and saving (pack Temp) for a generated project of 10,000 objects, as an archive, as
// plain text and as bzip2, beside the zip library's bare calls on the same archive in the same kind
// of process (the bound: every entry unpacked to a file; every file of Temp packed, deflated at the
// default level). Every figure is the first run in a fresh process; the measurements take turns,
// several processes each.
#include "BenchSupport.h"
#include "CProjectArchive.h"
#include "CProjectReader.h"
#include "CUserArchive.h"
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
    fs::remove_all(project.folder);
    return 0;
}

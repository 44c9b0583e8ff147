// Reading every menu file of a program folder into the object bar's model: the shipped files plus
// a generated set, beside checking the same files with `xmllint --noout` in the same run (the
// bound: a well-formedness check alone, process start included). Each side is the first reading
// in a fresh process; the two take turns.
#include "BenchSupport.h"
#include "CObjectBarModel.h"
#include "basalt.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFiles = 20;
constexpr int kGroups = 5;
constexpr int kEntriesPerGroup = 10;

double Ms(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

void WriteGenerated(const fs::path& menu)
{
    for (int f = 0; f < kFiles; ++f) {
        std::ofstream out(menu / ("device_bench" + std::to_string(f) + ".xml"));
        out << "<?xml version=\"1.0\"?>\n<objectbar>\n  <objecttype name=\"Devices\">\n";
        for (int g = 0; g < kGroups; ++g) {
            out << "    <group name=\"Group " << g << "\">\n";
            for (int e = 0; e < kEntriesPerGroup; ++e) {
                const std::string name = "Device " + std::to_string(f) + "-" + std::to_string(g) + "-" + std::to_string(e);
                out << "      <control class=\"" << name << "\">\n        <icon>Devices\\bench.ico</icon>\n"
                    << "        <cfg>newobject=.\\Dialogs\\Add Devices &amp; Interfaces\\" << name
                    << ".pn</cfg>\n      </control>\n";
            }
            out << "    </group>\n";
        }
        out << "  </objecttype>\n</objectbar>\n";
    }
}

size_t LoadAll(size_t& entries)
{
    CObjectBarModel model;
    model.LoadDeviceMenus();
    model.LoadInterfaceMenus();
    model.LoadControlMenus();
    model.LoadTextboxMenu();
    entries = 0;
    for (const CObjectBarTab& tab : model.GetTabs())
        for (const CObjectBarGroup& group : tab.groups)
            entries += group.items.size();
    return model.GetTabs().size();
}

int MeasureModel(const std::string& folder)
{
    a_SetProgramFolder(folder);
    size_t entries = 0;
    const auto start = Clock::now();
    const size_t tabs = LoadAll(entries);
    ReportFigure("ms", Ms(start));
    ReportFigure("tabs", double(tabs));
    ReportFigure("entries", double(entries));
    return 0;
}

int MeasureLint(const fs::path& folder)
{
    std::string files;
    for (const auto& entry : fs::directory_iterator(folder / "Menu")) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".xml" && name != "objects.xml")
            files += " '" + entry.path().string() + "'";
    }
    const auto start = Clock::now();
    const int status = std::system(("xmllint --noout" + files).c_str());
    ReportFigure("ms", Ms(start));
    return status == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> rest;
    const std::string what = MeasureArgument(argc, argv, &rest);
    if (what == "model" && !rest.empty())
        return MeasureModel(rest[0]);
    if (what == "lint" && !rest.empty())
        return MeasureLint(rest[0]);

    std::string pattern = (fs::temp_directory_path() / "kelonet-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return 1;
    const fs::path folder = pattern;
    fs::copy(KELONET_BIN_DIR "/Menu", folder / "Menu", fs::copy_options::recursive);
    WriteGenerated(folder / "Menu");
    const bool haveLint = std::system("command -v xmllint >/dev/null 2>&1") == 0;

    PrintMachineLoad();
    constexpr int kRounds = 3;
    std::vector<double> model, lint;
    FreshRun last;
    for (int round = 0; round < kRounds; ++round) {
        last = RunFresh("model", {folder.string()});
        model.push_back(last["ms"]);
        if (haveLint)
            lint.push_back(RunFresh("lint", {folder.string()})["ms"]);
    }
    std::printf("object bar menus: %.0f tabs, %.0f entries from %d generated files of %d entries and the shipped "
                "ones;\neach figure the first reading in a fresh process, median of %d processes taken in turn\n",
                last["tabs"], last["entries"], kFiles, kGroups * kEntriesPerGroup, kRounds);
    const double loadMs = Median(model);
    std::printf("  read into the model:          %8.2f ms\n", loadMs);
    if (haveLint) {
        const double lintMs = Median(lint);
        std::printf("  bound, xmllint --noout:       %8.2f ms   ratio %.2f\n", lintMs, loadMs / lintMs);
    } else {
        std::printf("  bound, xmllint --noout:       not installed\n");
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
    return 0;
}

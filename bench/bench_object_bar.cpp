// Reading every menu file of a program folder into the object bar's model: the shipped files plus
// a generated set, beside parsing the same files with the XML library's bare call in the same kind
// of process (the bound: xmlReadFile and xmlFreeDoc per file, a well-formedness check alone).
// Each side is the first reading in a fresh process, several processes each, the sides in turns.
#include "BenchSupport.h"
#include "CObjectBarModel.h"
#include "basalt.h"

#include <libxml/parser.h>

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

// The generated set adds 20 files of 5 groups of 10 entries each, so 50 entries a file and 1,000
// in all on top of the shipped menus.
constexpr int kFiles = 20;
constexpr int kGroups = 5;
constexpr int kEntriesPerGroup = 10;

double Ms(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// Each file holds one "Devices" object type; the ampersand in the cfg path is written as &amp; so
// every file stays well-formed XML for both the model and the bare parser.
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

// Builds a fresh model and runs the four menu loaders on it, so each call is a first reading; the
// items of every group of every tab are summed into `entries`, and the tab count is returned.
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
    // The program folder is set before the clock starts, so the model reads this folder's Menu and
    // the setup is not timed.
    a_SetProgramFolder(folder);
    size_t entries = 0;
    const auto start = Clock::now();
    const size_t tabs = LoadAll(entries);
    ReportFigure("ms", Ms(start));
    ReportFigure("tabs", double(tabs));
    ReportFigure("entries", double(entries));
    return 0;
}

// Collects the names of every .xml in Menu except objects.xml before timing, so listing the folder
// is left out of the figure; XML_PARSE_NONET keeps the parser off the network.
int MeasureParse(const fs::path& folder)
{
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(folder / "Menu")) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".xml" && name != "objects.xml")
            files.push_back(entry.path().string());
    }
    const auto start = Clock::now();
    int parsed = 0;
    for (const std::string& file : files)
        if (xmlDocPtr document = xmlReadFile(file.c_str(), nullptr, XML_PARSE_NONET)) {
            xmlFreeDoc(document);
            ++parsed;
        }
    ReportFigure("ms", Ms(start));
    ReportFigure("files", parsed);
    // Exits with 1 when any file failed to parse, so the run counts as failed.
    return parsed == int(files.size()) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> rest;
    const std::string what = MeasureArgument(argc, argv, &rest);
    // A process started with a side and the folder measures that side alone and returns; without
    // both, it prepares the folder and runs the sides in turns.
    if (what == "model" && !rest.empty())
        return MeasureModel(rest[0]);
    if (what == "parse" && !rest.empty())
        return MeasureParse(rest[0]);

    std::string pattern = (fs::temp_directory_path() / "kelonet-bench-XXXXXX").string();
    // mkdtemp fills in the XXXXXX of the writable buffer in place and returns null on failure.
    if (!mkdtemp(pattern.data()))
        return 1;
    const fs::path folder = pattern;
    fs::copy(KELONET_BIN_DIR "/Menu", folder / "Menu", fs::copy_options::recursive);
    WriteGenerated(folder / "Menu");
    PrintMachineLoad();
    const auto runs = RunInTurns({{"model", {folder.string()}}, {"parse", {folder.string()}}});
    // The error_code overload keeps a failed removal from throwing; the folder is removed before
    // `runs` is checked, so it goes away even when a side failed.
    std::error_code ec;
    fs::remove_all(folder, ec);
    if (runs.empty())
        return 1;
    const auto& model = runs[0];
    const auto& parse = runs[1];
    // The counts come from the first run of each side; the parse side's file count includes both
    // the shipped and the generated files.
    std::printf(
        "object bar menus: %.0f tabs, %.0f entries from %d generated files of %d entries and the shipped "
        "ones (%.0f files);\neach figure the first reading in a fresh process\n",
        model[0]["tabs"], model[0]["entries"], kFiles, kGroups * kEntriesPerGroup, parse[0]["files"]);
    PrintTurns();
    std::printf("  read into the model:             %s ms\n", SpreadOf(model, "ms").Text().c_str());
    std::printf("  bound, xmlReadFile per file:     %s ms\n", SpreadOf(parse, "ms").Text().c_str());
    std::printf("  ratio                            %s\n", RatioOf(model, parse, "ms").Text().c_str());
    return 0;
}

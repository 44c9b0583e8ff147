// Reading every menu file of a program folder into the object bar's model: the shipped files plus
// a generated set, beside checking the same files with `xmllint --noout` in the same run (the
// bound: a well-formedness check alone, process start included).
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

}  // namespace

int main()
{
    std::string pattern = (fs::temp_directory_path() / "kelonet-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return 1;
    const fs::path folder = pattern;
    fs::copy(KELONET_BIN_DIR "/Menu", folder / "Menu", fs::copy_options::recursive);
    a_SetProgramFolder(folder.string());
    WriteGenerated(folder / "Menu");

    std::string files;
    for (const auto& entry : fs::directory_iterator(folder / "Menu")) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".xml" && name != "objects.xml")
            files += " '" + entry.path().string() + "'";
    }
    const std::string lint = "xmllint --noout" + files;
    const bool haveLint = std::system("command -v xmllint >/dev/null 2>&1") == 0;

    double loadMs = 1e9, lintMs = 1e9;
    size_t tabs = 0, entries = 0;
    for (int round = 0; round < 5; ++round) {
        auto start = Clock::now();
        tabs = LoadAll(entries);
        loadMs = std::min(loadMs, Ms(start));
        if (haveLint) {
            start = Clock::now();
            if (std::system(lint.c_str()) != 0)
                std::printf("xmllint refused a file\n");
            lintMs = std::min(lintMs, Ms(start));
        }
    }
    std::printf("object bar menus: %zu tabs, %zu entries from %d generated files of %d entries and the shipped ones\n",
                tabs, entries, kFiles, kGroups * kEntriesPerGroup);
    std::printf("  read into the model:          %8.2f ms\n", loadMs);
    if (haveLint)
        std::printf("  bound, xmllint --noout:       %8.2f ms   ratio %.2f\n", lintMs, loadMs / lintMs);
    else
        std::printf("  bound, xmllint --noout:       not installed\n");
    std::error_code ec;
    fs::remove_all(folder, ec);
    return 0;
}

// The wall station window's keywords, as project lines, the console and other objects give them:
// the wall-panel module and the tests' fake matrix device are loaded as the program loads
// modules, a station is made on a page and connected to the device, and every line goes to the
// station as "Vexo_1*<line>", but for its buttons and LEDs: a control linked to one presses a
// button by an integer set (here of the line's value) and reads an LED by an integer get. Then
// the station is polled and every keyword of the lines and of the station is read back, as text
// and as an integer. Then the station is saved as a project save does, closed, and its saved
// lines loaded into a new one, which must hold what the first held in each row a save keeps.
// Lines that name a place outside the program folder are left out (the firmware update names a
// file).
#include "../framework/TestObjects.h"
#include "FuzzSupport.h"
#include "WallStationPage.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const char kStation[] = "Vexo_1";

// The station's own keywords, read after the lines.
const char* const kStationKeywords[] = {
    "connection", "layer",    "address", "slots",           "Name",    "Online",   "OperatingMode",
    "ErrorFlags", "Find",     "Firmware", "Reset",          "ResetErrorFlags", "Runtime", "Baudrate",
    "Baudratefreeze", "FactoryDefaults", "Slot1.Caption1", "Slot3.Caption6", "Slot2.Led8",
};

// The rows a save keeps that read back: the station's settings, then its slots' captions (three
// slots of six buttons). A caption reads empty where no control stands in its row's first column,
// so a control lost on the way shows too. Its connection is saved too, and is read back as the
// address it took.
std::vector<std::string> SavedKeywords()
{
    std::vector<std::string> keywords{"address", "slots", "Name", "Baudratefreeze"};
    for (int slot = 1; slot <= 3; ++slot)
        for (int n = 1; n <= 6; ++n)
            keywords.push_back("Slot" + std::to_string(slot) + ".Caption" + std::to_string(n));
    return keywords;
}

void LoadModules()
{
    static const bool loaded = [] {
        namespace fs = std::filesystem;
        const auto overwrite = fs::copy_options::overwrite_existing;
        fs::copy_file(fs::path(KELONET_BIN_DIR) / "Devices" / "Vexo.so", fuzz::Folder().file("Devices/Vexo.so"), overwrite);
        fs::copy_file(fs::path(TEST_MODULE_DIR) / "Z4700.so", fuzz::Folder().file("Devices/Z4700.so"), overwrite);
        return a_LoadLibrarys("Devices") == 2;
    }();
    if (!loaded)
        abort();
}

void Fail(const std::string& what)
{
    fprintf(stderr, "%s\n", what.c_str());
    abort();
}

std::string KeywordOf(const std::string& line)
{
    std::string keyword;
    a_GetKeyword(line.c_str(), keyword);
    return keyword;
}

// "Slot<s>.<name><n>": the rows made from the slot patterns.
bool IsSlotRow(const std::string& keyword, const std::string& name)
{
    const size_t dot = keyword.find('.');
    return keyword.rfind("Slot", 0) == 0 && dot != std::string::npos && keyword.compare(dot + 1, name.size(), name) == 0;
}

// A line of the input to the station: a button pressed or released by its value as a number,
// an LED read, any other line as a project line.
void Send(LineRootWindow& page, HOSTINFO* station, const std::string& line)
{
    const std::string keyword = KeywordOf(line);
    if (IsSlotRow(keyword, "Button")) {
        std::string value;
        a_GetParameter(line.c_str(), value);
        int pressed = int(strtol(value.c_str(), nullptr, 10));
        Request(station, keyword.c_str(), REQ_SET, TYPE_INT, &pressed);
    } else if (IsSlotRow(keyword, "Led")) {
        int lit = 0;
        Request(station, keyword.c_str(), REQ_GET, TYPE_INT, &lit);
    } else {
        page.Execute((kStation + std::string("*") + line).c_str());
    }
}

void ReadBack(HOSTINFO* station, const std::string& keyword)
{
    std::string text;
    a_GetObjectText(station, keyword.c_str(), text);
    int number = 0;
    Request(station, keyword.c_str(), REQ_GET, TYPE_INT, &number);
}

std::map<std::string, std::string> SavedValues(HOSTINFO* station)
{
    std::map<std::string, std::string> values;
    for (const std::string& keyword : SavedKeywords())
        a_GetObjectText(station, keyword.c_str(), values[keyword]);
    return values;
}

// The station's lines in a page file, as a project save writes them: its own, then its
// connection.
void Save(HOSTINFO* station, const std::string& path)
{
    std::unique_ptr<FILE, decltype(&fclose)> file(fopen(path.c_str(), "wb"), &fclose);
    if (!file)
        Fail("can not write " + path);
    for (UINT code : {0u, 1u})
        a_SendSave(station->m_hWnd, file.get(), code);
}

// The rows that differ, with their values before and after.
std::string Differences(const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after)
{
    std::string text;
    for (const auto& [keyword, value] : before)
        if (after.at(keyword) != value)
            text += "  " + keyword + ": \"" + value + "\" saved, \"" + after.at(keyword) + "\" loaded\n";
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Prepare();
    LoadModules();
    ManualTickSource ticks(100000);
    TestRoot root;
    {
        LineRootWindow page(root);
        for (const char* line : {"mfccontrol=Z4700 Z4700 \"Z1\" 400,0,10x10", "mfccontrol=Vexo Vexo \"Vexo_1\" 0,0,10x10",
                                 "Vexo_1*address=5", "Vexo_1*connection=Z1"})
            if (page.Execute(line) != 1)
                Fail(std::string("refused: ") + line);
        // A wall station, not a placeholder that keeps the lines of a class it does not know.
        HOSTINFO* station = a_FindHostinfo(&root, kStation);
        std::string address;
        if (!station || !a_GetObjectText(station, "address", address) || address != "5")
            Fail("no wall station on the page");
        std::vector<std::string> lines = fuzz::Lines(fuzz::Text(data, size));
        for (std::string& line : lines)
            if (a_PrepareLine(line) && fuzz::StaysInProgramFolder(line))
                Send(page, station, line);
        for (int pass = 0; pass < 2; ++pass) {
            a_OnIdle(&root, nullptr, 0, 0);
            ticks.advance(100);
        }
        for (const char* keyword : kStationKeywords)
            ReadBack(station, keyword);
        for (const std::string& line : lines)
            ReadBack(station, KeywordOf(line));

        const std::map<std::string, std::string> held = SavedValues(station);
        const std::string path = fuzz::Folder().file("Temp/station.pn");
        Save(station, path);
        delete station->m_hWnd;
        if (!a_LoadFile(nullptr, &page, path.c_str()))
            Fail("can not read " + path);
        HOSTINFO* reopened = a_FindHostinfo(&root, kStation);
        if (!reopened)
            Fail("no station made by the saved lines:\n" + ReadFile(path));
        const std::string differences = Differences(held, SavedValues(reopened));
        if (!differences.empty())
            Fail("the station loaded from its saved lines differs:\n" + differences + "saved:\n" + ReadFile(path));
        fuzz::RunQueued();
        // The windows run the modules' code: they go with the page, before the next input.
        qDeleteAll(page.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
        fuzz::RunQueued();
    }
    return 0;
}

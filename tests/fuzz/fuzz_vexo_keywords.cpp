// The wall station window's keywords, as project lines and the console give them: the wall-panel
// module and the tests' fake matrix device are loaded as the program loads modules, a station is
// made on a page and connected to the device, and every line goes to the station as
// "Vexo_1*<line>". Then the station is polled, every keyword of the lines and of the station is
// read back, and the station writes its lines as a save does. Lines that name a place outside
// the program folder are left out (the firmware update names a file).
#include "../framework/TestObjects.h"
#include "FuzzSupport.h"
#include "WallStationPage.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

const char kStation[] = "Vexo_1";

// The station's own keywords, read after the lines.
const char* const kStationKeywords[] = {
    "connection", "layer",    "address", "slots",           "Name",    "Online",   "OperatingMode",
    "ErrorFlags", "Find",     "Firmware", "Reset",          "ResetErrorFlags", "Runtime", "Baudrate",
    "Baudratefreeze", "FactoryDefaults", "Slot1.Caption1", "Slot3.Caption6", "Slot2.Led8",
};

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

std::string KeywordOf(const std::string& line)
{
    std::string keyword;
    a_GetKeyword(line.c_str(), keyword);
    return keyword;
}

void Save(HOSTINFO* station)
{
    std::unique_ptr<FILE, decltype(&fclose)> file(tmpfile(), &fclose);
    for (UINT code : {0u, 1u})
        station->OnSave(code, reinterpret_cast<long>(file.get()));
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
        page.Execute("mfccontrol=Z4700 Z4700 \"Z1\" 400,0,10x10");
        page.Execute("mfccontrol=Vexo Vexo \"Vexo_1\" 0,0,10x10");
        page.Execute("Vexo_1*address=5");
        page.Execute("Vexo_1*connection=Z1");
        const std::vector<std::string> lines = fuzz::Lines(fuzz::Text(data, size));
        for (const std::string& line : lines)
            if (fuzz::StaysInProgramFolder(line))
                page.Execute((kStation + std::string("*") + line).c_str());
        for (int pass = 0; pass < 2; ++pass) {
            a_OnIdle(&root, nullptr, 0, 0);
            ticks.advance(100);
        }
        HOSTINFO* station = a_FindHostinfo(&root, kStation);
        if (station) {
            std::string value;
            for (const char* keyword : kStationKeywords)
                a_GetObjectText(station, keyword, value);
            for (const std::string& line : lines)
                a_GetObjectText(station, KeywordOf(line).c_str(), value);
            Save(station);
        }
        fuzz::RunQueued();
        // The windows run the modules' code: they go with the page, before the next input.
        qDeleteAll(page.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
        fuzz::RunQueued();
    }
    return 0;
}

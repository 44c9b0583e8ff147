// The settings file "Kelo.INI" (hand-edited, or left by another version), read by the main frame
// as the program reads it at its start: each line to the frame's keyword table. The frame then
// writes its settings, and the file written reads back to the same settings: a second frame that
// reads it writes it again byte for byte. The frames are embedded ones, whose event log opens no
// database: a named log file is only kept as a name, and no input writes outside the folder.
#include "CMainFrame.h"
#include "CSettingsProfile.h"
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A frame that reads the program folder's settings file and writes it again; what it wrote.
std::string ReadAndWrite()
{
    const std::string path = a_MakeFullPathName(nullptr, CMainFrame::SETTINGS_FILE);
    std::string written;
    {
        CMainFrame frame(true);
        frame.SetVirtualScreenSize(QSize(1280, 1024));
        a_LoadFile(nullptr, &frame, path.c_str());
        frame.SaveSettings();
        fuzz::RunQueued();
    }
    return ReadFile(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Prepare();
    static const bool profile = [] {
        CSettingsProfile::SetFile(fuzz::Folder().file("profile.ini"));
        return true;
    }();
    (void)profile;
    fuzz::Folder().write(CMainFrame::SETTINGS_FILE, fuzz::Text(data, size));
    const std::string first = ReadAndWrite();
    const std::string second = ReadAndWrite();
    if (second != first) {
        fprintf(stderr, "written first:\n%s\nwritten again:\n%s\n", first.c_str(), second.c_str());
        abort();
    }
    return 0;
}

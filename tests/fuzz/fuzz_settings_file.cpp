// The settings file "Kelo.INI" (hand-edited, or left by another version), read by the main frame
// as the program reads it at its start: each line to the frame's keyword table. The frame then
// writes its settings. The input ends with a line the frame writes back as it stands, whatever
// came before it (one of kValidLines, picked by the input's size): the file written must hold
// it, so a line lost on the way in or a save that writes nothing shows. The file written reads
// back to the same settings: a second frame that reads it writes it again byte for byte. The
// frames are embedded ones, whose event log opens no database: a named log file is only kept as
// a name, and no input writes outside the folder.
#include "CMainFrame.h"
#include "CSettingsProfile.h"
#include "FuzzSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Each sets the whole of its setting, to a value that differs from the frame's default.
const char* const kValidLines[] = {
    "eventlogger.file=.\\Log\\events.db",
    "eventlogger.filesize=4321",
    "eventlogger.filter=INFO,ERROR",
    "eventlogger.period=17",
    "ftp=1",
    "hostrect=10,20,640x480",
    "language=0x40c",
    "lastloadedproject=Projects\\a b.pn",
    "logging=userchange,online,projectchange,applicationstart",
    "showusername=1",
};

// A frame that reads the program folder's settings file and writes it again; what it wrote. The
// file read is gone before the frame writes, so a save that fails leaves nothing.
std::string ReadAndWrite()
{
    const std::string path = a_MakeFullPathName(nullptr, CMainFrame::SETTINGS_FILE);
    {
        CMainFrame frame(true);
        frame.SetVirtualScreenSize(QSize(1280, 1024));
        if (!a_LoadFile(nullptr, &frame, path.c_str())) {
            fprintf(stderr, "%s not read\n", path.c_str());
            abort();
        }
        remove(path.c_str());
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
    const std::string valid = kValidLines[size % std::size(kValidLines)];
    fuzz::Folder().write(CMainFrame::SETTINGS_FILE, fuzz::Text(data, size) + "\n" + valid + "\n");
    const std::string first = ReadAndWrite();
    const std::vector<std::string> written = fuzz::Lines(first);
    if (std::find(written.begin(), written.end(), valid) == written.end()) {
        fprintf(stderr, "the last line read, \"%s\", is not written back:\n%s\n", valid.c_str(), first.c_str());
        abort();
    }
    const std::string second = ReadAndWrite();
    if (second != first) {
        fprintf(stderr, "written first:\n%s\nwritten again:\n%s\n", first.c_str(), second.c_str());
        abort();
    }
    return 0;
}

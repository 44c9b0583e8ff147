// A project file as it arrives by FTP, project transfer or a user's hand: the one input read as
// a plain text project, as a zip archive's first entry, as a bzip2 stream, unpacked into the
// temporary folder as a project archive, and read as the user archive. The readers' lines are
// only counted: what the lines do is the keyword-line target's part.
#include "CProjectArchive.h"
#include "CProjectReader.h"
#include "CUserArchive.h"
#include "FuzzSupport.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Prepare();
    const std::string relative = "Projects/fuzz.pn";
    fuzz::Folder().write(relative, fuzz::Text(data, size));
    const std::string path = fuzz::Folder().file(relative);

    size_t lines = 0;
    CProjectReader reader([&](const char* line) {
        if (!line)
            abort();
        ++lines;
    });
    reader.LoadTextFile(path);
    reader.LoadZipStream(path);
    reader.LoadBz2Stream(path);
    IsZipArchive(path);
    ExtractArchive(nullptr, path.c_str(), "ARCHIV");
    CUserArchive::Read(path, [&](const char* line) {
        if (strncmp(line, "password=", 9) != 0)
            abort();
    });
    fuzz::EmptySubfolder("Temp");
    fuzz::EmptySubfolder("Projects");
    return 0;
}

// A project file as it arrives by FTP, project transfer or a user's hand: the one input read as
// a plain text project, as a zip archive's first entry, as a bzip2 stream, unpacked into the
// temporary folder as a project archive, and read as the user archive. The readers' lines are
// only counted: what the lines do is the keyword-line target's part.
//
// What the unpack left in the temporary folder is then packed again, leniently, and unpacked
// again: the files read back are those packed, each with its bytes, less those the pack named as
// left out (and the partial files, never packed). Last, a document with unsaved changes writes
// its recovery copy while a folder stands at the copy's name: the copy goes to a name of its own,
// and it unpacks with the main file in it.
#include "CPNDoc.h"
#include "CPartialFile.h"
#include "CProjectArchive.h"
#include "CProjectReader.h"
#include "CSettingsProfile.h"
#include "CUserArchive.h"
#include "FuzzSupport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A partial file, or anything below a folder named like one, is never packed.
bool BelowAPartialName(const fs::path& relative)
{
    return std::any_of(relative.begin(), relative.end(),
                       [](const fs::path& part) { return CPartialFile::IsPartialFileName(part.string()); });
}

// Every file below Temp (or only those a pack takes): its path below Temp and a hash of its bytes.
std::map<std::string, size_t> FilesInTemp(bool packedOnly)
{
    std::map<std::string, size_t> files;
    const fs::path temp = fuzz::Folder().file("Temp");
    std::error_code ec;
    for (fs::recursive_directory_iterator it(temp, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path relative = it->path().lexically_relative(temp);
        if (it->is_symlink() || !it->is_regular_file() || (packedOnly && BelowAPartialName(relative)))
            continue;
        std::ifstream file(it->path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        files[relative.string()] = std::hash<std::string>{}(bytes);
    }
    return files;
}

// Drops a file left out, or every file below a folder left out.
void DropLeftOut(std::map<std::string, size_t>& files, const std::string& relative)
{
    std::erase_if(files, [&](const auto& file) {
        return file.first == relative || file.first.rfind(relative + "/", 0) == 0;
    });
}

// Packs Temp leniently and unpacks it again: every file packed comes back as it was.
void PackAndUnpackAgain()
{
    std::map<std::string, size_t> packed = FilesInTemp(true);
    const std::string again = fuzz::Folder().file("Projects/again.pn");
    std::vector<LeftOutFile> leftOut;
    if (!PackTempFolder(nullptr, again.c_str(), nullptr, &leftOut))
        abort();
    const std::string temp = fuzz::Folder().file("Temp") + "/";
    for (const LeftOutFile& file : leftOut)
        DropLeftOut(packed, file.path.substr(std::min(temp.size(), file.path.size())));
    fuzz::EmptySubfolder("Temp");
    if (!ExtractArchive(nullptr, again.c_str(), "ARCHIV") || FilesInTemp(false) != packed)
        abort();
}

// The entries of Temp named `name` in any letter case, as the program's names match them.
std::vector<fs::directory_entry> InTempInAnyCase(const char* name)
{
    std::vector<fs::directory_entry> found;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(fuzz::Folder().file("Temp"), ec))
        if (strcasecmp(entry.path().filename().c_str(), name) == 0)
            found.push_back(entry);
    return found;
}

// The recovery copy of unsaved changes, with a folder at the copy's usual name. A folder the
// archive made at a working file's name would fail the copy as it fails a save: it goes first.
void WriteRecoveryCopy()
{
    for (const char* working : {CPNDoc::MAIN_FILE, CPNDoc::USER_FILE})
        for (const fs::directory_entry& entry : InTempInAnyCase(working))
            if (entry.is_directory())
                fs::remove_all(entry.path());
    CSettingsProfile::SetFile(fuzz::Folder().file("Kelo.ini"));
    CPNDoc doc;
    doc.SetModifiedFlag(TRUE);
    const std::string usual = doc.GetRecoveryCopyPath();
    fs::create_directories(usual);
    const std::string copy = doc.SaveRecoveryCopy();
    fuzz::EmptySubfolder("Temp");
    if (copy.empty() || copy == usual || !ExtractArchive(nullptr, copy.c_str(), "ARCHIV"))
        abort();
    const std::vector<fs::directory_entry> main = InTempInAnyCase(CPNDoc::MAIN_FILE);
    if (main.size() != 1 || !main.front().is_regular_file())
        abort();
}

}  // namespace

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
    PackAndUnpackAgain();
    WriteRecoveryCopy();
    fuzz::EmptySubfolder("Temp");
    fuzz::EmptySubfolder("Projects");
    return 0;
}

#pragma once
// Small file and path helpers shared by the document, the archives and the object bar.

#include "FolderListing.h"
#include "HOSTINFO.h"
#include "UniqueFd.h"

#include <cstdio>
#include <memory>
#include <string>

class CModule;

struct FileCloser {
    void operator()(FILE* file) const
    {
        if (file)
            fclose(file);
    }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// The longest path that folder, '\' and name may make together.
constexpr size_t FILE_PATH_LIMIT = 4095;

// Opens `name` below `folder` with an fopen mode text ("w+b"). The name (either separator) must
// stay inside the folder and never pass through a link; when the mode creates files, missing
// folders of the name are created. The folder itself must exist. Exported for plug-ins.
extern "C" __attribute__((visibility("default"))) FILE* l_FileOpen(const char* folder, const char* name,
                                                                   const char* mode);

// The folder of the module's file with its trailing separator; the program folder for null.
std::string GetModuleFolder(CModule* module);
// The file-system path of a name below the program folder.
std::string MakeProgramPath(const std::string& relative);
// The program folder's own "Temp", made when missing; empty when the path is a link or leads
// elsewhere, so that emptying it can never cost another tree.
std::string OwnTempFolder();
// Keeps the folder private, empties it when `empty`, and makes the sub-folders every project's
// Temp has; false when a step failed.
bool ResetTempFolder(const std::string& temp, bool empty);
// The file-system path of a path in Windows form when it lies below the program folder once
// links and ".." are resolved; empty when it leaves the folder or names the folder itself.
std::string PathBelowProgramFolder(const std::string& path);
// Whether a name ends in ".pn" in any case: the only files a save line may write.
bool HasProjectExtension(const std::string& name);

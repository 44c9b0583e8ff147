#pragma once
// Small file and path helpers shared by the document, the archives and the object bar.

#include "HOSTINFO.h"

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

// A file descriptor that closes itself.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd() { Reset(); }
    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int Get() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }
    int Release();
    void Reset(int fd = -1);

private:
    int m_fd = -1;
};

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
// Names of the plain files (no folders) that match folder + mask, sorted without regard to case.
// The mask's wildcards ignore case, as the project files expect; "*.*" matches every name.
CStringList ListFolder(const std::string& folder, const std::string& mask);

// Paths in Windows form (as stored in project and menu files) mapped onto the file system below
// the program folder. All results are returned by value, so any thread may use these functions.

#include "PlainFile.h"
#include "ProgressSignal.h"
#include "StopCheck.h"
#include "basalt.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::mutex g_pathMutex;
std::string g_programFolder;  // empty = not yet known
std::string g_documentPath;

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

bool IsDrivePath(const std::string& path)
{
    return path.size() >= 2 && isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

std::string WithoutTrailingSeparators(std::string folder)
{
    while (folder.size() > 1 && IsSeparator(folder.back()))
        folder.pop_back();
    return folder;
}

std::string DefaultProgramFolder()
{
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) {
        TRACE("program folder: can not read the executable's path, using the current folder\n");
        return fs::current_path(ec).string();
    }
    return exe.parent_path().string();
}

bool Exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> Components(const std::string& path)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (IsSeparator(c)) {
            if (!part.empty())
                parts.push_back(std::move(part));
            part.clear();
        } else {
            part.push_back(c);
        }
    }
    if (!part.empty())
        parts.push_back(std::move(part));
    return parts;
}

std::string Join(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string Parent(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return "/";
    return path.substr(0, slash);
}

// The entry `name` of `folder`: the exact name when it exists, else an entry that differs only
// in case, else the name as given.
std::string Child(const std::string& folder, const std::string& name)
{
    std::string exact = Join(folder, name);
    if (Exists(exact))
        return exact;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return exact;
    std::string match;
    while (dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, name.c_str()) == 0) {
            match = entry->d_name;
            break;
        }
    }
    closedir(dir);
    return match.empty() ? exact : Join(folder, match);
}

// Walks the components of `path` from `base`; a trailing separator is kept.
std::string ResolveBelow(const std::string& base, const std::string& path)
{
    std::string at = base;
    for (const std::string& part : Components(path)) {
        if (part == ".")
            continue;
        if (part == "..")
            at = Parent(at);
        else
            at = Child(at, part);
    }
    if (!path.empty() && IsSeparator(path.back()) && at.back() != '/')
        at += '/';
    return at;
}

// A path in Linux form that names something from the file-system root: it exists, or its first
// component does.
bool IsLinuxAbsolute(const std::string& path)
{
    if (path.empty() || path[0] != '/')
        return false;
    if (Exists(path))
        return true;
    std::vector<std::string> parts = Components(path);
    return !parts.empty() && Exists("/" + parts.front());
}

// Paths that do not depend on a base folder; empty when `path` is relative.
std::string MapAbsolute(const std::string& path)
{
    if (IsDrivePath(path))
        return ResolveBelow("/", path.substr(2));
    if (IsLinuxAbsolute(path))
        return Exists(path) ? path : ResolveBelow("/", path);
    return {};
}

std::string Normal(const std::string& path)
{
    return WithoutTrailingSeparators(fs::path(path).lexically_normal().string());
}

// `path` relative to `folder` when it lies below it ("" for the folder itself); false otherwise.
bool RelativeBelow(const std::string& path, const std::string& folder, std::string& rest)
{
    std::string p = Normal(path);
    std::string f = Normal(folder);
    if (p == f) {
        rest.clear();
        return true;
    }
    std::string prefix = f == "/" ? f : f + "/";
    if (p.compare(0, prefix.size(), prefix) != 0)
        return false;
    rest = p.substr(prefix.size());
    return true;
}

} // namespace

void a_SetProgramFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(g_pathMutex);
    g_programFolder = folder.empty() ? std::string() : WithoutTrailingSeparators(folder);
}

std::string a_GetProgramFolder()
{
    std::lock_guard<std::mutex> lock(g_pathMutex);
    if (g_programFolder.empty())
        g_programFolder = DefaultProgramFolder();
    return g_programFolder;
}

std::string a_MapPath(const std::string& path)
{
    std::string absolute = MapAbsolute(path);
    if (!absolute.empty())
        return absolute;
    // Relative, ".\", "..\" and a leading '\' are all taken below the program folder.
    return ResolveBelow(a_GetProgramFolder(), path);
}

std::string a_MakeFullPathName(const char* base, const char* relative)
{
    std::string path = relative ? relative : "";
    if (!base)
        return a_MapPath(path);
    std::string absolute = MapAbsolute(path);
    if (!absolute.empty())
        return absolute;
    if (!path.empty() && path[0] == '\\')
        return a_MapPath(path);
    return ResolveBelow(a_MapPath(base), path);
}

void a_MakeFullPathName2(std::string& path)
{
    path = a_MapPath(path);
}

void a_MakeRelativePath(std::string& path)
{
    if (path.empty() || path[0] != '/')
        return;  // already relative (or a drive path): nothing to do
    std::string folder = a_GetProgramFolder();
    std::string rest;
    if (!RelativeBelow(path, folder, rest)) {
        std::error_code ec1, ec2;
        fs::path realPath = fs::weakly_canonical(path, ec1);
        fs::path realFolder = fs::weakly_canonical(folder, ec2);
        if (ec1 || ec2 || !RelativeBelow(realPath.string(), realFolder.string(), rest))
            return;
    }
    for (char& c : rest)
        if (c == '/')
            c = '\\';
    path = rest.empty() ? std::string(".") : ".\\" + rest;
}

std::string a_MakeFullTempPathName(const char* relative)
{
    std::string path = relative ? relative : "";
    if (IsDrivePath(path))
        return a_MapPath(path);
    // Everything else, a leading separator included, names something inside "Temp".
    return ResolveBelow(Child(a_GetProgramFolder(), "Temp"), path);
}

std::string a_GetFileTitle(const char* path)
{
    if (!path)
        return {};
    std::string name = path;
    size_t separator = name.find_last_of("/\\");
    if (separator != std::string::npos)
        name.erase(0, separator + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

BOOL a_EmptyDirectory(const char* fsPath)
{
    if (!fsPath || !*fsPath) {
        TRACE("a_EmptyDirectory: no folder given\n");
        return FALSE;
    }
    std::error_code ec;
    fs::path folder(fsPath);
    if (Normal(fsPath) == "/") {
        TRACE("a_EmptyDirectory: refusing to empty the file-system root\n");
        return FALSE;
    }
    fs::file_status status = fs::symlink_status(folder, ec);
    if (ec || fs::is_symlink(status) || !fs::is_directory(status)) {
        TRACE("a_EmptyDirectory: %s is not a folder (or is a link)\n", fsPath);
        return FALSE;
    }
    BOOL ok = TRUE;
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(it->path());
    if (ec) {
        TRACE("a_EmptyDirectory: can not list %s: %s\n", fsPath, ec.message().c_str());
        return FALSE;
    }
    // remove_all never follows a link: the link goes, its target stays.
    for (const fs::path& entry : entries) {
        std::error_code removeError;
        fs::remove_all(entry, removeError);
        if (removeError) {
            TRACE("a_EmptyDirectory: can not remove %s: %s\n", entry.c_str(), removeError.message().c_str());
            ok = FALSE;
        }
    }
    return ok;
}

namespace {

// A link where the copy goes would send the write to its target: the link itself is replaced.
bool ClearLink(const fs::path& path, std::error_code& ec)
{
    return !fs::is_symlink(fs::symlink_status(path, ec)) || fs::remove(path, ec);
}

// How much a folder's copy may still write: each file no more than `file`, all no more than `left`.
struct CopyBudget {
    uint64_t file;
    uint64_t left;
};

// From the descriptor that was checked: a file that is no longer plain by the time it is opened is
// left out as one listed so is (the opener traces it).
bool CopyPlainFileEntry(const fs::path& from, const fs::path& to, CopyBudget& budget, std::error_code& ec)
{
    const UniqueFd source = OpenPlainFile(from.c_str(), O_RDONLY | O_NOFOLLOW);
    if (!source.IsOpen() && errno == EINVAL)
        return true;
    uint64_t copied = 0;
    if (!source.IsOpen() || !CopyPlainFile(source.Get(), to.c_str(), std::min(budget.file, budget.left), &copied)) {
        ec.assign(errno, std::generic_category());
        return false;
    }
    budget.left -= copied;
    return true;
}

bool CopyEntry(const fs::directory_entry& entry, const fs::path& target, CopyBudget& budget, std::error_code& ec)
{
    const fs::file_status status = entry.symlink_status(ec);
    if (ec)
        return false;
    if (fs::is_symlink(status)) {
        TRACE("a_CopyDirectory: link %s not copied\n", entry.path().c_str());
        return true;
    }
    if (!ClearLink(target, ec))
        return false;
    if (fs::is_directory(status))
        return fs::create_directories(target, ec) || fs::is_directory(fs::symlink_status(target, ec));
    if (fs::is_regular_file(status))
        return CopyPlainFileEntry(entry.path(), target, budget, ec);
    return true;  // sockets, pipes, devices: nothing to copy
}

}  // namespace

BOOL a_CopyDirectory(const char* fromFsPath, const char* toFsPath, uint64_t fileBound, uint64_t folderBound)
{
    if (!fromFsPath || !*fromFsPath || !toFsPath || !*toFsPath) {
        TRACE("a_CopyDirectory: no folder given\n");
        return FALSE;
    }
    const fs::path from(fromFsPath);
    const fs::path to(toFsPath);
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(from, ec);
    if (ec || fs::is_symlink(status) || !fs::is_directory(status)) {
        TRACE("a_CopyDirectory: %s is not a folder (or is a link)\n", fromFsPath);
        return FALSE;
    }
    if (!ClearLink(to, ec) || (!fs::create_directories(to, ec) && !fs::is_directory(fs::symlink_status(to, ec)))) {
        TRACE("a_CopyDirectory: can not create %s: %s\n", toFsPath, ec.message().c_str());
        return FALSE;
    }
    BOOL ok = TRUE;
    CopyBudget budget{fileBound, folderBound};
    fs::recursive_directory_iterator it(from, ec);
    for (fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        const fs::path target = to / it->path().lexically_relative(from);
        std::error_code copyError;
        SignalProgress();
        const bool stopped = StopRequested();
        if (!stopped && CopyEntry(*it, target, budget, copyError))
            continue;
        // A stop seen before an entry or within a file's copy ends the whole copy there.
        if (stopped || copyError == std::errc::operation_canceled) {
            TRACE("a_CopyDirectory: copy of %s stopped: the program ends\n", fromFsPath);
            return FALSE;
        }
        TRACE("a_CopyDirectory: can not copy %s: %s\n", it->path().c_str(), copyError.message().c_str());
        ok = FALSE;
        if (fs::is_directory(it->symlink_status(copyError)))
            it.disable_recursion_pending();
    }
    if (ec) {
        TRACE("a_CopyDirectory: can not list %s: %s\n", fromFsPath, ec.message().c_str());
        return FALSE;
    }
    return ok;
}

void a_SetDocumentPath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_pathMutex);
    g_documentPath = path;
}

std::string a_GetDocumentPath()
{
    std::lock_guard<std::mutex> lock(g_pathMutex);
    return g_documentPath;
}

bool a_IsSafeRelativePath(const std::string& relative)
{
    if (relative.empty() || IsSeparator(relative[0]))
        return false;
    if (relative.find(':') != std::string::npos || relative.find('\0') != std::string::npos)
        return false;  // drive letters and alternate streams
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = start;
        while (end < relative.size() && !IsSeparator(relative[end]))
            ++end;
        std::string part = relative.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

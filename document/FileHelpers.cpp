/*
 * Opens files for l_FileOpen one name component at a time, starting from the mapped folder. Each
 * component is resolved against an open folder descriptor with openat, found by exact name or else
 * by letter case alone, and a link is never followed below that folder. Folders are created only
 * for modes that create files. The remaining helpers map and check paths against the program
 * folder, guard and rebuild its Temp folder, and test for the ".pn" extension.
 */
#include "FileHelpers.h"

#include "CFolderNameIndex.h"
#include "PlainFile.h"
#include "basalt.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// Never returns an empty vector. For example, "a\b/c" gives {"a","b","c"}, "x" gives {"x"}, and a
// leading, doubled or trailing separator leaves an empty part.
std::vector<std::string> SplitName(const std::string& name)
{
    std::vector<std::string> parts(1);
    for (char c : name) {
        if (IsSeparator(c))
            parts.emplace_back();
        else
            parts.back().push_back(c);
    }
    return parts;
}

// creates marks the w and a modes; only these let missing folders be made.
struct OpenMode {
    int flags = 0;
    bool creates = false;
    std::string stdioMode;  // what fdopen gets
};

// The fopen mode letters: r, w or a, then '+'; 'b', 't' and the rest change nothing here.
bool ParseMode(const char* mode, OpenMode& out)
{
    // A '+' anywhere counts, so "rb+" and "r+b" both open for reading and writing.
    const bool update = strchr(mode, '+') != nullptr;
    const int access = update ? O_RDWR : O_RDONLY;
    switch (mode[0]) {
    case 'r':
        out.flags = access;
        break;
    case 'w':
        // For example, "w+b" gives O_RDWR|O_CREAT|O_TRUNC, creates is true, and stdioMode is "w+".
        out.flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
        out.creates = true;
        break;
    case 'a':
        out.flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
        out.creates = true;
        break;
    default:
        return false;
    }
    // 'x' adds O_EXCL only when the mode creates, so "rx" opens as plain "r".
    if (strchr(mode, 'x') && out.creates)
        out.flags |= O_EXCL;
    // Rebuilt from the letter and '+' alone, so that fdopen's mode agrees with the flags; "a+t"
    // gives "a+".
    out.stdioMode = std::string(1, mode[0]) + (update ? "+" : "");
    return true;
}

// The entry of the folder that `name` means: the exact name, else one that differs only in
// letter case (projects made elsewhere use any case), else the name as given. A run of opens
// with a name index finds the other letter case there instead of in a listing of the folder.
std::string EntryName(int folder, const std::string& name)
{
    struct stat st;
    // AT_SYMLINK_NOFOLLOW makes a link count as an exact match, so the later O_NOFOLLOW open
    // refuses it rather than a case match being searched.
    if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return name;
    if (CFolderNameIndex* index = CFolderNameIndex::Current())
        return index->EntryName(folder, name);
    // Without an index, the folder is listed and an entry equal to the name when case is ignored
    // replaces it; for example, "bitmaps" finds "Bitmaps".
    std::string match = name;
    CFolderNameIndex::ListFolder(folder, [&](const char* entry) {
        if (strcasecmp(entry, name.c_str()) != 0)
            return true;
        match = entry;
        return false;
    });
    return match;
}

// Steps into the sub-folder `part`, creating it when asked; never through a link.
UniqueFd OpenSubFolder(int folder, const std::string& part, bool create)
{
    const std::string actual = EntryName(folder, part);
    // O_NOFOLLOW and O_DIRECTORY make a link fail with ELOOP and a file fail with ENOTDIR, which
    // l_FileOpen reports.
    UniqueFd next(openat(folder, actual.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next.IsOpen() && errno == ENOENT && create) {
        // EEXIST is accepted, since the folder may appear between the failed open and mkdirat; the
        // open is then tried again.
        if (mkdirat(folder, actual.c_str(), 0777) != 0 && errno != EEXIST)
            return next;
        next.Reset(openat(folder, actual.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    return next;
}

// Opens the last component as a plain file; links, folders, devices and pipes are refused.
UniqueFd OpenPlainEntry(int folder, const std::string& part, const OpenMode& mode)
{
    return OpenPlainFileAt(folder, EntryName(folder, part).c_str(), mode.flags | O_NOFOLLOW);
}

}  // namespace

extern "C" FILE* l_FileOpen(const char* folder, const char* name, const char* mode)
{
    if (!folder || !name || !mode) {
        TRACE("l_FileOpen: missing argument\n");
        return nullptr;
    }
    // Folder, one separator and name together: a 4000-character folder with a 100-character name
    // makes 4101 and is refused.
    if (strlen(folder) + 1 + strlen(name) > FILE_PATH_LIMIT) {
        TRACE("l_FileOpen: path longer than %zu characters\n", FILE_PATH_LIMIT);
        return nullptr;
    }
    if (!a_IsSafeRelativePath(name)) {
        TRACE("l_FileOpen: refused name %s\n", name);
        return nullptr;
    }
    OpenMode openMode;
    if (!ParseMode(mode, openMode)) {
        TRACE("l_FileOpen: bad mode %s\n", mode);
        return nullptr;
    }
    // The base folder itself is opened following links; only the components below it are checked.
    UniqueFd dir(open(a_MapPath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.IsOpen())
        return nullptr;
    const std::vector<std::string> parts = SplitName(name);
    // Every part but the last is a folder, and `dir` moves down one level per step.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        dir = OpenSubFolder(dir.Get(), parts[i], openMode.creates);
        if (!dir.IsOpen()) {
            if (errno == ELOOP || errno == ENOTDIR)
                TRACE("l_FileOpen: %s passes through a link or a file\n", name);
            return nullptr;
        }
    }
    UniqueFd fd = OpenPlainEntry(dir.Get(), parts.back(), openMode);
    if (!fd.IsOpen()) {
        if (errno == ELOOP || errno == EINVAL)
            TRACE("l_FileOpen: %s is a link or not a plain file\n", name);
        return nullptr;
    }
    // On success, fdopen owns the descriptor, so Release keeps UniqueFd from closing it; on
    // failure, fd still closes it.
    FILE* file = fdopen(fd.Get(), openMode.stdioMode.c_str());
    if (file)
        fd.Release();
    return file;
}

std::string GetModuleFolder(CModule* module)
{
    // For null, the trailing "/" keeps the whole program folder. For example, "/opt/p/mod.so"
    // gives "/opt/p/", and a path without a separator gives "".
    const std::string path = module ? a_GetModulePath(module) : a_GetProgramFolder() + "/";
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string MakeProgramPath(const std::string& relative)
{
    return a_MapPath(relative);
}

std::string PathBelowProgramFolder(const std::string& value)
{
    namespace fs = std::filesystem;
    if (value.empty())
        return {};
    std::error_code pathError, folderError;
    // weakly_canonical resolves links and ".." even when the tail does not exist yet.
    const fs::path real = fs::weakly_canonical(a_MapPath(value), pathError);
    const fs::path folder = fs::weakly_canonical(a_GetProgramFolder(), folderError);
    if (pathError || folderError)
        return {};
    const fs::path inside = real.lexically_relative(folder);
    // "." is the folder itself and a leading ".." is outside it. For example, a mapped path
    // "/opt/p/../x" with folder "/opt/p" becomes "/opt/x", which is relative "../x" and is
    // refused.
    if (inside.empty() || inside == "." || *inside.begin() == "..")
        return {};
    return real.string();
}

std::string OwnTempFolder()
{
    namespace fs = std::filesystem;
    const fs::path temp = fs::path(a_MakeFullTempPathName("probe")).parent_path();
    const fs::path expected = fs::path(a_GetProgramFolder()) / "Temp";
    std::error_code ec;
    // Created only when nothing is there, not even a dangling link.
    if (!fs::exists(fs::symlink_status(temp, ec)))
        fs::create_directories(temp, ec);
    const bool isLink = fs::is_symlink(fs::symlink_status(temp, ec));
    // The path must be the program folder's "Temp" and must sit directly in the program folder.
    const bool isOurs = fs::weakly_canonical(temp, ec) == fs::weakly_canonical(expected, ec) &&
                        fs::weakly_canonical(temp.parent_path(), ec) == fs::weakly_canonical(a_GetProgramFolder(), ec);
    if (isLink || !isOurs || !fs::is_directory(temp, ec))
        return {};
    return temp.string();
}

bool ResetTempFolder(const std::string& temp, bool empty)
{
    namespace fs = std::filesystem;
    static constexpr const char* SUBFOLDERS[] = {"User Controls", "Bitmaps", "Controls", "TimeSchedule"};
    // Access is limited to the owner; the result of chmod is not checked.
    chmod(temp.c_str(), 0700);
    bool done = !empty || a_EmptyDirectory(temp.c_str());
    std::error_code ec;
    for (const char* sub : SUBFOLDERS) {
        fs::create_directories(fs::path(temp) / sub, ec);
        // `done` is ANDed after each check, so one failure gives false while the loop still
        // creates the remaining sub-folders.
        done = fs::is_directory(fs::path(temp) / sub, ec) && done;
    }
    return done;
}

bool HasProjectExtension(const std::string& name)
{
    // Compares the last three characters ignoring case: "A.PN" and ".pn" pass, "pn" does not.
    return name.size() >= 3 && strcasecmp(name.c_str() + name.size() - 3, ".pn") == 0;
}

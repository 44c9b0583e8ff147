/*
 * Looks at, reads and writes the token files without following what stands at their names.
 * NotPlainProblem uses lstat to refuse a link or any non-plain file before anything opens it.
 * Reading then leaves the rest to ReadSecretFile with O_NOFOLLOW and the size bound, and writing
 * goes through CPartialFile, which writes beside the file and commits under its name. A stamp
 * keeps lstat's fields, so a changed file can be told from the one last read.
 */
#include "WebTokenFile.h"

#include "CPartialFile.h"
#include "SshSecretFile.h"
#include "basalt.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace {

// Times compare to the nanosecond, so two writes within the same second still give different
// stamps.
bool SameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Why what stands at `path` is no token file: "" for a plain file or nothing; `missing` tells which.
std::string NotPlainProblem(const std::string& path, bool& missing)
{
    struct stat st {};
    const bool looked = ::lstat(path.c_str(), &st) == 0;
    // Only ENOENT counts as missing; any other failure of lstat is left for the opener to report.
    missing = !looked && errno == ENOENT;
    if (!looked || S_ISREG(st.st_mode))
        return {};  // what can not be looked at is left to the opener, which says why
    return S_ISLNK(st.st_mode) ? "is a symbolic link" : "is not a plain file (a pipe, a device or a folder)";
}

std::string WriteFailure()
{
    return std::string("can not be written: ") + std::strerror(errno);
}

}  // namespace

WebTokenFileStamp WebTokenFileStamp::Of(const std::string& path)
{
    WebTokenFileStamp stamp;
    struct stat st {};
    // A name lstat can not look at gives a stamp with present false and every other field zero,
    // whatever the reason.
    if (::lstat(path.c_str(), &st) != 0)
        return stamp;
    stamp.present = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.mode = st.st_mode;
    stamp.size = st.st_size;
    stamp.modified = st.st_mtim;
    stamp.changed = st.st_ctim;
    return stamp;
}

bool WebTokenFileStamp::operator==(const WebTokenFileStamp& other) const
{
    // Two absent stamps are equal, so a file that stays missing reads as unchanged.
    return present == other.present && device == other.device && inode == other.inode && mode == other.mode &&
           size == other.size && SameTime(modified, other.modified) && SameTime(changed, other.changed);
}

std::string WebTokenFilePath()
{
    return a_MakeFullPathName(nullptr, "Tokens");
}

std::string WebTokenUsesPath(const std::string& tokens)
{
    return tokens + ".used";
}

std::string ReadWebTokenFile(const std::string& path, std::string& text)
{
    text.clear();
    bool missing = false;
    // A missing file is no problem: "" comes back with empty text, as for an empty list.
    if (std::string problem = NotPlainProblem(path, missing); !problem.empty() || missing)
        return problem;
    // What is swapped in after the look is refused by the opener.
    return ReadSecretFile(path, WEB_TOKEN_FILE_BOUND, text, O_RDONLY | O_NOFOLLOW);
}

std::string WriteWebTokenFile(const std::string& path, const std::string& text)
{
    bool missing = false;
    // Unlike reading, a missing file goes on here, because writing creates it.
    if (std::string problem = NotPlainProblem(path, missing); !problem.empty())
        return problem;
    CPartialFile file;
    // Any failing step gives the same message, built from errno as it stands at that moment.
    if (!file.CreateBeside(path, 0600) || !file.Write(text.data(), text.size()) ||
        !file.Commit(path, CPartialFile::Permissions::OwnerOnly))
        return WriteFailure();
    return {};
}

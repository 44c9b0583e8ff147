#include "PlainFile.h"

#include "CBoundedRead.h"
#include "CPartialFile.h"
#include "PlatformTrace.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr size_t COPY_BLOCK = 64 * 1024;

// open(2)'s flags for fopen(3)'s mode.
int StreamFlags(const char* mode)
{
    const bool both = std::strchr(mode, '+') != nullptr;
    switch (mode[0]) {
    case 'w':
        return (both ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
    case 'a':
        return (both ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
    default:
        return both ? O_RDWR : O_RDONLY;
    }
}

// Whether open(2)'s flags may change or make the file.
bool Writes(int flags)
{
    return (flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC)) != 0;
}

UniqueFd Refuse(const char* name)
{
    PlatformTrace("%s is not a plain file; not opened\n", name);
    errno = EINVAL;
    return UniqueFd();
}

UniqueFd RefuseLink(const char* name)
{
    PlatformTrace("%s is a symbolic link; not written\n", name);
    errno = ELOOP;
    return UniqueFd();
}

// errno for a read that ended before the end of the file (a failed read has set it).
int ReadError(CBoundedRead::State state)
{
    switch (state) {
    case CBoundedRead::State::Stopped:
        return ECANCELED;
    case CBoundedRead::State::OverBound:
        return EFBIG;
    default:
        return errno;
    }
}

// Whether a copy of `source` may take the place of what is at `to`: not a link (ELOOP) nor
// anything else that is no plain file (EINVAL), each traced as the opener does. `same` when it is
// the source itself.
bool MayReplace(const struct stat& source, const char* to, bool& same)
{
    struct stat target;
    same = false;
    if (lstat(to, &target) != 0)
        return true;
    same = target.st_dev == source.st_dev && target.st_ino == source.st_ino;
    if (S_ISLNK(target.st_mode))
        return RefuseLink(to).IsOpen();
    return S_ISREG(target.st_mode) || Refuse(to).IsOpen();
}

// The whole file open on `from`, read from its start through the bounded loop, into `copy`, the
// copy for `to`: how many bytes, or nothing with errno.
std::optional<uint64_t> WriteCopy(int from, const char* to, uint64_t bound, CPartialFile& copy)
{
    off_t at = 0;
    CBoundedRead reading("copy of " + std::string(to), bound, [from, &at](char* buffer, size_t size) {
        const ssize_t got = pread(from, buffer, size, at);
        at += got > 0 ? got : 0;
        return got;
    });
    std::vector<char> block(COPY_BLOCK);
    while (const size_t got = reading.Read(block.data(), block.size())) {
        if (!copy.Write(block.data(), got))
            return std::nullopt;
    }
    if (reading.AtEnd())
        return reading.Total();
    errno = ReadError(reading.GetState());
    return std::nullopt;
}

}  // namespace

UniqueFd OpenPlainFileAt(int folder, const char* name, int flags, mode_t mode)
{
    // Opening a device may act on it; a name that is one now is not opened at all. A name to be
    // written is looked at itself: a link there is left to open(2), which refuses it.
    const bool writes = Writes(flags);
    struct stat st;
    if (fstatat(folder, name, &st, writes ? AT_SYMLINK_NOFOLLOW : 0) == 0 && !S_ISREG(st.st_mode) &&
        !S_ISLNK(st.st_mode))
        return Refuse(name);
    UniqueFd fd(openat(folder, name, flags | (writes ? O_NOFOLLOW : 0) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode));
    if (!fd.IsOpen()) {
        if (writes && errno == ELOOP)
            return RefuseLink(name);
        return fd;
    }
    if (fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        return Refuse(name);
    fcntl(fd.Get(), F_SETFL, fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
    return fd;
}

UniqueFd OpenPlainFile(const char* path, int flags, mode_t mode)
{
    return OpenPlainFileAt(AT_FDCWD, path, flags, mode);
}

FILE* OpenPlainFileStream(const char* path, const char* mode)
{
    UniqueFd fd = OpenPlainFile(path, StreamFlags(mode));
    if (!fd.IsOpen())
        return nullptr;
    FILE* file = fdopen(fd.Get(), mode);
    if (file)
        fd.Release();
    return file;
}

bool CopyPlainFile(int from, const char* to, uint64_t bound, uint64_t* copied)
{
    struct stat source;
    if (fstat(from, &source) != 0)
        return false;
    if (uint64_t(source.st_size) > bound) {
        errno = EFBIG;
        return false;
    }
    bool same = false;
    if (!MayReplace(source, to, same) || same)
        return same;
    // Written under a name of its own and put in place whole: a failed or stopped copy leaves
    // nothing, and what was at `to` stays.
    CPartialFile copy;
    const mode_t mode = source.st_mode & 0777;
    std::optional<uint64_t> written;
    if (copy.CreateBeside(to, mode) && fchmod(copy.Descriptor(), mode) == 0)  // the bits, whatever the umask
        written = WriteCopy(from, to, bound, copy);
    if (!written) {
        const int error = errno;
        copy.Discard();
        errno = error;
        return false;
    }
    if (!copy.Commit(to))
        return false;
    if (copied)
        *copied = *written;
    return true;
}

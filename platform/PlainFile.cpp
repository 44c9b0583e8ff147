#include "PlainFile.h"

#include "CBoundedRead.h"
#include "PlatformTrace.h"
#include "WriteAll.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

constexpr size_t COPY_BLOCK = 64 * 1024;

std::atomic<PlainFileOpenHook> s_openHook{nullptr};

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
    if (const PlainFileOpenHook hook = s_openHook.load())
        hook(folder, name);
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

bool CopyPlainFile(int from, const char* to)
{
    struct stat source;
    if (fstat(from, &source) != 0)
        return false;
    UniqueFd out = OpenPlainFile(to, O_WRONLY | O_CREAT | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    struct stat target;
    if (!out.IsOpen() || fstat(out.Get(), &target) != 0)
        return false;
    if (target.st_dev == source.st_dev && target.st_ino == source.st_ino)
        return true;
    if (ftruncate(out.Get(), 0) != 0 || fchmod(out.Get(), source.st_mode & 07777) != 0)
        return false;
    off_t at = 0;
    CBoundedRead reading("copy of " + std::string(to), CBoundedRead::NO_BOUND, [from, &at](char* buffer, size_t size) {
        const ssize_t got = pread(from, buffer, size, at);
        at += got > 0 ? got : 0;
        return got;
    });
    std::vector<char> block(COPY_BLOCK);
    while (const size_t got = reading.Read(block.data(), block.size())) {
        if (!WriteAll(out.Get(), block.data(), got))
            return false;
    }
    return reading.AtEnd() && out.Close();
}

void SetPlainFileOpenHook(PlainFileOpenHook hook)
{
    s_openHook.store(hook);
}

#include "CPartialFile.h"

#include "WriteAll.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

CPartialFile::~CPartialFile()
{
    Discard();
}

namespace {

const char kPrefix[] = ".receiving-";
const char kBesideSuffix[] = ".tmp";
constexpr size_t kUniqueLength = 6;
const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Names taken already are passed over; this many in a row means something else is wrong.
constexpr int kAttempts = 100;

std::string UniqueLetters()
{
    uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != ssize_t(sizeof bits)) {
        timespec now {};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        bits = uint64_t(now.tv_nsec) ^ (uint64_t(now.tv_sec) << 30) ^ (uint64_t(::getpid()) << 40);
    }
    std::string letters;
    for (size_t i = 0; i < kUniqueLength; ++i, bits /= sizeof kLetters - 1)
        letters += kLetters[bits % (sizeof kLetters - 1)];
    return letters;
}

// Whether `name` holds the unique letters from `at` on, and then `after` up to its end.
bool HasUniqueLettersAt(const std::string& name, size_t at, const char* after)
{
    const size_t end = at + kUniqueLength;
    if (name.size() != end + strlen(after) || name.compare(end, std::string::npos, after) != 0)
        return false;
    return std::all_of(name.begin() + at, name.begin() + end,
                       [](char c) { return isalnum(static_cast<unsigned char>(c)) != 0; });
}

bool IsReceivingName(const std::string& name)
{
    const size_t prefix = sizeof kPrefix - 1;
    return name.compare(0, prefix, kPrefix) == 0 && HasUniqueLettersAt(name, prefix, "");
}

// "<target>.XXXXXX.tmp", with a target's name before it.
bool IsBesideName(const std::string& name)
{
    const size_t tail = 1 + kUniqueLength + sizeof kBesideSuffix - 1;
    return name.size() > tail && name[name.size() - tail] == '.' &&
           HasUniqueLettersAt(name, name.size() - tail + 1, kBesideSuffix);
}

} // namespace

bool CPartialFile::Create(const std::string& folder)
{
    if (!CreateUnique(folder + "/" + kPrefix, "", 0644))
        return false;
    ::fchmod(m_fd.Get(), 0644);  // whatever the umask
    return true;
}

bool CPartialFile::CreateBeside(const std::string& target, mode_t mode)
{
    return CreateUnique(target + ".", kBesideSuffix, mode);
}

// O_EXCL fails on any name that is there, a link among them, so nothing that is there is opened.
bool CPartialFile::CreateUnique(const std::string& before, const std::string& after, mode_t mode)
{
    Discard();
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string path = before + UniqueLetters() + after;
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            m_fd.Reset(fd);
            m_path = std::move(path);
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool CPartialFile::Write(const char* data, size_t size)
{
    return m_stream ? std::fwrite(data, 1, size, m_stream) == size : WriteAll(m_fd.Get(), data, size);
}

FILE* CPartialFile::Stream()
{
    if (!m_stream && m_fd.IsOpen()) {
        UniqueFd copy(::fcntl(m_fd.Get(), F_DUPFD_CLOEXEC, 0));
        m_stream = copy.IsOpen() ? ::fdopen(copy.Get(), "wb") : nullptr;
        if (m_stream)
            copy.Release();  // the stream closes it
    }
    return m_stream;
}

bool CPartialFile::Finish()
{
    bool ok = true;
    if (m_stream) {
        ok = std::fflush(m_stream) == 0 && !std::ferror(m_stream);
        ok = std::fclose(m_stream) == 0 && ok;
        m_stream = nullptr;
    }
    if (m_fd.IsOpen()) {
        ok = ok && ::fdatasync(m_fd.Get()) == 0;
        ok = m_fd.Close() && ok;
    }
    return ok;
}

// Set through the descriptor, so it is the temporary file's, whatever its name leads to.
bool CPartialFile::SetPermissions(const std::string& target, Permissions permissions)
{
    if (permissions == Permissions::OwnerOnly)
        return ::fchmod(m_fd.Get(), 0600) == 0;
    struct stat replaced {};
    if (::lstat(target.c_str(), &replaced) != 0 || !S_ISREG(replaced.st_mode))
        return true;
    struct stat made {};
    if (::fstat(m_fd.Get(), &made) != 0)
        return false;
    mode_t mode = replaced.st_mode & 0777;
    // The process's own group must not get what the replaced file's group had.
    if (made.st_gid != replaced.st_gid && ::fchown(m_fd.Get(), uid_t(-1), replaced.st_gid) != 0)
        mode &= ~S_IRWXG | ((mode & S_IRWXO) << 3);
    return ::fchmod(m_fd.Get(), mode) == 0;
}

// The file is always one this object made and holds open, so its data reach the disk before the
// name does.
bool CPartialFile::Commit(const std::string& target, Permissions permissions)
{
    if (m_path.empty())
        return false;
    if (SetPermissions(target, permissions) && Finish() && ::rename(m_path.c_str(), target.c_str()) == 0) {
        m_path.clear();
        return true;
    }
    const int error = errno;
    Discard();
    errno = error;
    return false;
}

void CPartialFile::Discard()
{
    if (m_stream) {
        std::fclose(m_stream);
        m_stream = nullptr;
    }
    m_fd.Reset();
    if (!m_path.empty()) {
        ::unlink(m_path.c_str());
        m_path.clear();
    }
}

bool CPartialFile::IsPartialFileName(const std::string& name)
{
    return IsReceivingName(name) || IsBesideName(name);
}

int CPartialFile::RemoveStale(const std::string& folder)
{
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
    if (!dir)
        return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir.get())) {
        // A link of that name goes itself; what it points to stays.
        if (IsReceivingName(entry->d_name) && ::unlinkat(::dirfd(dir.get()), entry->d_name, 0) == 0)
            ++removed;
    }
    return removed;
}

#include "CPartialFile.h"

#include "WriteAll.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

CPartialFile::~CPartialFile()
{
    Discard();
}

namespace {

const char kPrefix[] = ".receiving-";
constexpr size_t kUniqueLength = 6; // the XXXXXX that mkostemp fills

bool IsPartialFileName(const char* name)
{
    const size_t prefix = sizeof kPrefix - 1;
    if (strncmp(name, kPrefix, prefix) != 0 || strlen(name) != prefix + kUniqueLength)
        return false;
    for (const char* c = name + prefix; *c; ++c)
        if (!isalnum(static_cast<unsigned char>(*c)))
            return false;
    return true;
}

} // namespace

bool CPartialFile::Create(const std::string& folder)
{
    Discard();
    std::string pattern = folder + "/" + kPrefix + std::string(kUniqueLength, 'X');
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkostemp creates the name exclusively, so it never opens a file or link that is there.
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    ::fchmod(fd, 0644);
    m_fd.Reset(fd);
    m_path = name.data();
    return true;
}

bool CPartialFile::CreateNamed(const std::string& path, mode_t mode)
{
    Discard();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    m_fd.Reset(fd);
    m_path = path;
    return true;
}

void CPartialFile::Adopt(const std::string& path, UniqueFd file)
{
    Discard();
    m_fd = std::move(file);
    m_path = path;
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

// A file adopted from elsewhere was flushed by its writer, through a descriptor of its own.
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

int CPartialFile::RemoveStale(const std::string& folder)
{
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
    if (!dir)
        return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir.get())) {
        // A link of that name goes itself; what it points to stays.
        if (IsPartialFileName(entry->d_name) && ::unlinkat(::dirfd(dir.get()), entry->d_name, 0) == 0)
            ++removed;
    }
    return removed;
}

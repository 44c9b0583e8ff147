/*
 * Builds a received file under a hidden unique name in the target folder and gives it its final
 * name only in Commit, which syncs, closes and renames it. Discard closes and deletes what is
 * left, and it also runs in the destructor, in a new Create and after a failed Commit.
 */
#include "CPartialFile.h"

#include "WriteAll.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

CPartialFile::~CPartialFile()
{
    Discard();
}

bool CPartialFile::Create(const std::string& folder)
{
    Discard();
    std::string pattern = folder + "/.receiving-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkostemp creates the name exclusively, so it never opens a file or link that is there.
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    ::fchmod(fd, 0644);
    m_fd = fd;
    m_path = name.data();
    return true;
}

bool CPartialFile::Write(const char* data, size_t size)
{
    return WriteAll(m_fd, data, size);
}

bool CPartialFile::Commit(const std::string& target)
{
    if (m_fd < 0)
        return false;
    bool ok = ::fdatasync(m_fd) == 0;
    ok = ::close(m_fd) == 0 && ok;
    m_fd = -1;
    if (ok && ::rename(m_path.c_str(), target.c_str()) == 0) {
        // Cleared so the destructor's Discard leaves the renamed file alone.
        m_path.clear();
        return true;
    }
    Discard();
    return false;
}

void CPartialFile::Discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_path.empty()) {
        ::unlink(m_path.c_str());
        m_path.clear();
    }
}

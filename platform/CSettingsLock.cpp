#include "CSettingsLock.h"

#include "PlainFile.h"
#include "ReadSome.h"
#include "WriteAll.h"

#include <QByteArray>
#include <QString>
#include <QSysInfo>

#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::chrono::milliseconds RETRY{20};
// The lines Qt reads are short; what stands beyond is not looked at.
constexpr size_t CONTENTS_READ = 1024;

std::string ProgramName()
{
    char path[4096];
    const ssize_t size = readlink("/proc/self/exe", path, sizeof path - 1);
    if (size <= 0)
        return {};
    path[size] = '\0';
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// What Qt writes into its lock files, so that a Qt writer reads the lock as held while the
// process lives: the process id, the program's file name (Qt takes the lock over when the id
// belongs to another program), the host's name and ids.
std::string OwnContents()
{
    return std::to_string(getpid()) + '\n' + ProgramName() + '\n' + QSysInfo::machineHostName().toStdString() +
           '\n' + QSysInfo::machineUniqueId().toStdString() + '\n' + QSysInfo::bootUniqueId().toStdString() + '\n';
}

// Whether the lock file's writer (its first line the process id, its third the host) is a process
// of this host that no longer runs.
bool WriterEnded(const std::string& contents)
{
    const size_t firstEnd = contents.find('\n');
    const size_t secondEnd = firstEnd == std::string::npos ? firstEnd : contents.find('\n', firstEnd + 1);
    if (secondEnd == std::string::npos)
        return false;
    const size_t thirdEnd = contents.find('\n', secondEnd + 1);
    const std::string host = contents.substr(secondEnd + 1, thirdEnd - secondEnd - 1);
    if (!host.empty() && host != QSysInfo::machineHostName().toStdString())
        return false;
    char* end = nullptr;
    const long long pid = std::strtoll(contents.c_str(), &end, 10);
    return end == contents.c_str() + firstEnd && pid > 0 && pid <= INT32_MAX && kill(pid_t(pid), 0) != 0 &&
           errno == ESRCH;
}

std::string ReadContents(int fd)
{
    std::string contents(CONTENTS_READ, '\0');
    const ssize_t got = ReadSome(fd, contents.data(), contents.size());
    contents.resize(got > 0 ? size_t(got) : 0);
    return contents;
}

// Whether the file's change time lies further from `now` than `age`, either way (a clock set back).
// Compared to the nanosecond: a file system may stamp a file with a second that the coarse clock
// behind time() has not reached yet.
bool Older(const struct stat& st, std::chrono::system_clock::time_point now, std::chrono::seconds age)
{
    const std::chrono::system_clock::time_point changed(std::chrono::seconds(st.st_mtim.tv_sec) +
                                                        std::chrono::nanoseconds(st.st_mtim.tv_nsec));
    return (now > changed ? now - changed : changed - now) > age;
}

}  // namespace

CSettingsLock::CSettingsLock(const std::string& profile, std::chrono::milliseconds wait, FileClock& clock)
    : m_path(profile + ".lock")
{
    const auto deadline = clock.Steady() + wait;
    bool tookOver = false;
    while (!Create()) {
        if (errno != EEXIST) {
            m_failure = m_path + " can not be made: " + std::strerror(errno);
            return;
        }
        const Found found = LookAtExisting(clock);
        if (found == Found::Refused) {
            m_failure = m_path + " is not a lock file (a pipe, a device, a folder or a link)";
            return;
        }
        // The name is tried again at once after a stale lock went, once between two pauses, so
        // that lock files made again and again can not keep the wait going past its bound.
        if (found == Found::Removed && !tookOver) {
            tookOver = true;
            continue;
        }
        if (clock.Steady() >= deadline) {
            m_failure = m_path + " is held by another writer";
            return;
        }
        clock.Pause(RETRY);
        tookOver = false;
    }
}

CSettingsLock::~CSettingsLock()
{
    // Removed while its flock still keeps anyone else from taking it over.
    if (m_fd.IsOpen())
        unlink(m_path.c_str());
}

bool CSettingsLock::Create()
{
    // O_EXCL opens nothing that stands at the name, not even through a link.
    UniqueFd fd(open(m_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd.IsOpen())
        return false;
    // Qt takes a lock file over only when it can flock it: not while it is held here.
    flock(fd.Get(), LOCK_EX | LOCK_NB);
    const std::string contents = OwnContents();
    if (!WriteAll(fd.Get(), contents.data(), contents.size())) {
        const int error = errno;
        unlink(m_path.c_str());
        errno = error;
        return false;
    }
    m_fd = std::move(fd);
    return true;
}

CSettingsLock::Found CSettingsLock::LookAtExisting(FileClock& clock)
{
    // Never waits: a pipe, a device or a folder is refused by the opener, a link by O_NOFOLLOW.
    const UniqueFd fd = OpenPlainFile(m_path.c_str(), O_RDONLY | O_NOFOLLOW);
    if (!fd.IsOpen())
        return errno == ENOENT ? Found::Removed : Found::Refused;
    struct stat st;
    if (fstat(fd.Get(), &st) != 0)
        return Found::Refused;
    if (!WriterEnded(ReadContents(fd.Get())) && !Older(st, clock.Wall(), STALE_AGE))
        return Found::Held;
    // Stale: removed unless a live writer holds its flock, and only while it is still the file
    // at the name. Held here, the flock keeps every other writer that takes over stale locks from
    // removing it meanwhile.
    if (flock(fd.Get(), LOCK_EX | LOCK_NB) != 0)
        return Found::Held;
    struct stat now;
    if (lstat(m_path.c_str(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino)
        unlink(m_path.c_str());
    return Found::Removed;
}

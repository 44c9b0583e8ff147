/*
 * Enforces one running instance per program folder with an advisory flock. The constructor opens
 * or creates the lock file and tries an exclusive lock without waiting. It records Acquired,
 * AlreadyRunning, or NoLock when the file cannot be opened or locked for another reason.
 * LockFileFor chooses the path the constructor receives.
 */
#include "CSingleInstance.h"

#include "basalt.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <unistd.h>

CSingleInstance::CSingleInstance(const std::string& lockFile)
{
    m_fd.Reset(open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!m_fd.IsOpen()) {
        TRACE("single instance: can't open lock file %s: %s\n", lockFile.c_str(), strerror(errno));
        return;
    }
    if (flock(m_fd.Get(), LOCK_EX | LOCK_NB) == 0) {
        m_state = State::Acquired;
        return;
    }
    const int error = errno;
    // Only EWOULDBLOCK means another holder. Any other failure leaves NoLock, which
    // IsAlreadyRunning reports as not running, so start-up goes on without the guard.
    if (error == EWOULDBLOCK)
        m_state = State::AlreadyRunning;
    else
        TRACE("single instance: can't lock %s: %s\n", lockFile.c_str(), strerror(error));
    m_fd.Reset();
}

std::string CSingleInstance::LockFileFor(const std::string& programFolder)
{
    std::string folder = programFolder.empty() ? std::string(".") : programFolder;
    if (access(folder.c_str(), W_OK) == 0)
        return folder + "/Kelonet.lock";
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    const std::string base = runtime && *runtime ? runtime : "/tmp";
    // The user id keeps other users' files in a shared /tmp from standing in the way.
    char name[80];
    snprintf(name, sizeof name, "/kelonet-%u-%016zx.lock", static_cast<unsigned>(getuid()),
             std::hash<std::string>{}(folder));
    return base + name;
}

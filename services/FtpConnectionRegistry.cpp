/*
 * Tracks the FTP data sockets under a mutex so that ShutdownAll can shut them down. Add checks the
 * stop flag under that same mutex, so each socket is either refused or reached by the shutdown.
 */
#include "FtpConnectionRegistry.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace {

// Longest single wait before the stop flag is looked at again.
constexpr int kPollStepMs = 250;

} // namespace

bool CFtpConnectionRegistry::Add(int fd)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stopping)
        return false;
    m_sockets.insert(fd);
    return true;
}

void CFtpConnectionRegistry::Remove(int fd)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sockets.erase(fd);
}

void CFtpConnectionRegistry::ShutdownAll()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopping = true;
    for (int fd : m_sockets)
        ::shutdown(fd, SHUT_RDWR);
}

FtpWait CFtpConnectionRegistry::WaitFor(int fd, short events, std::chrono::milliseconds limit) const
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + limit;
    for (;;) {
        if (Stopping())
            return FtpWait::Stopped;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return FtpWait::TimedOut;
        pollfd pfd{fd, events, 0};
        // Waits in steps of at most 250 ms so a stop is seen within one step; an EINTR loops
        // around and recomputes the time left.
        int r = ::poll(&pfd, 1, int(std::min<long long>(left, kPollStepMs)));
        if (r < 0 && errno != EINTR)
            return FtpWait::Failed;
        if (r > 0)
            return Stopping() ? FtpWait::Stopped : FtpWait::Ready;
    }
}

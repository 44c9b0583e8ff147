/*
 * Tracks a door's session sockets under a mutex so that a stop can shut them all at once. Add and
 * ShutdownAll both take the mutex, so a socket is either registered before the stop and shut down
 * by it, or refused.
 */
#include "CConnectionRegistry.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace {

// Longest single wait before the stop flag is looked at again.
constexpr int kPollStepMs = 250;

} // namespace

bool CConnectionRegistry::Add(int fd)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stopping)
        return false;
    m_sockets.insert(fd);
    return true;
}

void CConnectionRegistry::Remove(int fd)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sockets.erase(fd);
}

void CConnectionRegistry::ShutdownAll()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopping = true;
    for (int fd : m_sockets)
        ::shutdown(fd, SHUT_RDWR);
}

ConnectionWait CConnectionRegistry::WaitFor(int fd, short events, std::chrono::milliseconds limit) const
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + limit;
    for (;;) {
        if (Stopping())
            return ConnectionWait::Stopped;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return ConnectionWait::TimedOut;
        pollfd pfd{fd, events, 0};
        // Each poll lasts at most kPollStepMs, so a stop is seen within 250 ms; with 600 ms left
        // the waits run 250, 250, then 100.
        int r = ::poll(&pfd, 1, int(std::min<long long>(left, kPollStepMs)));
        // EINTR falls through and loops, and the time left is recomputed from the fixed deadline,
        // so interrupts do not lengthen the wait.
        if (r < 0 && errno != EINTR)
            return ConnectionWait::Failed;
        if (r > 0)
            return Stopping() ? ConnectionWait::Stopped : ConnectionWait::Ready;
    }
}

/*
 * A stop signal kept as an eventfd counter: Set adds one, Reset reads the counter back to zero,
 * and Wait and IsSet poll the descriptor for readability, which holds while the counter is above
 * zero.
 */
#include "CStopEvent.h"

#include "PlatformTrace.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

CStopEvent::CStopEvent() : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (!m_fd.IsOpen())
        PlatformTrace("stop signal: no event descriptor: %s\n", strerror(errno));
}

void CStopEvent::Set()
{
    uint64_t one = 1;
    ssize_t ignored = ::write(m_fd.Get(), &one, sizeof one);
    (void)ignored;
}

bool CStopEvent::Reset()
{
    uint64_t value = 0;
    // The read empties the whole counter, so one Reset clears several Sets. The descriptor does
    // not block, so the read fails when the counter is zero and Reset returns false.
    return ::read(m_fd.Get(), &value, sizeof value) == ssize_t(sizeof value);
}

bool CStopEvent::IsSet() const
{
    return Wait(0);
}

bool CStopEvent::Wait(int timeoutMs) const
{
    pollfd pfd{m_fd.Get(), POLLIN, 0};
    int r;
    // Poll is retried when a signal interrupts it, so a signal never ends the wait early.
    do
        r = ::poll(&pfd, 1, timeoutMs);
    while (r < 0 && errno == EINTR);
    return r > 0 && (pfd.revents & POLLIN);
}

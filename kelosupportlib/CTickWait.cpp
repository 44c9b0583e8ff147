#include "CTickWait.h"

#include "basalt.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

namespace {

// The longest real time between two looks at the tick count, so that a count moved by a test is
// seen soon; the steady clock ends the waits on time either way.
constexpr uint32_t kSliceMs = 20;

}  // namespace

void CTickWait::Wake() { m_wake.Set(); }

CTickWait::Result CTickWait::ForSocket(int fd, short events, uint32_t ms)
{
    const uint32_t start = a_GetTickCount();
    if (m_observer)
        m_observer(ms);
    for (;;) {
        // Ready sockets are seen even when the time is already up: one look is always taken.
        const uint32_t passed = a_GetTickCount() - start;
        const bool last = ms != kForever && passed >= ms;
        const uint32_t slice = last ? 0 : ms == kForever ? kSliceMs : std::min(kSliceMs, ms - passed);
        pollfd fds[2] = {{m_wake.Fd(), POLLIN, 0}, {fd, events, 0}};
        const int ready = poll(fds, fd >= 0 ? 2 : 1, int(slice));
        if (ready < 0 && errno != EINTR)
            return Result::Failed;
        if (ready > 0 && fd >= 0) {
            if (fds[1].revents & (events | POLLHUP))
                return Result::Ready;
            if (fds[1].revents & (POLLERR | POLLNVAL))
                return Result::Failed;
        }
        if (ready > 0 && (fds[0].revents & POLLIN) && m_wake.Reset())
            return Result::Woken;
        if (last)
            return Result::TimedOut;
    }
}

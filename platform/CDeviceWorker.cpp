#include "CDeviceWorker.h"

#include "PlatformTrace.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <utility>

namespace {

// The longest real time between two looks at the tick source, so that a count moved by a test is
// seen soon; a steady source ends the waits on time either way.
constexpr uint32_t kSliceMs = 20;

}  // namespace

uint32_t CDeviceWorker::SteadyTicks()
{
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

CDeviceWorker::CDeviceWorker(TickSource ticks) : m_ticks(ticks ? ticks : SteadyTicks) {}

CDeviceWorker::~CDeviceWorker() { Stop(); }

bool CDeviceWorker::Start(std::function<void()> body)
{
    if (m_stop.Fd() < 0 || m_wake.Fd() < 0) {
        PlatformTrace("device worker: no stop signal could be made; the body is not started\n");
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_thread.joinable() || m_joining)
        return false;
    ClearStop();
    m_thread = std::thread(std::move(body));
    return true;
}

void CDeviceWorker::RequestStop()
{
    m_stopRequested = true;
    m_stop.Set();
}

void CDeviceWorker::Stop()
{
    RequestStop();
    Join();
}

// One call joins the body; a call that finds it joining waits until that join has ended, so that
// every stop, join and destructor returns only once the body has ended. The joining call tells
// the others while it holds the lock, and touches nothing of the object after it lets it go: a
// waiter may destroy the object as soon as it has the lock back.
void CDeviceWorker::Join()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_joining) {
        if (m_joinObserver)
            m_joinObserver();
        const uint64_t join = m_joinsEnded;
        m_joinEnded.wait(lock, [&] { return m_joinsEnded != join; });
        return;
    }
    std::thread thread = std::move(m_thread);
    if (!thread.joinable()) {
        ClearStop();
        return;
    }
    m_joining = true;
    lock.unlock();
    thread.join();
    lock.lock();
    m_joining = false;
    ++m_joinsEnded;
    ClearStop();
    m_joinEnded.notify_all();
}

void CDeviceWorker::ClearStop()
{
    m_stopRequested = false;
    m_stop.Reset();
}

bool CDeviceWorker::Running() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_thread.joinable();
}

bool CDeviceWorker::EndedByStop()
{
    if (!StopRequested())
        return false;
    if (m_stopObserver)
        m_stopObserver();
    return true;
}

CDeviceWorker::Result CDeviceWorker::WaitFor(int fd, short events, uint32_t ms)
{
    const uint32_t start = m_ticks();
    if (m_waitObserver)
        m_waitObserver(ms);
    for (;;) {
        // A ready descriptor is seen even when the time is already up: one look is always taken.
        const uint32_t passed = m_ticks() - start;
        const bool last = ms != kForever && passed >= ms;
        const int slice = last ? 0 : ms == kForever ? -1 : int(std::min(kSliceMs, ms - passed));
        pollfd fds[3] = {{m_stop.Fd(), POLLIN, 0}, {m_wake.Fd(), POLLIN, 0}, {fd, events, 0}};
        const int ready = poll(fds, fd >= 0 ? 3 : 2, slice);
        if (ready < 0 && errno != EINTR)
            return Result::Failed;
        if (ready > 0 && (fds[0].revents & POLLIN)) {
            EndedByStop();
            return Result::Stopped;
        }
        if (ready > 0 && fd >= 0) {
            if (fds[2].revents & (events | POLLHUP))
                return Result::Ready;
            if (fds[2].revents & (POLLERR | POLLNVAL))
                return Result::Failed;
        }
        if (ready > 0 && (fds[1].revents & POLLIN) && m_wake.Reset())
            return Result::Woken;
        if (last)
            return Result::TimedOut;
    }
}

/*
 * The signal handler only sets an atomic flag and writes one byte to a non-blocking pipe. A socket
 * notifier on the pipe's read end brings that wake into the running Qt event loop, where
 * OnSignalled drains the pipe, starts the repeating timer and calls the stop function. The same
 * flag serves as the stop check for long work on this thread.
 */
#include "StopSignals.h"

#include "StopCheck.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kAgainMs = 100;

// Where the handler writes; -1 while nothing listens.
std::atomic<int> g_signalPipe{-1};
// A signal handler may only touch lock-free atomics, so this is checked when compiling.
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<bool> g_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void OnStopSignal(int)
{
    // The write may change errno under the interrupted code, so errno is put back afterwards.
    const int saved = errno;
    g_requested = true;
    if (const int fd = g_signalPipe.load(); fd >= 0) {
        const ssize_t written = write(fd, "s", 1);
        (void)written;  // a full pipe has woken the loop already
    }
    errno = saved;
}

}  // namespace

StopSignals::StopSignals(std::function<void()> stop) : m_stop(std::move(stop))
{
    int ends[2];
    // Non-blocking ends keep the handler from blocking on a full pipe and let the drain loop end
    // once the pipe is empty. Without a pipe, only the flag and the stop check take effect.
    if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) == 0) {
        m_read.Reset(ends[0]);
        m_write.Reset(ends[1]);
        m_notifier = std::make_unique<QSocketNotifier>(m_read.Get(), QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { OnSignalled(); });
        g_signalPipe = m_write.Get();
    }
    // The timer is not single-shot, so once started it calls the stop function every 100 ms.
    QObject::connect(&m_again, &QTimer::timeout, [this] { m_stop(); });
    SetStopCheck(&StopSignals::Requested);
    m_previousInt = std::signal(SIGINT, OnStopSignal);
    m_previousTerm = std::signal(SIGTERM, OnStopSignal);
}

StopSignals::~StopSignals()
{
    std::signal(SIGINT, m_previousInt);
    std::signal(SIGTERM, m_previousTerm);
    // The handlers are put back before this, and the handler stops writing before the pipe's ends
    // close with the members.
    g_signalPipe = -1;
    SetStopCheck(nullptr);
    g_requested = false;
}

bool StopSignals::Requested()
{
    return g_requested;
}

void StopSignals::OnSignalled()
{
    char drained[64];
    while (read(m_read.Get(), drained, sizeof drained) > 0) {
    }
    if (!m_again.isActive())
        m_again.start(kAgainMs);
    m_stop();
}

/*
 * Sends service-manager notifications to the datagram socket named by NOTIFY_SOCKET, under one
 * mutex. Status lines are sent at most once per STATUS_PERIOD_MS and skipped when unchanged. Tick
 * flushes a held-back status and sends a watchdog ping at a share of the manager's period. After
 * Stopping nothing further is sent, and without a socket nothing is ever sent.
 */
#include "CServiceNotifier.h"

#include "CLocalDatagramSocket.h"

#include <systemd/sd-daemon.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

namespace {

// The manager's socket, written without waiting: libsystemd's sd_notify blocks once a manager
// that does not read has ten datagrams queued.
class SocketNotifySink : public IServiceNotifySink {
public:
    explicit SocketNotifySink(const char* address) : m_socket(address) {}
    void Send(const std::string& state) override { m_socket.Send(state); }

private:
    CLocalDatagramSocket m_socket;
};

uint64_t MonotonicMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Milliseconds from the monotonic clock; only differences between readings are used.
    return uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000;
}

// The share of the manager's period after which progress pings, in milliseconds, at least one;
// 0 (no pings) without a period.
uint64_t PingPeriodMs(uint64_t watchdogUsec)
{
    // For a 30 s watchdog (30000000 µs) and a PING_SHARE of n, pings come every 30000/n ms; a
    // result below 1 ms is raised to 1.
    return watchdogUsec ? std::max<uint64_t>(1, watchdogUsec / 1000 / CServiceNotifier::PING_SHARE) : 0;
}

}  // namespace

CServiceNotifier::CServiceNotifier(std::unique_ptr<IServiceNotifySink> sink, uint64_t watchdogUsec, Clock clock)
    : m_sink(std::move(sink)), m_pingPeriodMs(PingPeriodMs(watchdogUsec)), m_clock(std::move(clock))
{
}

std::unique_ptr<CServiceNotifier> CServiceNotifier::FromEnvironment()
{
    const char* socket = getenv("NOTIFY_SOCKET");
    std::unique_ptr<IServiceNotifySink> sink;
    // An unset or empty NOTIFY_SOCKET leaves no sink, and with it no watchdog period.
    if (socket && *socket)
        sink = std::make_unique<SocketNotifySink>(socket);
    uint64_t watchdogUsec = 0;
    // sd_watchdog_enabled checks WATCHDOG_PID against this process as well.
    if (sink && sd_watchdog_enabled(0, &watchdogUsec) <= 0)
        watchdogUsec = 0;
    return std::make_unique<CServiceNotifier>(std::move(sink), watchdogUsec, &MonotonicMs);
}

void CServiceNotifier::SendLocked(const std::string& state)
{
    if (m_sink && !m_stopping)
        m_sink->Send(state);
}

void CServiceNotifier::Ready()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_ready)
        return;
    // Ready sends at most once; later calls return early.
    SendLocked("READY=1");
    m_ready = true;
}

void CServiceNotifier::Status(const std::string& line)
{
    if (!m_sink)
        return;
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_statusPending = line;
    FlushStatusLocked(m_clock());
}

void CServiceNotifier::FlushStatusLocked(uint64_t now)
{
    // An unchanged line is not resent once a status has gone out; the very first line always goes,
    // even an empty one.
    if (m_statusPending == m_statusSent && m_statusSentOnce)
        return;
    // A changed line within the period stays pending in m_statusPending until a Tick or a later
    // Status call after the period. With period P, a line set at t=0 and another at t=P/2 waits
    // for a call at t≥P.
    if (m_statusSentOnce && now - m_statusAt < STATUS_PERIOD_MS)
        return;
    SendLocked("STATUS=" + m_statusPending);
    m_statusSent = m_statusPending;
    m_statusSentOnce = true;
    m_statusAt = now;
}

void CServiceNotifier::Tick()
{
    if (!m_sink)
        return;
    const std::lock_guard<std::mutex> lock(m_mutex);
    const uint64_t now = m_clock();
    // A status can only be held back after one has been sent, so before that there is nothing to
    // flush.
    if (m_statusSentOnce)
        FlushStatusLocked(now);
    // The first Tick pings at once; later ones wait for the ping period.
    if (m_pingPeriodMs == 0 || (m_pinged && now - m_pingAt < m_pingPeriodMs))
        return;
    SendLocked("WATCHDOG=1");
    m_pinged = true;
    m_pingAt = now;
}

void CServiceNotifier::Stopping()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    SendLocked("STOPPING=1");
    // The flag is set after sending, so STOPPING=1 itself goes out and every later send is
    // suppressed.
    m_stopping = true;
}

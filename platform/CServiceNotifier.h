#pragma once
// What the service manager learns of the program: ready once the start is over, a short status
// line when it changes (at most once a second), a watchdog ping once a third of the period the
// manager asks for has passed, and stopping at the exit. Without a manager (no NOTIFY_SOCKET)
// nothing is sent.
// The messages go to a sink, the time comes from a clock: tests drive both.

#include "basalt_export.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class BASALT_EXPORT IServiceNotifySink {
public:
    virtual ~IServiceNotifySink() = default;
    virtual void Send(const std::string& state) = 0;
};

class BASALT_EXPORT CServiceNotifier {
public:
    using Clock = std::function<uint64_t()>;  // milliseconds, monotonic
    static constexpr uint64_t STATUS_PERIOD_MS = 1000;

    // Without a sink the notifier is inactive; a watchdog of 0 sends no pings.
    CServiceNotifier(std::unique_ptr<IServiceNotifySink> sink, uint64_t watchdogUsec, Clock clock);
    // From NOTIFY_SOCKET and WATCHDOG_USEC, sending to that socket without ever waiting for it: a
    // manager that does not read loses the messages, the program goes on.
    static std::unique_ptr<CServiceNotifier> FromEnvironment();

    bool IsActive() const { return m_sink != nullptr; }
    void Ready();
    // A new line is sent at once unless one went less than a second ago; then it waits for Tick.
    void Status(const std::string& line);
    // The window thread makes progress: a watchdog ping when a third of the period has passed, and
    // a status line that had to wait. A ping goes at the first progress past that third, so the
    // gap between two is the third plus the longest step between two progress calls: the third
    // leaves a sixth of the period for that step before the half the manager asks for is passed.
    void Tick();
    // Of the manager's watchdog period, the share after which the next progress pings.
    static constexpr uint64_t PING_SHARE = 3;
    void Stopping();

private:
    void SendLocked(const std::string& state);
    void FlushStatusLocked(uint64_t now);

    std::unique_ptr<IServiceNotifySink> m_sink;
    const uint64_t m_pingPeriodMs;
    Clock m_clock;
    std::mutex m_mutex;
    bool m_ready = false;
    bool m_stopping = false;
    std::string m_statusSent;
    std::string m_statusPending;
    bool m_statusSentOnce = false;
    uint64_t m_statusAt = 0;
    bool m_pinged = false;
    uint64_t m_pingAt = 0;
};

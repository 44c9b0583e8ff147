#pragma once
// The data connections and passive listeners of every FTP session, so that the server's stop can
// shut them down and wake a session blocked in a transfer or a wait. Once the stop began no new
// socket is admitted.

#include "CRefusalTrace.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>

enum class FtpWait { Ready, TimedOut, Stopped, Failed };

class CFtpConnectionRegistry {
public:
    // False once the server stops: the caller must not use the socket then.
    bool Add(int fd);
    void Remove(int fd);
    // Marks the stop and shuts every registered socket down (the owners close them).
    void ShutdownAll();
    bool Stopping() const { return m_stopping; }
    // Waits up to `limit` for `events` on `fd`, looking at the stop between short waits.
    FtpWait WaitFor(int fd, short events, std::chrono::milliseconds limit) const;
    // The passive ports' refusals of hosts other than their client's, traced once a minute per host.
    CRefusalTrace& PassiveRefusals() { return m_passiveRefusals; }

private:
    std::mutex m_mutex;
    std::set<int> m_sockets;
    std::atomic<bool> m_stopping{false};
    CRefusalTrace m_passiveRefusals;
};

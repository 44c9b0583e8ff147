#pragma once
// The sockets of a door's sessions, so that the door's stop can shut them down and wake a session
// blocked in a transfer or a wait. Once the stop began no new socket is admitted.

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>

enum class ConnectionWait { Ready, TimedOut, Stopped, Failed };

class CConnectionRegistry {
public:
    // False once the door stops: the caller must not use the socket then.
    bool Add(int fd);
    void Remove(int fd);
    // Marks the stop and shuts every registered socket down (the owners close them).
    void ShutdownAll();
    bool Stopping() const { return m_stopping; }
    // Waits up to `limit` for `events` on `fd`, looking at the stop between short waits.
    ConnectionWait WaitFor(int fd, short events, std::chrono::milliseconds limit) const;

private:
    std::mutex m_mutex;
    std::set<int> m_sockets;
    std::atomic<bool> m_stopping{false};
};

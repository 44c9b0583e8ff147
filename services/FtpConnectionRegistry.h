#pragma once
// The data connections of every FTP session, so that the server's stop can shut them down and
// wake a session blocked in a transfer. Once the stop began no new connection is admitted.

#include <atomic>
#include <mutex>
#include <set>

class CFtpConnectionRegistry {
public:
    // False once the server stops: the caller must not use the socket then.
    bool Add(int fd);
    void Remove(int fd);
    // Marks the stop and shuts every registered socket down (the owners close them).
    void ShutdownAll();
    bool Stopping() const { return m_stopping; }

private:
    std::mutex m_mutex;
    std::set<int> m_sockets;
    std::atomic<bool> m_stopping{false};
};

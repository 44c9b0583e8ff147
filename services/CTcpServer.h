#pragma once
// Shared base of the TCP services: one accept thread, one thread per session, a session limit,
// and a stop that closes every socket, wakes and joins every thread. A stop on the
// user-interface thread keeps serving the sessions' pending SendMessage calls while it waits,
// so a session blocked on the user-interface thread can never deadlock it.

#include "CSocket.h"

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class CTcpServer {
public:
    explicit CTcpServer(std::string name);
    virtual ~CTcpServer();
    CTcpServer(const CTcpServer&) = delete;
    CTcpServer& operator=(const CTcpServer&) = delete;

    // Listens on address:port (port 0 = a free port) and starts the accept thread.
    bool Start(const std::string& address, uint16_t port, size_t maxSessions, int backlog = 16);
    // Safe to call more than once and on a server that never started. Derived classes call it
    // in their destructor, before their members go.
    void Stop();
    bool IsRunning() const { return m_running; }
    bool StopRequested() const { return m_stop; }
    uint16_t Port() const { return m_port; }
    size_t SessionCount() const;

protected:
    // Runs one session on its own thread; returns when the session ends. Blocking reads should
    // use CSocket::WaitReadable with a short time-out and check StopRequested().
    virtual void RunSession(CSocket& client) = 0;
    // Called on the accept thread when the session limit is reached; the socket is then closed.
    virtual void RefuseSession(CSocket& client) {}

private:
    struct Session {
        CSocket socket;
        std::thread thread;
        std::atomic<bool> finished{false};
    };

    void AcceptLoop();
    void StartSession(CSocket client);
    void ReapFinishedSessions();
    bool AllThreadsFinished() const;

    std::string m_name;
    CSocket m_listener;
    std::thread m_acceptThread;
    std::atomic<bool> m_acceptFinished{true};
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stop{false};
    uint16_t m_port = 0;
    size_t m_maxSessions = 0;
    mutable std::mutex m_mutex;
    std::list<std::unique_ptr<Session>> m_sessions;
};

// Waits for a thread to end; on the user-interface thread it serves pending sends meanwhile.
void JoinServing(std::thread& thread, const std::atomic<bool>& finished);

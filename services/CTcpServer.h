#pragma once
// Shared base of the TCP services: one accept thread, one thread per session, a session limit,
// and a stop that closes every socket, wakes and joins every thread. At the limit a service
// either refuses further connections (accepts and closes them) or lets them wait in the listen
// backlog until a session ends. A stop on the user-interface thread keeps serving the sessions'
// pending SendMessage calls while it waits, so a session blocked on the user-interface thread
// can never deadlock it.

#include "CSocket.h"

#include <atomic>
#include <condition_variable>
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

    enum class WhenFull {
        Refuse, // accept and hand to RefuseSession, then close
        Wait,   // accept nothing until a session has ended; the backlog holds the peers
    };

    // Listens on address:port (port 0 = a free port) and starts the accept thread.
    bool Start(const std::string& address, uint16_t port, size_t maxSessions, int backlog = 16,
               WhenFull whenFull = WhenFull::Refuse);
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
    // With WhenFull::Wait: blocks while the limit is reached; false once the stop begins.
    bool WaitForRoom();
    size_t LiveSessions() const; // m_mutex held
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
    WhenFull m_whenFull = WhenFull::Refuse;
    mutable std::mutex m_mutex;
    std::condition_variable m_sessionEnded; // with m_mutex: a session ended or the stop began
    std::list<std::unique_ptr<Session>> m_sessions;
};

// Waits for a thread to end; on the user-interface thread it serves pending sends meanwhile.
void JoinServing(std::thread& thread, const std::atomic<bool>& finished);

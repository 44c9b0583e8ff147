#pragma once
// Shared base of the TCP services: one accept thread, one thread per session, a session limit,
// the allowed peers (a refused peer is reset at its accept, before a byte is read or sent), a bind
// that may be retried in the background until the address can be bound, and a stop that closes
// every socket, wakes and joins every thread. At the limit a service either refuses further
// connections (accepts and closes them) or lets them wait in the listen backlog until a session
// ends. A stop on the user-interface thread keeps serving the sessions' pending SendMessage calls
// while it waits, so a session blocked on the user-interface thread can never deadlock it.

#include "CPeerGate.h"
#include "CSocket.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class CTcpServer {
public:
    static constexpr std::chrono::milliseconds BIND_RETRY{1000};
    // The pause after an accept that failed for want of descriptors or memory.
    static constexpr std::chrono::milliseconds ACCEPT_RETRY{100};

    // `name` names the service in the trace; its peers are the settings profile's allowed ones.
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
    // Like Start; when the address can not be bound (taken, or not yet on the host), tries again
    // every BIND_RETRY in the background until it listens or the stop. True when listening now.
    bool Open(const std::string& address, uint16_t port, size_t maxSessions, int backlog = 16,
              WhenFull whenFull = WhenFull::Refuse);
    // Ends the bind's retries, the listener and every session.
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
    // Called on the retry's thread when a bind that failed at the start succeeds.
    virtual void ListeningAfterRetry() {}

private:
    struct Session {
        CSocket socket;
        std::thread thread;
        std::atomic<bool> finished{false};
    };

    struct Place {
        std::string address;
        uint16_t port;
        size_t maxSessions;
        int backlog;
        WhenFull whenFull;
    };

    bool Listen(const Place& place, bool traceFailure);
    void RetryBind(const Place& place);
    void EndBindRetry();
    void AcceptLoop();
    // With WhenFull::Wait: blocks while the limit is reached; false once the stop begins.
    bool WaitForRoom();
    // After a failed accept: waits ACCEPT_RETRY; false once the stop begins.
    bool WaitAfterAcceptError(int error);
    size_t LiveSessions() const; // m_mutex held
    void StartSession(CSocket client);
    void ReapFinishedSessions();

    std::string m_name;
    CPeerGate m_peers;
    CSocket m_listener;
    std::thread m_acceptThread;
    std::atomic<bool> m_acceptFinished{true};
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stop{false};
    bool m_acceptFailing = false; // accept thread: an accept failed and none has succeeded since
    std::atomic<uint16_t> m_port{0};  // set by a retry's bind
    size_t m_maxSessions = 0;
    WhenFull m_whenFull = WhenFull::Refuse;
    mutable std::mutex m_mutex;
    std::condition_variable m_sessionEnded; // with m_mutex: a session ended or the stop began
    std::list<std::unique_ptr<Session>> m_sessions;

    std::thread m_bindRetry;
    std::mutex m_retryMutex;
    std::condition_variable m_retryWake;  // with m_retryMutex: the retries end
    bool m_retryEnd = false;              // m_retryMutex held
};

// Waits for a thread to end; on the user-interface thread it serves pending sends meanwhile.
void JoinServing(std::thread& thread, const std::atomic<bool>& finished);

/*
 * Runs the accept loop on one thread and each accepted connection on a thread of its own. Sessions
 * live in m_sessions as owned records. Each record's finished flag, set under m_mutex, lets the
 * accept loop count live sessions and reap ended ones, and wakes it through m_sessionEnded. Stop
 * sets m_stop and shuts every socket down, then joins the accept thread before the sessions, so
 * the list no longer changes while it is walked.
 */
#include "CTcpServer.h"

#include "basalt.h"

#include <sys/socket.h>

#include <cerrno>

CTcpServer::CTcpServer(std::string name) : m_name(std::move(name)) {}

CTcpServer::~CTcpServer()
{
    Stop();
}

bool CTcpServer::Start(const std::string& address, uint16_t port, size_t maxSessions, int backlog, WhenFull whenFull)
{
    if (m_running)
        return true;
    m_listener = CSocket::Listen(address, port, backlog);
    if (!m_listener.IsOpen()) {
        TRACE("%s: can not listen on %s:%u (errno %d)\n", m_name.c_str(), address.c_str(), port, errno);
        return false;
    }
    // With port 0 this is the port the system chose.
    m_port = m_listener.LocalPort();
    m_maxSessions = maxSessions;
    m_whenFull = whenFull;
    // Reset here so a server stopped earlier can start again.
    m_stop = false;
    m_running = true;
    m_acceptFinished = false;
    m_acceptThread = std::thread([this] {
        AcceptLoop();
        // Set as the thread's last step, so JoinServing can tell when the join will not block.
        m_acceptFinished = true;
    });
    return true;
}

void CTcpServer::Stop()
{
    if (!m_acceptThread.joinable() && m_sessions.empty())
        return;
    m_stop = true;
    m_listener.Shutdown();
    {
        // Under the lock, so an accept thread waiting for room sees the stop.
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& session : m_sessions)
            session->socket.Shutdown();
    }
    m_sessionEnded.notify_all();
    if (m_acceptThread.joinable())
        JoinServing(m_acceptThread, m_acceptFinished);
    // The accept thread is gone, so the list no longer grows.
    for (auto& session : m_sessions)
        if (session->thread.joinable())
            JoinServing(session->thread, session->finished);
    m_sessions.clear();
    m_listener.Close();
    m_running = false;
}

size_t CTcpServer::SessionCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return LiveSessions();
}

size_t CTcpServer::LiveSessions() const
{
    size_t live = 0;
    for (auto& session : m_sessions)
        live += session->finished ? 0 : 1;
    return live;
}

bool CTcpServer::WaitForRoom()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Wakes on a session's end or on Stop, both notified through m_sessionEnded.
    m_sessionEnded.wait(lock, [this] { return m_stop || LiveSessions() < m_maxSessions; });
    return !m_stop;
}

void CTcpServer::AcceptLoop()
{
    while (!m_stop) {
        ReapFinishedSessions();
        if (m_whenFull == WhenFull::Wait && !WaitForRoom())
            break;
        // The short wait keeps m_stop checked even when no peer connects; 0 means no peer is
        // waiting.
        int ready = m_listener.WaitReadable(200);
        if (m_stop || ready < 0)
            break;
        if (ready == 0)
            continue;
        int fd = ::accept4(m_listener.Fd(), nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == ECONNABORTED)
                continue;
            TRACE("%s: accept error %d\n", m_name.c_str(), errno);
            break;
        }
        CSocket client(fd);
        // Only sessions not yet finished count toward the limit, so one whose thread is still
        // ending does not block a new peer.
        if (m_whenFull == WhenFull::Refuse && SessionCount() >= m_maxSessions) {
            RefuseSession(client);
            continue;
        }
        StartSession(std::move(client));
    }
}

void CTcpServer::StartSession(CSocket client)
{
    auto session = std::make_unique<Session>();
    Session* raw = session.get();
    raw->socket = std::move(client);
    std::lock_guard<std::mutex> lock(m_mutex);
    // A stop already begun starts no session; the peer's socket goes with the unused record.
    if (m_stop)
        return;
    // raw outlives the thread, because every removal from m_sessions joins the thread before its
    // record is destroyed.
    raw->thread = std::thread([this, raw] {
        RunSession(raw->socket);
        // Counted as ended before the peer sees the close, so a peer that connects again at once
        // is not refused for the session limit, and a waiting accept goes on at once.
        {
            std::lock_guard<std::mutex> sessionsLock(m_mutex);
            raw->finished = true;
        }
        m_sessionEnded.notify_all();
        raw->socket.Shutdown();
    });
    m_sessions.push_back(std::move(session));
}

void CTcpServer::ReapFinishedSessions()
{
    // Records are moved out under the lock and joined after it is released, so no join holds
    // m_mutex.
    std::list<std::unique_ptr<Session>> done;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_sessions.begin(); it != m_sessions.end();) {
            if ((*it)->finished) {
                done.push_back(std::move(*it));
                it = m_sessions.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& session : done)
        session->thread.join();
}

void JoinServing(std::thread& thread, const std::atomic<bool>& finished)
{
    // On the user-interface thread the wait serves pending sends until the session is finished, so
    // a session blocked on that thread can end; the join then waits only for its last steps.
    if (a_IsUiThread())
        a_WaitServing([&] { return finished.load(); });
    thread.join();
}

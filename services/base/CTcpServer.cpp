#include "CTcpServer.h"

#include "basalt.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <utility>

namespace {

// A refused peer's connection ends with a reset: nothing is sent and nothing waits in TIME_WAIT.
void Reset(CSocket& peer)
{
    const linger resetAtClose{1, 0};
    ::setsockopt(peer.Fd(), SOL_SOCKET, SO_LINGER, &resetAtClose, sizeof resetAtClose);
    peer.Close();
}

}  // namespace

CTcpServer::CTcpServer(std::string name) : m_name(std::move(name)), m_peers(m_name) {}

CTcpServer::~CTcpServer()
{
    Stop();
}

bool CTcpServer::Start(const std::string& address, uint16_t port, size_t maxSessions, int backlog, WhenFull whenFull)
{
    return Listen({address, port, maxSessions, backlog, whenFull}, true);
}

bool CTcpServer::Open(const std::string& address, uint16_t port, size_t maxSessions, int backlog, WhenFull whenFull)
{
    const Place place{address, port, maxSessions, backlog, whenFull};
    if (Listen(place, true) || m_bindRetry.joinable())
        return m_running;
    m_retryEnd = false;
    m_bindRetry = std::thread(&CTcpServer::RetryBind, this, place);
    return false;
}

// Only the first failure is traced; the retry's success is.
void CTcpServer::RetryBind(const Place& place)
{
    std::unique_lock<std::mutex> lock(m_retryMutex);
    while (!m_retryWake.wait_for(lock, BIND_RETRY, [this] { return m_retryEnd; })) {
        lock.unlock();
        const bool listening = Listen(place, false);
        lock.lock();
        if (listening) {
            TRACE("%s: listening on %s:%u\n", m_name.c_str(), place.address.c_str(), place.port);
            ListeningAfterRetry();
            return;
        }
    }
}

// The retry thread never waits for the user-interface thread: the join waits at most one bind.
void CTcpServer::EndBindRetry()
{
    {
        std::lock_guard<std::mutex> lock(m_retryMutex);
        m_retryEnd = true;
    }
    m_retryWake.notify_all();
    if (m_bindRetry.joinable())
        m_bindRetry.join();
}

bool CTcpServer::Listen(const Place& place, bool traceFailure)
{
    if (m_running)
        return true;
    m_listener = CSocket::Listen(place.address, place.port, place.backlog);
    if (!m_listener.IsOpen()) {
        if (traceFailure)
            TRACE("%s: can not listen on %s:%u (errno %d)\n", m_name.c_str(), place.address.c_str(), place.port,
                  errno);
        return false;
    }
    m_port = m_listener.LocalPort();
    m_maxSessions = place.maxSessions;
    m_whenFull = place.whenFull;
    m_stop = false;
    m_running = true;
    m_acceptFinished = false;
    m_acceptThread = std::thread([this] {
        AcceptLoop();
        m_acceptFinished = true;
    });
    return true;
}

void CTcpServer::Stop()
{
    EndBindRetry();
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
    m_sessionEnded.wait(lock, [this] { return m_stop || LiveSessions() < m_maxSessions; });
    return !m_stop;
}

void CTcpServer::AcceptLoop()
{
    while (!m_stop) {
        ReapFinishedSessions();
        if (m_whenFull == WhenFull::Wait && !WaitForRoom())
            break;
        int ready = m_listener.WaitReadable(200);
        if (m_stop)
            break;
        if (ready < 0 && !WaitAfterAcceptError(errno))
            break;
        if (ready <= 0)
            continue;
        sockaddr_in peer{};
        socklen_t peerSize = sizeof peer;
        int fd = ::accept4(m_listener.Fd(), reinterpret_cast<sockaddr*>(&peer), &peerSize, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno != EINTR && errno != EAGAIN && errno != ECONNABORTED && !WaitAfterAcceptError(errno))
                break;
            continue;
        }
        if (std::exchange(m_acceptFailing, false))
            TRACE("%s: accepting again\n", m_name.c_str());
        CSocket client(fd);
        if (!m_peers.Admit(peer)) {
            Reset(client);
            continue;
        }
        if (m_whenFull == WhenFull::Refuse && SessionCount() >= m_maxSessions) {
            RefuseSession(client);
            continue;
        }
        StartSession(std::move(client));
    }
}

// Out of descriptors or memory (EMFILE, ENFILE, ENOBUFS, ENOMEM), the peer waits in the backlog,
// which reads as ready at once: the loop pauses before it tries again. Only the stop ends it.
// Traced once until an accept succeeds.
bool CTcpServer::WaitAfterAcceptError(int error)
{
    if (!std::exchange(m_acceptFailing, true))
        TRACE("%s: accept error %d, trying again every %lld ms\n", m_name.c_str(), error,
              static_cast<long long>(ACCEPT_RETRY.count()));
    std::unique_lock<std::mutex> lock(m_mutex);
    return !m_sessionEnded.wait_for(lock, ACCEPT_RETRY, [this] { return m_stop.load(); });
}

void CTcpServer::StartSession(CSocket client)
{
    auto session = std::make_unique<Session>();
    Session* raw = session.get();
    raw->socket = std::move(client);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stop)
        return;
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
    if (a_IsUiThread())
        a_WaitServing([&] { return finished.load(); });
    thread.join();
}

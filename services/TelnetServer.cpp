#include "TelnetServer.h"

#include "TelnetCommand.h"
#include "TelnetCommandWindow.h"
#include "TelnetLineEditor.h"
#include "TelnetSessionLink.h"
#include "basalt.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>

namespace {

const char kBanner[] = "\r\n*********************\r\nWelcome to Kelo\r\n*********************\r\n";
constexpr size_t kReceiveSize = 4096;
// Sessions look at the stop flag at least this often while they wait for input.
constexpr int kPollMs = 200;

void SetTimeout(const CSocket& socket, int option, std::chrono::milliseconds timeout)
{
    timeval limit{};
    limit.tv_sec = time_t(timeout.count() / 1000);
    limit.tv_usec = suseconds_t(timeout.count() % 1000 * 1000);
    setsockopt(socket.Fd(), SOL_SOCKET, option, &limit, sizeof limit);
}

void SetSendTimeout(const CSocket& socket, std::chrono::seconds timeout)
{
    SetTimeout(socket, SO_SNDTIMEO, timeout);
}

void SetReceiveTimeout(const CSocket& socket, std::chrono::milliseconds timeout)
{
    SetTimeout(socket, SO_RCVTIMEO, timeout);
}

}  // namespace

TelnetServer::TelnetServer(HOSTINFO* root, std::chrono::seconds idleTimeout, const ConsoleProject* project)
    : CTcpServer("telnet"), m_root(root), m_idleTimeout(idleTimeout),
      m_commands(std::make_unique<TelnetCommandWindow>(root, project))
{
}

TelnetServer::~TelnetServer()
{
    Close();
}

bool TelnetServer::Open(const std::string& address, uint16_t port, size_t maxSessions)
{
    m_address = address;
    m_wantedPort = port;
    m_maxSessions = maxSessions;
    m_closing = false;
    if (TryListen())
        return true;
    m_bindRetry = std::thread(&TelnetServer::RetryBind, this);
    return false;
}

bool TelnetServer::TryListen()
{
    if (Start(m_address, m_wantedPort, m_maxSessions))
        return true;
    TRACE("(1) Telnetthread Windows Sockets error %d: Couldn't bind socket\n", errno);
    return false;
}

void TelnetServer::RetryBind()
{
    std::unique_lock<std::mutex> lock(m_retryMutex);
    while (!m_retryWake.wait_for(lock, BIND_RETRY, [this] { return m_closing.load(); })) {
        lock.unlock();
        bool listening = TryListen();
        lock.lock();
        if (listening)
            return;
    }
}

void TelnetServer::Close()
{
    {
        std::lock_guard<std::mutex> lock(m_retryMutex);
        m_closing = true;
    }
    m_retryWake.notify_all();
    // The retry thread never waits for the user-interface thread: at most one bind attempt.
    if (m_bindRetry.joinable())
        m_bindRetry.join();
    // Sessions waiting for a line's return end at once, as do those blocked on their sockets.
    if (m_commands)
        m_commands->GiveBackAll();
    Stop();
    m_commands.reset();
}

void TelnetServer::RefuseSession(CSocket& client)
{
    TRACE("telnet: session limit reached, connection from %s closed\n", client.PeerAddress().c_str());
}

size_t TelnetServer::WaitingLines() const
{
    return m_commands ? m_commands->Waiting() : 0;
}

void TelnetServer::RunSession(CSocket& client)
{
    TRACE("telnet accepting %s\n", client.PeerAddress().c_str());
    SetSendTimeout(client, SEND_TIMEOUT);
    if (!client.SendAll(kBanner, sizeof kBanner - 1))
        return;
    auto link = std::make_shared<TelnetSessionLink>();
    Converse(client, link);
    // However the session ended, a line of it still queued does not run.
    m_commands->Withdraw(*link);
}

void TelnetServer::Converse(const CSocket& client, const std::shared_ptr<TelnetSessionLink>& link)
{
    TelnetLineEditor editor;
    char buffer[kReceiveSize];
    auto lastInput = std::chrono::steady_clock::now();
    // One blocking receive per turn: it returns with data, at the stop (which shuts the socket
    // down) or after the poll time, when the stop flag and the idle time are looked at.
    SetReceiveTimeout(client, std::chrono::milliseconds(kPollMs));
    while (!Closing()) {
        const ssize_t received = ::recv(client.Fd(), buffer, sizeof buffer, 0);
        if (Closing())
            return;
        if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (std::chrono::steady_clock::now() - lastInput >= m_idleTimeout) {
                TRACE("Timeout, leaving...\n");
                return;
            }
            continue;
        }
        if (received < 0 && errno == EINTR)
            continue;
        if (received < 0) {
            TRACE("Telnetthread Windows Sockets error %d: Couldn't read on socket\n", errno);
            return;
        }
        if (received == 0) {
            TRACE("Connection closed by foreign host\n");
            return;
        }
        lastInput = std::chrono::steady_clock::now();
        bool open = true;
        editor.Feed(buffer, size_t(received), [&](const std::string& line, bool overlong) {
            open = open && RunLine(client, link, line, overlong);
        });
        if (!open)
            return;
    }
}

// The line runs on the user-interface thread; its reply goes out from here before the next line
// is handed over, so the replies keep the order of the lines.
bool TelnetServer::RunLine(const CSocket& client, const std::shared_ptr<TelnetSessionLink>& link,
                           const std::string& line, bool overlong)
{
    if (overlong) {
        TRACE("telnet: line over %zu bytes discarded\n", TelnetLineEditor::LINE_LIMIT);
    } else {
        if (Closing())
            return false;  // the console is stopping
        link->Hand(line);
        if (!m_commands->Queue(link) || !AwaitReturn(*link))
            return false;
    }
    if (client.SendAll(overlong ? TelnetReplyLine(link->State()) : link->ReplyText()))
        return true;
    TRACE("telnet: the client takes no reply, leaving\n");
    return false;
}

// False when the line came back unanswered or the console stops meanwhile.
bool TelnetServer::AwaitReturn(TelnetSessionLink& link)
{
    while (!link.AwaitReturn(std::chrono::milliseconds(kPollMs)))
        if (Closing())
            return false;
    return link.Answered();
}

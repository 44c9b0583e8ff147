#include "TelnetServer.h"

#include "ConsoleClock.h"
#include "ConsoleLoginGate.h"
#include "ConsoleLoginLine.h"
#include "ConsoleSessionBound.h"
#include "TelnetCommand.h"
#include "TelnetCommandWindow.h"
#include "TelnetLineEditor.h"
#include "TelnetSessionLink.h"
#include "basalt.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <string.h>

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

TelnetServer::TelnetServer(HOSTINFO* root, std::chrono::seconds idleTimeout, TelnetLogin login,
                           const ConsoleProject* project, std::shared_ptr<ConsoleSessionBound> bound)
    : CTcpServer("telnet"), m_root(root), m_idleTimeout(idleTimeout), m_login(std::move(login)), m_bound(std::move(bound)),
      m_commands(std::make_unique<TelnetCommandWindow>(root, m_login.required ? m_login.accounts.get() : nullptr,
                                                       project))
{
    if (!m_login.clock)
        m_login.clock = std::make_shared<SteadyConsoleClock>();
}

TelnetServer::~TelnetServer()
{
    Close();
}

bool TelnetServer::Open(const std::string& address, uint16_t port, size_t maxSessions)
{
    m_closing = false;
    if (CTcpServer::Open(address, port, maxSessions))
        return true;
    TRACE("(1) Telnetthread Windows Sockets error %d: Couldn't bind socket\n", errno);
    return false;
}

void TelnetServer::Close()
{
    m_closing = true;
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
    ConsoleSessionBound::Place place = m_bound ? m_bound->Take() : ConsoleSessionBound::Place();
    if (m_bound && !place) {
        RefuseSession(client);
        return;
    }
    Guarded guarded{client.PeerAddress(), false, m_login.clock->Now()};
    if (m_login.required && !Admit(guarded.peer))
        return;
    TRACE("telnet accepting %s\n", guarded.peer.c_str());
    auto link = std::make_shared<TelnetSessionLink>();
    link->State().loginRequired = m_login.required;
    SetSendTimeout(client, SEND_TIMEOUT);
    if (client.SendAll(kBanner, sizeof kBanner - 1))
        Converse(client, link, guarded);
    // However the session ended, a line of it still queued does not run.
    m_commands->Withdraw(*link);
    if (m_login.required)
        m_guard.Left(guarded.peer, guarded.loggedIn);
}

// A refused address and one that holds its sessions without a login are closed before the
// banner, untraced: a flood of them must not fill the log.
bool TelnetServer::Admit(const std::string& peer)
{
    return m_guard.Admit(peer, m_login.clock->Now()) == ConsoleGuard::Admission::Admitted;
}

bool TelnetServer::OutOfTime(const Guarded& guarded) const
{
    return m_login.required && !guarded.loggedIn && m_login.clock->Now() - guarded.since >= ConsoleGuard::LOGIN_TIME;
}

void TelnetServer::Converse(const CSocket& client, const std::shared_ptr<TelnetSessionLink>& link, Guarded& guarded)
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
        if (OutOfTime(guarded)) {
            TRACE("telnet: no login from %s within %lld s, leaving\n", guarded.peer.c_str(),
                  static_cast<long long>(ConsoleGuard::LOGIN_TIME.count()));
            return;
        }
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
            open = open && RunLine(client, link, line, overlong, guarded);
        });
        explicit_bzero(buffer, size_t(received));  // it may have held a password
        if (!open)
            return;
    }
}

// The line runs on the user-interface thread; its reply goes out from here before the next line
// is handed over, so the replies keep the order of the lines.
bool TelnetServer::RunLine(const CSocket& client, const std::shared_ptr<TelnetSessionLink>& link,
                           const std::string& line, bool overlong, Guarded& guarded)
{
    std::string reply;
    if (overlong) {
        TRACE("telnet: line over %zu bytes discarded\n", TelnetLineEditor::LINE_LIMIT);
        reply = TelnetReplyLine(link->State());
    } else {
        if (Closing())
            return false;  // the console is stopping
        if (!Answer(link, line, guarded, reply))
            return false;
    }
    if (client.SendAll(reply))
        return true;
    TRACE("telnet: the client takes no reply, leaving\n");
    return false;
}

bool TelnetServer::Answer(const std::shared_ptr<TelnetSessionLink>& link, const std::string& line, Guarded& guarded,
                          std::string& reply)
{
    // A refused address's logins are not checked: the session ends unanswered, so that no answer
    // comes to a guess that was never tried.
    if (m_login.required && IsConsoleLogin(line) && m_guard.Refused(guarded.peer, m_login.clock->Now()))
        return false;
    link->Hand(line);
    if (!m_commands->Queue(link) || !AwaitReturn(*link))
        return false;
    reply = link->ReplyText();
    if (m_login.required)
        Account(*link, guarded, link->Login().failed);
    return true;
}

void TelnetServer::Account(TelnetSessionLink& link, Guarded& guarded, bool failed)
{
    const bool loggedIn = link.State().user.has_value();
    if (loggedIn != guarded.loggedIn) {
        guarded.loggedIn = loggedIn;
        guarded.since = m_login.clock->Now();
        if (loggedIn) {
            TRACE("telnet: %s logged in as %s\n", guarded.peer.c_str(), link.State().user->name.c_str());
            m_guard.LoggedIn(guarded.peer);
        } else {
            TRACE("telnet: %s logged out: the user's password changed or left the project\n", guarded.peer.c_str());
            m_guard.LoggedOut(guarded.peer);
        }
    }
    if (!failed)
        return;
    if (m_guard.Failed(guarded.peer, m_login.clock->Now()))
        TRACE("telnet: %zu failed logins from %s within %lld s, the address is refused for %lld s\n",
              ConsoleGuard::FAILURES, guarded.peer.c_str(), static_cast<long long>(ConsoleGuard::WINDOW.count()),
              static_cast<long long>(ConsoleGuard::REFUSAL.count()));
    m_login.clock->Pause(ConsoleGuard::FAILURE_DELAY, [this] { return Closing(); });
}

// False when the line came back unanswered or the console stops meanwhile.
bool TelnetServer::AwaitReturn(TelnetSessionLink& link)
{
    while (!link.AwaitReturn(std::chrono::milliseconds(kPollMs)))
        if (Closing())
            return false;
    return link.Answered();
}

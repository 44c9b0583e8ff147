#include "TelnetServer.h"

#include "ConsoleLoginGate.h"
#include "ConsoleLoginLine.h"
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
                           const ConsoleProject* project)
    : CTcpServer("telnet"), m_root(root), m_idleTimeout(idleTimeout), m_login(std::move(login)),
      m_commands(std::make_unique<TelnetCommandWindow>(root, m_login.required ? m_login.accounts.get() : nullptr,
                                                       project))
{
    if (!m_login.guard)
        m_login.guard = std::make_shared<PasswordDoorGuard>();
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
    if (!m_login.required) {
        const ConsoleSessionPlaces::Place place = m_login.places ? m_login.places->Take() : ConsoleSessionPlaces::Place();
        if (m_login.places && !place)
            RefuseSession(client);
        else
            Serve(client, nullptr);
        return;
    }
    // A refused address and one that holds its sessions without a login are closed before the
    // banner; the guard traces them at most once a minute, so a flood of them can't fill the log.
    PasswordDoorGuard::Session session =
        m_login.guard->Admit(PasswordDoorGuard::Room::Console, "telnet", client.PeerAddress());
    if (session)
        Serve(client, &session);
}

void TelnetServer::Serve(const CSocket& client, Guarded guarded)
{
    TRACE("telnet accepting %s\n", client.PeerAddress().c_str());
    auto link = std::make_shared<TelnetSessionLink>();
    link->State().loginRequired = m_login.required;
    SetSendTimeout(client, SEND_TIMEOUT);
    if (client.SendAll(kBanner, sizeof kBanner - 1))
        Converse(client, link, guarded);
    // However the session ended, a line of it still queued does not run.
    m_commands->Withdraw(*link);
}

bool TelnetServer::OutOfTime(Guarded guarded) const
{
    return guarded && guarded->OutOfTime();
}

void TelnetServer::Converse(const CSocket& client, const std::shared_ptr<TelnetSessionLink>& link, Guarded guarded)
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
            TRACE("telnet: no login from %s within %lld s, leaving\n", guarded->Address().c_str(),
                  static_cast<long long>(PasswordDoorGuard::LOGIN_TIME.count()));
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
                           const std::string& line, bool overlong, Guarded guarded)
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

bool TelnetServer::Answer(const std::shared_ptr<TelnetSessionLink>& link, const std::string& line, Guarded guarded,
                          std::string& reply)
{
    // A login is counted before it is checked. One the address's budget holds no place for is
    // not checked: the session ends unanswered, so that no answer comes to a guess never tried.
    std::optional<PasswordDoorGuard::Guess> guess;
    if (guarded && IsConsoleLogin(line)) {
        guess.emplace(guarded->Reserve());
        if (!guess->Granted())
            return false;
    }
    link->Hand(line);
    if (!m_commands->Queue(link) || !AwaitReturn(*link))
        return false;
    reply = link->ReplyText();
    return !guarded || Account(*link, *guarded, guess ? &*guess : nullptr, reply);
}

bool TelnetServer::Account(TelnetSessionLink& link, PasswordDoorGuard::Session& guarded,
                           PasswordDoorGuard::Guess* guess, std::string& reply)
{
    TelnetSessionState& state = link.State();
    if (guess && link.Login().failed) {
        guess->Failed([this] { return Closing(); });
        return true;
    }
    if (guess)
        guess->Passed();
    const bool loggedIn = state.user.has_value();
    if (loggedIn == guarded.LoggedIn())
        return true;
    if (!loggedIn) {
        TRACE("telnet: %s logged out: the user's password changed or left the project\n", guarded.Address().c_str());
        return guarded.LogOut();
    }
    if (!guarded.LogIn(state.user->administrator)) {
        // No room for it: the session stays without a login.
        state = TelnetSessionState{};
        state.loginRequired = true;
        reply = ConsoleLoginReply(false);
        return true;
    }
    TRACE("telnet: %s logged in as %s\n", guarded.Address().c_str(), state.user->name.c_str());
    return true;
}

// False when the line came back unanswered or the console stops meanwhile.
bool TelnetServer::AwaitReturn(TelnetSessionLink& link)
{
    while (!link.AwaitReturn(std::chrono::milliseconds(kPollMs)))
        if (Closing())
            return false;
    return link.Answered();
}

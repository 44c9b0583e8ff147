/*
 * Runs the SSH console on the sockets the TCP base accepts. When a count of places is given, each
 * session first takes one; it then runs as an SshSession that accepts through the server's one
 * libssh bind and hands its lines to the command window, waiting for each answer in short polls so
 * that a close is noticed.
 */
#include "SshServer.h"

#include "SshAuthorizedKeys.h"
#include "SshSession.h"
#include "TelnetCommandWindow.h"
#include "TelnetSessionLink.h"
#include "basalt.h"

#include <cerrno>

namespace {

// Sessions look at the stop flag at least this often while a line is out.
constexpr std::chrono::milliseconds kPoll{200};

}  // namespace

SshServer::SshServer(HOSTINFO* root, std::chrono::seconds idleTimeout, TelnetLogin login, SshKeys keys,
                     const ConsoleProject* project)
    : CTcpServer("ssh"), m_idleTimeout(idleTimeout), m_login(std::move(login)),
      m_authorized(std::move(keys.authorized)), m_bind(ssh_bind_new()),
      m_commands(std::make_unique<TelnetCommandWindow>(root, m_login.accounts.get(), project))
{
    // Without a given guard the server makes its own, so Guard always has one to return.
    if (!m_login.guard)
        m_login.guard = std::make_shared<PasswordDoorGuard>();
    // The bind owns the key from here on.
    if (m_bind && keys.host)
        ssh_bind_options_set(m_bind.get(), SSH_BIND_OPTIONS_IMPORT_KEY, keys.host.release());
}

SshServer::~SshServer()
{
    Close();
}

bool SshServer::Open(const std::string& address, uint16_t port, size_t maxSessions)
{
    m_closing = false;
    if (CTcpServer::Open(address, port, maxSessions))
        return true;
    TRACE("ssh: can not listen on %s:%u (errno %d), retrying every second\n", address.c_str(), unsigned(port), errno);
    return false;
}

void SshServer::Close()
{
    // The flag is set first, so sessions waiting in RunLine leave at their next poll; queued lines
    // are given back before Stop ends the sessions, and the window is destroyed only after that.
    m_closing = true;
    if (m_commands)
        m_commands->GiveBackAll();
    Stop();
    m_commands.reset();
}

void SshServer::RefuseSession(CSocket& client)
{
    TRACE("ssh: session limit reached, connection from %s closed\n", client.PeerAddress().c_str());
}

void SshServer::RunSession(CSocket& client)
{
    // Without places every session runs; with them, a session that finds every place held is
    // refused. The place is held for the whole session and given back when it goes.
    const ConsoleSessionPlaces::Place place = m_login.places ? m_login.places->Take() : ConsoleSessionPlaces::Place();
    if (m_login.places && !place)
        RefuseSession(client);
    else
        SshSession(*this, client).Run();
}

bool SshServer::Accept(ssh_session session, int fd)
{
    // Sessions accept on their own threads, and the mutex keeps them from using the one bind at
    // the same time.
    std::lock_guard<std::mutex> lock(m_bindMutex);
    return m_bind && ssh_bind_accept_fd(m_bind.get(), session, fd) == SSH_OK;
}

bool SshServer::KeyListed(const std::string& user, ssh_key key) const
{
    // Without authorized keys no key is listed, so logins are by password only.
    return m_authorized && m_authorized->Lists(user, key);
}

bool SshServer::RunLine(const std::shared_ptr<TelnetSessionLink>& link, const std::string& line)
{
    if (Closing())
        return false;
    // The line is put on the link before it is queued; a refused queue returns false.
    link->Hand(line);
    if (!m_commands->Queue(link))
        return false;
    // Waits in 200 ms steps and leaves unanswered as soon as the server closes.
    while (!link->AwaitReturn(kPoll))
        if (Closing())
            return false;
    return link->Answered();
}

void SshServer::Withdraw(const TelnetSessionLink& link)
{
    m_commands->Withdraw(link);
}

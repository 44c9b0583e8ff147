#pragma once
// The console over SSH: libssh's server on the sockets the TCP base accepts (each peer admitted by
// the allowed peers before libssh reads a byte), one thread per session. Every session logs in as
// one of the project's users, by his password or by a key listed for him, and then speaks the
// console's line protocol with his rights: its lines run on the user-interface thread through the
// console's command window, as the telnet console's do.

#include "CTcpServer.h"
#include "PasswordDoorGuard.h"
#include "SshHandles.h"
#include "TelnetServer.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

class ConsoleProject;
class HOSTINFO;
class SshAuthorizedKeys;
class TelnetCommandWindow;
class TelnetSessionLink;

// What the SSH console serves with besides the console's own: its host key and the keys that log in.
struct SshKeys {
    SshKeyPtr host;
    std::shared_ptr<const SshAuthorizedKeys> authorized;  // none: logins by password only
};

class SshServer : public CTcpServer {
public:
    // A reply the client does not take within this time ends its session.
    static constexpr std::chrono::seconds SEND_TIMEOUT = TelnetServer::SEND_TIMEOUT;

    // Create, open and close on the user-interface thread. `login.accounts` are the users who may
    // log in (a login is always asked for: `login.required` is not looked at); `login.guard` is the
    // station's guard, whose console room the telnet console shares (one of the server's own when
    // none is given). The project, when given, outlives the server.
    SshServer(HOSTINFO* root, std::chrono::seconds idleTimeout, TelnetLogin login, SshKeys keys,
              const ConsoleProject* project = nullptr);
    ~SshServer() override;

    // Listens on address:port; true when listening now, false while it keeps retrying.
    bool Open(const std::string& address, uint16_t port, size_t maxSessions);
    // Sessions hand over no more lines; ends the retries, the listener and every session.
    void Close();

    // ---- for the sessions, on their threads -----------------------------------------------------

    bool Closing() const { return m_closing || StopRequested(); }
    std::chrono::seconds IdleTimeout() const { return m_idleTimeout; }
    PasswordDoorGuard& Guard() const { return *m_login.guard; }
    // Puts the libssh session on `fd` (a copy of the accepted socket's, which it then owns).
    bool Accept(ssh_session session, int fd);
    bool KeyListed(const std::string& user, ssh_key key) const;
    // Runs the link's line on the user-interface thread; false when it came back unanswered.
    bool RunLine(const std::shared_ptr<TelnetSessionLink>& link, const std::string& line);
    // A session that ends withdraws its line.
    void Withdraw(const TelnetSessionLink& link);

protected:
    void RunSession(CSocket& client) override;
    void RefuseSession(CSocket& client) override;

private:
    std::chrono::seconds m_idleTimeout;
    TelnetLogin m_login;
    std::shared_ptr<const SshAuthorizedKeys> m_authorized;
    std::mutex m_bindMutex;
    SshBindPtr m_bind;
    std::unique_ptr<TelnetCommandWindow> m_commands;
    std::atomic<bool> m_closing{false};
};

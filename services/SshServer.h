#pragma once
// The console over SSH: libssh's server on the sockets the TCP base accepts (each peer admitted by
// the allowed peers before libssh reads a byte), one thread per session. Every session logs in as
// one of the project's users, by his password or by a key listed for him, and then speaks the
// console's line protocol with his rights: its lines run on the user-interface thread through the
// console's command window, as the telnet console's do.

#include "CTcpServer.h"
#include "ConsoleGuard.h"
#include "SshHandles.h"
#include "TelnetServer.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

class ConsoleProject;
class ConsoleSessionBound;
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
    // log in (a login is always asked for: `login.required` is not looked at); `bound`, when given,
    // is the console's bound on sessions that the telnet console shares. The project, when given,
    // outlives the server.
    SshServer(HOSTINFO* root, std::chrono::seconds idleTimeout, TelnetLogin login, SshKeys keys,
              std::shared_ptr<ConsoleSessionBound> bound = nullptr, const ConsoleProject* project = nullptr);
    ~SshServer() override;

    // Listens on address:port; true when listening now, false while it keeps retrying.
    bool Open(const std::string& address, uint16_t port, size_t maxSessions);
    // Sessions hand over no more lines; ends the retries, the listener and every session.
    void Close();

    // ---- for the sessions, on their threads -----------------------------------------------------

    bool Closing() const { return m_closing || StopRequested(); }
    std::chrono::seconds IdleTimeout() const { return m_idleTimeout; }
    ConsoleClock& Clock() const { return *m_login.clock; }
    // Puts the libssh session on `fd` (a copy of the accepted socket's, which it then owns).
    bool Accept(ssh_session session, int fd);
    bool KeyListed(const std::string& user, ssh_key key) const;
    // Runs the link's line on the user-interface thread; false when it came back unanswered.
    bool RunLine(const std::shared_ptr<TelnetSessionLink>& link, const std::string& line);
    // A session that ends withdraws its line.
    void Withdraw(const TelnetSessionLink& link);

    // The guard against password guesses: a new session of `peer`; a password about to be checked
    // (false: the address is refused, the session ends unchecked); its outcome (a failure waits
    // out its delay here); a login and the session's end.
    bool Admit(const std::string& peer);
    bool BeginGuess(const std::string& peer);
    void EndGuess(const std::string& peer, bool failed);
    void LoggedIn(const std::string& peer);
    void Left(const std::string& peer, bool loggedIn);

protected:
    void RunSession(CSocket& client) override;
    void RefuseSession(CSocket& client) override;

private:
    std::chrono::seconds m_idleTimeout;
    TelnetLogin m_login;
    std::shared_ptr<const SshAuthorizedKeys> m_authorized;
    std::shared_ptr<ConsoleSessionBound> m_bound;
    std::mutex m_bindMutex;
    SshBindPtr m_bind;
    ConsoleGuard m_guard;
    std::unique_ptr<TelnetCommandWindow> m_commands;
    std::atomic<bool> m_closing{false};
};

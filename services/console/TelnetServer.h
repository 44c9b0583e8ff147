#pragma once
// The console's TCP service: the listener (retrying the bind every second while the port is
// taken), one thread per session with its line editor and its link to the user-interface
// thread, and the command window that runs the lines there. Each session sends its own replies.

#include "CTcpServer.h"
#include "ConsoleSessionPlaces.h"
#include "PasswordDoorGuard.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

class ConsoleAccounts;
class ConsoleProject;
class HOSTINFO;
class TelnetCommandWindow;
class TelnetSessionLink;

// The console's login: asked for or not, the project's users it checks against, and the
// station's guard of its password doors (one of the console's own when none is given).
struct TelnetLogin {
    bool required = false;
    std::shared_ptr<const ConsoleAccounts> accounts;
    std::shared_ptr<PasswordDoorGuard> guard;
    // Without a login: the places the telnet and SSH consoles share; none: only this door's bound.
    std::shared_ptr<ConsoleSessionPlaces> places;
};

class TelnetServer : public CTcpServer {
public:
    // A reply the client does not take within this time ends its session.
    static constexpr std::chrono::seconds SEND_TIMEOUT{10};

    // Create, open and close on the user-interface thread. The project, when given, outlives the
    // server: it gives the sessions' lines the project's layers.
    TelnetServer(HOSTINFO* root, std::chrono::seconds idleTimeout, TelnetLogin login = {},
                 const ConsoleProject* project = nullptr);
    ~TelnetServer() override;

    // Listens on address:port; true when listening now, false while it keeps retrying.
    bool Open(const std::string& address, uint16_t port, size_t maxSessions);
    // From here on sessions hand over no more lines; ends the retries, the listener and every
    // session. Lines still queued go back to their sessions unanswered.
    void Close();
    // Lines the sessions handed over that wait for the user-interface thread.
    size_t WaitingLines() const;

protected:
    void RunSession(CSocket& client) override;
    void RefuseSession(CSocket& client) override;

private:
    // A session's place with the guard; none where the console asks for no login.
    using Guarded = PasswordDoorGuard::Session*;

    void Serve(const CSocket& client, Guarded guarded);
    void Converse(const CSocket& client, const std::shared_ptr<TelnetSessionLink>& link, Guarded guarded);
    bool RunLine(const CSocket& client, const std::shared_ptr<TelnetSessionLink>& link, const std::string& line,
                 bool overlong, Guarded guarded);
    // A line's reply, run on the user-interface thread; false when it came back unanswered, or
    // when it is a login the address's guess budget holds no place for, which ends the session.
    bool Answer(const std::shared_ptr<TelnetSessionLink>& link, const std::string& line, Guarded guarded,
                std::string& reply);
    // After the line: the guard counts the guess, a login or a logout; a failure waits its delay
    // here. False when the session must end.
    bool Account(TelnetSessionLink& link, PasswordDoorGuard::Session& guarded, PasswordDoorGuard::Guess* guess,
                 std::string& reply);
    // A session that has not logged in within the login time ends.
    bool OutOfTime(Guarded guarded) const;
    bool AwaitReturn(TelnetSessionLink& link);
    bool Closing() const { return m_closing || StopRequested(); }

    HOSTINFO* m_root;
    std::chrono::seconds m_idleTimeout;
    TelnetLogin m_login;  // with a guard always
    std::unique_ptr<TelnetCommandWindow> m_commands;
    std::atomic<bool> m_closing{false};
};

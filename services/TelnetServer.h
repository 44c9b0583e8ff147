#pragma once
// The console's TCP service: the listener (retrying the bind every second while the port is
// taken), one thread per session with its line editor and its link to the user-interface
// thread, and the command window that runs the lines there. Each session sends its own replies.

#include "CTcpServer.h"
#include "ConsoleGuard.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

class ConsoleAccounts;
class ConsoleClock;
class ConsoleProject;
class ConsoleSessionBound;
class HOSTINFO;
class TelnetCommandWindow;
class TelnetSessionLink;

// The console's login: asked for or not, the project's users it checks against, and the clock
// of its guard against guesses (the steady clock when none is given).
struct TelnetLogin {
    bool required = false;
    std::shared_ptr<const ConsoleAccounts> accounts;
    std::shared_ptr<ConsoleClock> clock;
};

class TelnetServer : public CTcpServer {
public:
    // A reply the client does not take within this time ends its session.
    static constexpr std::chrono::seconds SEND_TIMEOUT{10};

    // Create, open and close on the user-interface thread. The project, when given, outlives the
    // server: it gives the sessions' lines the project's layers. `bound`, when given, is the
    // console's bound on sessions that its other doors share.
    TelnetServer(HOSTINFO* root, std::chrono::seconds idleTimeout, TelnetLogin login = {},
                 const ConsoleProject* project = nullptr, std::shared_ptr<ConsoleSessionBound> bound = nullptr);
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
    // What a session's thread keeps of its login for the guard.
    struct Guarded {
        std::string peer;
        bool loggedIn = false;
        ConsoleGuard::TimePoint since{};  // when the session began without a login
    };

    bool Admit(const std::string& peer);
    void Converse(const CSocket& client, const std::shared_ptr<TelnetSessionLink>& link, Guarded& guarded);
    bool RunLine(const CSocket& client, const std::shared_ptr<TelnetSessionLink>& link, const std::string& line,
                 bool overlong, Guarded& guarded);
    // A line's reply, run on the user-interface thread; false when it came back unanswered, or
    // when it is a login of a refused address, which ends the session.
    bool Answer(const std::shared_ptr<TelnetSessionLink>& link, const std::string& line, Guarded& guarded,
                std::string& reply);
    // After the line: the guard counts a login, a logout or a failure, which waits its delay here.
    void Account(TelnetSessionLink& link, Guarded& guarded, bool failed);
    // A session that has not logged in within the login time ends.
    bool OutOfTime(const Guarded& guarded) const;
    bool AwaitReturn(TelnetSessionLink& link);
    bool Closing() const { return m_closing || StopRequested(); }

    HOSTINFO* m_root;
    std::chrono::seconds m_idleTimeout;
    TelnetLogin m_login;
    std::shared_ptr<ConsoleSessionBound> m_bound;
    ConsoleGuard m_guard;
    std::unique_ptr<TelnetCommandWindow> m_commands;
    std::atomic<bool> m_closing{false};
};

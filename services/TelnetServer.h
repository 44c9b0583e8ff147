#pragma once
// The console's TCP service: the listener (retrying the bind every second while the port is
// taken), one thread per session with its line editor and its link to the user-interface
// thread, and the command window that runs the lines there. Each session sends its own replies.

#include "CTcpServer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class ConsoleProject;
class HOSTINFO;
class TelnetCommandWindow;
class TelnetSessionLink;

class TelnetServer : public CTcpServer {
public:
    static constexpr std::chrono::milliseconds BIND_RETRY{1000};
    // A reply the client does not take within this time ends its session.
    static constexpr std::chrono::seconds SEND_TIMEOUT{10};

    // Create, open and close on the user-interface thread. The project, when given, outlives the
    // server: it gives the sessions' lines the project's layers.
    TelnetServer(HOSTINFO* root, std::chrono::seconds idleTimeout, const ConsoleProject* project = nullptr);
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
    bool TryListen();
    void RetryBind();
    void Converse(const CSocket& client, const std::shared_ptr<TelnetSessionLink>& link);
    bool RunLine(const CSocket& client, const std::shared_ptr<TelnetSessionLink>& link, const std::string& line,
                 bool overlong);
    bool AwaitReturn(TelnetSessionLink& link);
    bool Closing() const { return m_closing || StopRequested(); }

    HOSTINFO* m_root;
    std::chrono::seconds m_idleTimeout;
    std::unique_ptr<TelnetCommandWindow> m_commands;
    std::atomic<bool> m_closing{false};

    std::string m_address;
    uint16_t m_wantedPort = 0;
    size_t m_maxSessions = 0;
    std::thread m_bindRetry;
    std::mutex m_retryMutex;
    std::condition_variable m_retryWake;
};

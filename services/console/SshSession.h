#pragma once
// One connection of the SSH console, on its own thread: the key exchange, the login as one of the
// project's users (his password, by the password method or one keyboard-interactive prompt, or a
// key listed for him; no other method), then one session channel that runs either a command (its
// lines are run and answered, then the channel closes) or a shell (lines until the client leaves,
// idles out or the console stops). Passwords are checked by the console's own login line on the
// user-interface thread, under the guard against guesses.

#include "PasswordDoorGuard.h"
#include "SshHandles.h"
#include "SshLineInput.h"
#include "TelnetLineEditor.h"

#include <libssh/callbacks.h>

#include <memory>
#include <optional>
#include <string>

class CSocket;
class SshServer;
class TelnetSessionLink;

class SshSession {
public:
    SshSession(SshServer& server, const CSocket& client);
    ~SshSession();
    SshSession(const SshSession&) = delete;
    SshSession& operator=(const SshSession&) = delete;

    // Serves the connection until it ends.
    void Run();

private:
    enum class Mode { None, Shell, Command };

    bool Start();
    // Messages until a channel asks for a shell or a command; false when the session ends first.
    bool Converse();
    void Interactive(ssh_message message);
    // True when the request was answered.
    bool ChannelRequest(ssh_message message);
    bool OutOfLoginTime() const;
    bool Stopping() const;

    static int OnMessage(ssh_session, ssh_message message, void* self);
    static int OnPassword(ssh_session, const char* user, const char* password, void* self);
    static int OnPublicKey(ssh_session, const char* user, ssh_key key, char state, void* self);
    bool CheckPassword(const std::string& user, const std::string& password);
    bool LogInByKey(const std::string& user);
    // The console logged the session's user in: he takes a logged-in place with the guard, or the
    // session ends. False then.
    bool Admitted();
    // Ends the session from within libssh's handling: nothing more is checked.
    void End();

    void ServeShell();
    void ServeCommand();
    void Finish();
    // Runs what the bytes complete; false once the session should end.
    bool Feed(const char* data, size_t size);
    bool RunLine(const std::string& line, bool overlong);
    bool Send(const std::string& text);

    SshServer& m_server;
    const CSocket& m_client;
    const std::string m_peer;
    std::optional<PasswordDoorGuard::Session> m_guarded;  // the session's place, from its admission
    bool m_loggedIn = false;
    bool m_ended = false;  // the guard refused a guess or a login: nothing more is checked
    std::string m_interactiveUser;
    Mode m_mode = Mode::None;
    bool m_terminal = false;
    std::string m_command;
    std::shared_ptr<TelnetSessionLink> m_link;
    TelnetLineEditor m_editor;
    SshLineInput m_input;
    ssh_server_callbacks_struct m_callbacks{};
    SshSessionPtr m_session;
    SshChannelPtr m_channel;  // freed before its session
};

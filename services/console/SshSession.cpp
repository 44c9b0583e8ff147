#include "SshSession.h"

#include "CSocket.h"
#include "ConsoleLoginLine.h"
#include "SshServer.h"
#include "TelnetCommand.h"
#include "TelnetSessionLink.h"
#include "WipedText.h"
#include "basalt.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr size_t kReceiveSize = 4096;
// The shell looks at the stop flag and the idle time at least this often.
constexpr int kPollMs = 200;
const char* const kPasswordPrompt = "Password: ";

void SetTimeout(ssh_session session, std::chrono::seconds timeout)
{
    long seconds = long(timeout.count());
    ssh_options_set(session, SSH_OPTIONS_TIMEOUT, &seconds);
}

}  // namespace

SshSession::SshSession(SshServer& server, const CSocket& client)
    : m_server(server), m_client(client), m_peer(client.PeerAddress()), m_link(std::make_shared<TelnetSessionLink>())
{
    m_link->State().loginRequired = true;
    m_callbacks.userdata = this;
    m_callbacks.auth_password_function = &SshSession::OnPassword;
    m_callbacks.auth_pubkey_function = &SshSession::OnPublicKey;
    ssh_callbacks_init(&m_callbacks);
}

SshSession::~SshSession()
{
    m_server.Withdraw(*m_link);
    m_channel.reset();
    if (m_session)
        ssh_disconnect(m_session.get());
    m_session.reset();
}

void SshSession::Run()
{
    if (!Start() || !Converse())
        return;
    SetTimeout(m_session.get(), SshServer::SEND_TIMEOUT);
    if (m_mode == Mode::Command)
        ServeCommand();
    else
        ServeShell();
}

// A refused address and one that holds its sessions without a login are closed before libssh reads
// a byte, untraced: a flood of them must not fill the log.
bool SshSession::Start()
{
    m_guarded.emplace(m_server.Guard().Admit(PasswordDoorGuard::Room::Console, "ssh", m_peer));
    if (!*m_guarded)
        return false;
    // Each reply goes out at once, as an interactive session's should.
    const int noDelay = 1;
    ::setsockopt(m_client.Fd(), IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    m_session.reset(ssh_new());
    const int fd = ::dup(m_client.Fd());
    if (!m_session || fd < 0 || !m_server.Accept(m_session.get(), fd)) {
        if (fd >= 0 && !m_session)
            ::close(fd);
        TRACE("ssh: session with %s could not start\n", m_peer.c_str());
        return false;
    }
    SetTimeout(m_session.get(), PasswordDoorGuard::LOGIN_TIME);
    // Set before the first message: with the server callbacks alone, libssh would answer every
    // message they do not take as refused.
    ssh_set_message_callback(m_session.get(), &SshSession::OnMessage, this);
    ssh_set_server_callbacks(m_session.get(), &m_callbacks);
    ssh_set_auth_methods(m_session.get(),
                         SSH_AUTH_METHOD_PASSWORD | SSH_AUTH_METHOD_PUBLICKEY | SSH_AUTH_METHOD_INTERACTIVE);
    if (ssh_handle_key_exchange(m_session.get()) != SSH_OK) {
        TRACE("ssh: key exchange with %s failed: %s\n", m_peer.c_str(), ssh_get_error(m_session.get()));
        return false;
    }
    TRACE("ssh accepting %s\n", m_peer.c_str());
    return true;
}

bool SshSession::OutOfLoginTime() const
{
    return !m_loggedIn && m_guarded->OutOfTime();
}

bool SshSession::Stopping() const
{
    return m_server.Closing();
}

void SshSession::End()
{
    m_ended = true;
    m_client.Shutdown();
}

// The session's packets are handled here until a channel asks for a shell or a command: the
// callbacks take the logins, OnMessage the rest.
bool SshSession::Converse()
{
    SshEventPtr event(ssh_event_new());
    if (!event || ssh_event_add_session(event.get(), m_session.get()) != SSH_OK)
        return false;
    bool open = true;
    while (open && m_mode == Mode::None) {
        open = ssh_event_dopoll(event.get(), kPollMs) != SSH_ERROR && !m_server.Closing() && !m_ended &&
               (ssh_get_status(m_session.get()) & (SSH_CLOSED | SSH_CLOSED_ERROR)) == 0;
        if (open && OutOfLoginTime()) {
            TRACE("ssh: no login from %s within %lld s, leaving\n", m_peer.c_str(),
                  static_cast<long long>(PasswordDoorGuard::LOGIN_TIME.count()));
            open = false;
        }
    }
    ssh_event_remove_session(event.get(), m_session.get());
    return open && m_mode != Mode::None;
}

// Before the login, the keyboard-interactive method (passwords and keys come through the
// callbacks); after it, the session channel and its requests; once the channel serves, nothing
// more. What is not taken is answered as refused (for an authentication: with the methods offered).
int SshSession::OnMessage(ssh_session, ssh_message message, void* self)
{
    auto* session = static_cast<SshSession*>(self);
    const int type = ssh_message_type(message);
    if (!session->m_loggedIn && type == SSH_REQUEST_AUTH &&
        ssh_message_subtype(message) == SSH_AUTH_METHOD_INTERACTIVE) {
        session->Interactive(message);
        return 0;
    }
    if (session->m_loggedIn && session->m_mode == Mode::None)
        return session->ChannelRequest(message) ? 0 : 1;
    return 1;
}

// One prompt for the password; its answer is checked as a password is.
void SshSession::Interactive(ssh_message message)
{
    if (!ssh_message_auth_kbdint_is_response(message)) {
        const char* user = ssh_message_auth_user(message);
        m_interactiveUser = user ? user : "";
        const char* prompts[] = {kPasswordPrompt};
        char echo[] = {0};
        ssh_message_auth_interactive_request(message, "", "", 1, prompts, echo);
        return;
    }
    const char* answer = ssh_userauth_kbdint_getnanswers(m_session.get()) == 1
                             ? ssh_userauth_kbdint_getanswer(m_session.get(), 0)
                             : nullptr;
    if (answer && CheckPassword(m_interactiveUser, answer))
        ssh_message_auth_reply_success(message, 0);
    else
        ssh_message_reply_default(message);
}

int SshSession::OnPassword(ssh_session, const char* user, const char* password, void* self)
{
    auto* session = static_cast<SshSession*>(self);
    return session->CheckPassword(user ? user : "", password ? password : "") ? SSH_AUTH_SUCCESS : SSH_AUTH_DENIED;
}

// Asked first whether a key would do (no signature yet), then with the key's signature verified.
int SshSession::OnPublicKey(ssh_session, const char* user, ssh_key key, char state, void* self)
{
    auto* session = static_cast<SshSession*>(self);
    const std::string name = user ? user : "";
    if (session->m_ended || !session->m_server.KeyListed(name, key))
        return SSH_AUTH_DENIED;
    if (state == SSH_PUBLICKEY_STATE_NONE)
        return SSH_AUTH_SUCCESS;
    if (state != SSH_PUBLICKEY_STATE_VALID)
        return SSH_AUTH_DENIED;
    return session->LogInByKey(name) ? SSH_AUTH_SUCCESS : SSH_AUTH_DENIED;
}

// The console's own login line, run where the project's users live. A guess the guard does not
// grant is not checked: the session ends.
bool SshSession::CheckPassword(const std::string& user, const std::string& password)
{
    if (m_ended || m_loggedIn)
        return false;
    PasswordDoorGuard::Guess guess = m_guarded->Reserve();
    if (!guess.Granted()) {
        guess.Failed([this] { return Stopping(); });
        End();
        return false;
    }
    // An empty password logs no one in here (a user without one logs in by key), and a name with
    // ',' does not fit the login line.
    const bool fits = !password.empty() && user.find(',') == std::string::npos;
    std::string line = fits ? ConsoleLoginLine::PREFIX + user + "," + password : "";
    const bool answered = !line.empty() && m_server.RunLine(m_link, line);
    Wipe(line);
    const bool passed = answered && m_link->State().user.has_value();
    if (passed)
        guess.Passed();
    else
        guess.Failed([this] { return Stopping(); });
    return passed && Admitted();
}

// A key is no password guess: it takes no guess of the budget.
bool SshSession::LogInByKey(const std::string& user)
{
    if (m_ended || m_loggedIn)
        return false;
    m_link->Login().keyUser = user;
    const bool passed = m_server.RunLine(m_link, std::string()) && m_link->State().user.has_value();
    m_link->Login().keyUser.clear();
    return passed && Admitted();
}

bool SshSession::Admitted()
{
    if (!m_guarded->LogIn(m_link->State().user->administrator)) {
        TRACE("ssh: %s: no room for another login of the address\n", m_peer.c_str());
        End();
        return false;
    }
    m_loggedIn = true;
    TRACE("ssh: %s logged in as %s\n", m_peer.c_str(), m_link->State().user->name.c_str());
    return true;
}

bool SshSession::ChannelRequest(ssh_message message)
{
    const int type = ssh_message_type(message);
    const int subtype = ssh_message_subtype(message);
    if (type == SSH_REQUEST_CHANNEL_OPEN && subtype == SSH_CHANNEL_SESSION && !m_channel) {
        m_channel.reset(ssh_message_channel_request_open_reply_accept(message));
        return m_channel != nullptr;
    }
    if (type != SSH_REQUEST_CHANNEL || !m_channel)
        return false;
    switch (subtype) {
    case SSH_CHANNEL_REQUEST_PTY:
        m_terminal = true;
        break;
    case SSH_CHANNEL_REQUEST_SHELL:
        m_mode = Mode::Shell;
        break;
    case SSH_CHANNEL_REQUEST_EXEC: {
        const char* command = ssh_message_channel_request_command(message);
        m_command = command ? command : "";
        m_mode = Mode::Command;
        break;
    }
    default:
        return false;
    }
    ssh_message_channel_request_reply_success(message);
    return true;
}

void SshSession::ServeCommand()
{
    if (Feed(m_command.data(), m_command.size()) && Feed("\n", 1))
        Finish();
}

// Every line is answered: the client learns that all went well, and the channel closes. The
// client then closes its side and leaves; until it has (or the send time passes), the connection
// stays, so that its last messages do not meet a closed socket.
void SshSession::Finish()
{
    ssh_channel_request_send_exit_status(m_channel.get(), 0);
    ssh_channel_send_eof(m_channel.get());
    ssh_channel_close(m_channel.get());
    SshEventPtr event(ssh_event_new());
    if (!event || ssh_event_add_session(event.get(), m_session.get()) != SSH_OK)
        return;
    const auto until = std::chrono::steady_clock::now() + SshServer::SEND_TIMEOUT;
    while (!m_server.Closing() && std::chrono::steady_clock::now() < until &&
           (ssh_get_status(m_session.get()) & (SSH_CLOSED | SSH_CLOSED_ERROR)) == 0 &&
           ssh_event_dopoll(event.get(), kPollMs) != SSH_ERROR) {
    }
    ssh_event_remove_session(event.get(), m_session.get());
}

void SshSession::ServeShell()
{
    char buffer[kReceiveSize];
    auto lastInput = std::chrono::steady_clock::now();
    while (!m_server.Closing()) {
        const int received = ssh_channel_read_timeout(m_channel.get(), buffer, sizeof buffer, 0, kPollMs);
        if (m_server.Closing() || received < 0)
            return;
        if (received == 0 && ssh_channel_is_eof(m_channel.get())) {
            Finish();
            return;
        }
        if (received == 0) {
            if (std::chrono::steady_clock::now() - lastInput >= m_server.IdleTimeout()) {
                TRACE("ssh: %s idle, leaving\n", m_peer.c_str());
                return;
            }
            continue;
        }
        lastInput = std::chrono::steady_clock::now();
        const bool open = Feed(buffer, size_t(received));
        explicit_bzero(buffer, size_t(received));  // it may have held a password
        if (!open)
            return;
    }
}

bool SshSession::Feed(const char* data, size_t size)
{
    bool open = true;
    std::string echo;
    m_input.Feed(data, size, m_editor, [&](const std::string& line, bool overlong) {
        open = open && Send(echo) && RunLine(line, overlong);
        echo.clear();
    }, m_terminal ? &echo : nullptr);
    return open && Send(echo);
}

bool SshSession::RunLine(const std::string& line, bool overlong)
{
    if (overlong) {
        TRACE("ssh: line over %zu bytes discarded\n", TelnetLineEditor::LINE_LIMIT);
        return Send(TelnetReplyLine(m_link->State()));
    }
    // A login line within the session is a guess like any other.
    std::optional<PasswordDoorGuard::Guess> guess;
    if (IsConsoleLogin(line)) {
        guess.emplace(m_guarded->Reserve());
        if (!guess->Granted()) {
            guess->Failed([this] { return Stopping(); });
            return false;
        }
    }
    if (!m_server.RunLine(m_link, line))
        return false;
    if (guess && m_link->Login().failed)
        guess->Failed([this] { return Stopping(); });
    else if (guess)
        guess->Passed();
    const bool sent = Send(m_link->ReplyText());
    // The user's password changed or he left the project: what logged the session in is gone.
    if (!m_link->State().user) {
        TRACE("ssh: %s logged out: the user's password changed or left the project\n", m_peer.c_str());
        return false;
    }
    return sent;
}

bool SshSession::Send(const std::string& text)
{
    if (text.empty())
        return true;
    if (ssh_channel_write(m_channel.get(), text.data(), uint32_t(text.size())) == int(text.size()))
        return true;
    TRACE("ssh: the client takes no reply, leaving\n");
    return false;
}

#include "ConsoleLoginGate.h"

#include "ConsoleAccounts.h"
#include "ConsoleLoginLine.h"
#include "TelnetCommand.h"
#include "TelnetLineParts.h"
#include "WipedText.h"

namespace {

// A session that logs in or out starts afresh: nothing selected is carried from one user to another.
void Reset(TelnetSessionState& state, std::optional<ConsoleUser> user)
{
    const bool required = state.loginRequired;
    state = TelnetSessionState{};
    state.loginRequired = required;
    state.user = std::move(user);
}

std::string LogIn(const ConsoleAccounts* accounts, const std::string& line, TelnetSessionState& state,
                  ConsoleSessionLogin& login)
{
    ConsoleLoginLine attempt;
    std::optional<ConsoleGrant> grant;
    if (accounts && ParseConsoleLogin(line, attempt))
        grant = accounts->Check(attempt.name, attempt.password);
    login.failed = !grant;
    if (grant) {
        Reset(state, std::move(grant->user));
        login.stamp = grant->stamp;
    }
    return ConsoleLoginReply(bool(grant));
}

// A door proved the user by his key: he logs in when the project has him. No password was tried,
// so nothing counts as a failed guess.
std::string LogInByKey(const ConsoleAccounts* accounts, TelnetSessionState& state, ConsoleSessionLogin& login)
{
    std::optional<ConsoleGrant> grant = accounts ? accounts->Find(login.keyUser) : std::nullopt;
    login.keyUser.clear();
    if (grant) {
        Reset(state, std::move(grant->user));
        login.stamp = grant->stamp;
    }
    return ConsoleLoginReply(bool(grant));
}

// The session's user as he stands now; the session is logged out when his credential changed.
void LookUpAgain(const ConsoleAccounts* accounts, TelnetSessionState& state, const ConsoleSessionLogin& login)
{
    std::optional<ConsoleUser> now = accounts ? accounts->Current(state.user->name, login.stamp) : std::nullopt;
    if (now)
        state.user = std::move(now);
    else
        Reset(state, std::nullopt);
}

// Only what fits a field is given back.
std::string Fitting(std::string text)
{
    return text.size() > TelnetSessionState::FIELD_LIMIT ? std::string() : text;
}

}  // namespace

std::string ConsoleLoginReply(bool passed)
{
    TelnetSessionState reply;
    reply.object = "doc";
    reply.keyword = "login";
    reply.value = passed ? "1" : "0";
    return TelnetReplyLine(reply);
}

std::string UnansweredLine(const std::string& line)
{
    if (line == "dir")
        return "\r\n" + TelnetReplyLine({});
    LineParts parts = Split(line);
    Wipe(parts.parameter);  // a set's value is never kept
    TelnetSessionState echo;
    std::string path = parts.path;
    const size_t colon = path.find(':');
    if (colon != std::string::npos) {
        echo.host = Fitting(path.substr(0, colon));
        path.erase(0, colon + 1);
    }
    echo.object = Fitting(path);
    echo.keyword = Fitting(parts.keyword);
    return TelnetReplyLine(echo);
}

std::string RunConsoleLine(HOSTINFO* root, const ConsoleAccounts* accounts, const ConsoleProject* project,
                           const std::string& line, TelnetSessionState& state, ConsoleSessionLogin& login)
{
    login.failed = false;
    if (!login.keyUser.empty())
        return LogInByKey(accounts, state, login);
    if (!state.loginRequired)
        return TelnetCommand(root, line, state, project);
    if (IsConsoleLogin(line))
        return LogIn(accounts, line, state, login);
    if (state.user)
        LookUpAgain(accounts, state, login);
    return state.user ? TelnetCommand(root, line, state, project) : UnansweredLine(line);
}

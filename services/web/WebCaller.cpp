/*
 * Works out whom an HTTP request acts for. A bearer value is tried first as a session id and then
 * as a token, and only a request with no Authorization header at all falls back to the session
 * cookie. WebCurrentUser later resolves the resulting grant against the accounts as they stand.
 */
#include "WebCaller.h"

#include "ConsoleAccounts.h"
#include "WebApi.h"
#include "WebSessions.h"
#include "WebTokenCheck.h"

#include <QByteArray>
#include <QList>

namespace {

constexpr std::string_view BEARER = "Bearer ";

std::optional<WebCaller> SessionCaller(WebSessions& sessions, const std::string& id, bool cookie)
{
    // An empty id is never looked up, so a missing cookie or a bare "Bearer " header finds no
    // session.
    const WebSession* session = id.empty() ? nullptr : sessions.Use(id);
    if (!session)
        return std::nullopt;
    return WebCaller{{session->user, session->stamp, session->id, {}}, cookie};
}

} // namespace

std::string WebCookieSession(const WebRequest& request)
{
    const std::string prefix = std::string(WebApi::COOKIE) + "=";
    const QList<QByteArray> cookies = QByteArray::fromStdString(request.Header("cookie")).split(';');
    for (const QByteArray& cookie : cookies) {
        const std::string text = cookie.trimmed().toStdString();
        if (text.compare(0, prefix.size(), prefix) == 0)
            return text.substr(prefix.size());
    }
    return {};
}

std::optional<WebCaller> WebCallerOf(const WebRequest& request, WebSessions& sessions, WebTokenCheck* tokens)
{
    const std::string& authorization = request.Header("authorization");
    if (authorization.compare(0, BEARER.size(), BEARER) == 0) {
        const std::string secret = authorization.substr(BEARER.size());
        if (std::optional<WebCaller> caller = SessionCaller(sessions, secret, false))
            return caller;
        std::optional<WebTokenGrant> token = tokens && !secret.empty() ? tokens->Check(secret) : std::nullopt;
        if (!token)
            return std::nullopt;
        return WebCaller{{token->user, 0, {}, token->name}, false};
    }
    // Any other Authorization scheme refuses the request outright; a cookie does not stand in for
    // it.
    if (!authorization.empty())
        return std::nullopt;
    return SessionCaller(sessions, WebCookieSession(request), true);
}

std::optional<ConsoleUser> WebCurrentUser(const ConsoleAccounts* accounts, const WebSocketGrant& grant)
{
    if (!accounts)
        return std::nullopt;
    // A session grant is checked against its stamp; a token grant has no session id and is found
    // by user name alone.
    if (!grant.sessionId.empty())
        return accounts->Current(grant.user, grant.stamp);
    std::optional<ConsoleGrant> found = accounts->Find(grant.user);
    return found ? std::optional<ConsoleUser>(found->user) : std::nullopt;
}

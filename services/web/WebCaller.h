#pragma once
// Whom a request acts for, and the user as he stands now.

#include "ConsoleUser.h"
#include "WebRequest.h"
#include "WebSocketGrant.h"

#include <optional>
#include <string>

class ConsoleAccounts;
class WebSessions;
class WebTokenCheck;

struct WebCaller {
    WebSocketGrant grant;
    bool cookie = false;  // the session came in the cookie (a browser's), not a bearer header
};

// The session or token the request carries: `Authorization: Bearer <session id or token>` first,
// else the session cookie; a session's idle time starts afresh. None when it carries neither, or
// nothing live (`tokens` may be null).
std::optional<WebCaller> WebCallerOf(const WebRequest& request, WebSessions& sessions, WebTokenCheck* tokens);

// The session id the request's cookie names, empty when none.
std::string WebCookieSession(const WebRequest& request);

// On the window thread: the grant's user as he stands now; none once a session's credential
// changed (a new password, a project without him) or a token's user is not in the open project.
std::optional<ConsoleUser> WebCurrentUser(const ConsoleAccounts* accounts, const WebSocketGrant& grant);

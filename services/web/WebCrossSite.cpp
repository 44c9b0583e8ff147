/*
 * Applies the cross-site rules of the header to one request: a change made through the cookie
 * needs the session header or the door's own Origin, and an upgrade with the cookie needs that
 * Origin.
 */
#include "WebCrossSite.h"

#include "WebApi.h"

#include <QString>

bool WebOwnOrigin(const WebRequest& request)
{
    const std::string& origin = request.Header("origin");
    const std::string& host = request.Header("host");
    return !host.empty() &&
           QString::fromStdString(origin).compare(QString::fromStdString("https://" + host), Qt::CaseInsensitive) == 0;
}

bool WebChangeAllowed(const WebRequest& request, const WebCaller& caller)
{
    // Without the cookie these rules ask for nothing more.
    if (!caller.cookie)
        return true;
    return request.Header(WebApi::SESSION_HEADER) == caller.grant.sessionId || WebOwnOrigin(request);
}

int WebUpgradeRefusal(const WebRequest& upgrade)
{
    if (!WebCookieSession(upgrade).empty())
        return WebOwnOrigin(upgrade) ? 0 : 403;
    return upgrade.Header("authorization").empty() ? 401 : 0;
}

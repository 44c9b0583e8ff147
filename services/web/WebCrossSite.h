#pragma once
// What keeps a page of another site from making a logged-in browser act. A browser sends the
// session's cookie with every request to the door, whichever page makes it; it sends headers of
// the page's own only to the page's own site, and always names the page's site in `Origin`.
// - A request that changes something and acts through the cookie carries the session id in the
//   X-Kelonet-Session header too, or comes with the door's own Origin.
// - A WebSocket upgrade that carries the cookie comes with the door's own Origin (a browser sends
//   no header of the page's own with an upgrade); one without the cookie needs a bearer header.
// The door's own Origin is "https://" followed by the request's Host header.

#include "WebCaller.h"
#include "WebRequest.h"

bool WebOwnOrigin(const WebRequest& request);

// Whether a request that changes something may act for the caller.
bool WebChangeAllowed(const WebRequest& request, const WebCaller& caller);

// The status that refuses a WebSocket upgrade before its session is looked at (401, 403); 0 when
// it may go on.
int WebUpgradeRefusal(const WebRequest& upgrade);

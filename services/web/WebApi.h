#pragma once
// The web door's API without its transport: the login and the sessions, whom a request acts for,
// the values of the objects as the console reaches them, and the JSON-RPC sessions of the
// WebSockets. The door's transport hands it requests and admitted sockets; WebApiContext.h says
// on which thread each piece runs.

#include "WebApiContext.h"
#include "WebPanelDoor.h"
#include "WebRequest.h"
#include "WebRpcSession.h"
#include "WebSocketGrant.h"
#include "WebSocketLink.h"

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

class WebApiCore;

class WebApi {
public:
    // The name of the session's cookie, and of the header a request that changes anything sends
    // the session id in beside the cookie.
    static constexpr const char* COOKIE = "kelonet_session";
    static constexpr const char* SESSION_HEADER = "x-kelonet-session";

    explicit WebApi(WebApiContext context);
    ~WebApi();
    WebApi(const WebApi&) = delete;
    WebApi& operator=(const WebApi&) = delete;

    // Answers the request, now or later (the panel's page too, while the station draws panels):
    // `reply` runs on the door's thread, exactly once (never after the API is gone).
    void Handle(const WebRequest& request, std::function<void(WebResponse)> reply);

    // A WebSocket upgrade to /api/v1/socket, before it is accepted: whom it acts for, or the
    // answer that refuses it (401 without a session or token, 403 for a cookie without the door's
    // own Origin).
    std::variant<WebSocketGrant, WebResponse> AdmitSocket(const WebRequest& upgrade);
    // The JSON-RPC session of an admitted socket; null when its session ended meanwhile (the door
    // closes the socket). The session ends the socket when its grant ends (logout, idle end,
    // password change, a project without its user, a revoked token).
    std::unique_ptr<WebRpcSession> OpenSocket(const WebSocketGrant& grant, WebSocketLink link);

    // Whether the station draws browser panels (WebApiContext::panel): the page and the panel
    // socket are served only then.
    bool Panels() const { return m_panels != nullptr; }
    // A WebSocket upgrade to /api/v1/panel, before it is accepted: admitted as AdmitSocket admits
    // one, then within the panels' bounds (503 past them); 404 when the station draws no panels.
    std::variant<WebPanelGrant, WebResponse> AdmitPanel(const WebRequest& upgrade);
    // The panel session of an admitted socket, opened at the station; null when its session ended
    // meanwhile. It ends with its grant as a JSON-RPC socket does.
    std::shared_ptr<WebPanelSession> OpenPanel(WebPanelGrant grant, WebSocketLink link);

    // The tokens no longer listed: the sockets opened with them close.
    void EndTokens(const std::vector<std::string>& names);

private:
    std::shared_ptr<WebApiCore> m_core;
    std::unique_ptr<WebPanelDoor> m_panels;  // null: no panels
};

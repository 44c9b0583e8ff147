#include "WebApiRoutes.h"

#include "WebPath.h"

namespace {

class RpcSession : public WebDoorSocketSession {
public:
    explicit RpcSession(std::unique_ptr<WebRpcSession> session) : m_session(std::move(session)) {}
    void OnText(const std::string& message) override { m_session->OnText(message); }

private:
    std::unique_ptr<WebRpcSession> m_session;
};

// A panel's session goes with its socket; the station's calls reach it only while it is there.
class PanelSession : public WebDoorSocketSession {
public:
    explicit PanelSession(std::shared_ptr<WebPanelSession> session) : m_session(std::move(session)) {}
    ~PanelSession() override { m_session->Closed(); }
    void OnText(const std::string& message) override { m_session->OnText(message); }

private:
    std::shared_ptr<WebPanelSession> m_session;
};

bool IsPanel(const WebDoorRequest& upgrade)
{
    const std::optional<WebRoute> route = ParseWebRoute(upgrade.path);
    return route && route->kind == WebRoute::Kind::Panel;
}

}  // namespace

void WebApiRoutes::Handle(const WebDoorRequest& request, std::function<void(WebDoorAnswer)> reply)
{
    m_api.Handle(request, std::move(reply));
}

std::variant<WebDoorRoutes::Opener, WebDoorAnswer> WebApiRoutes::AdmitSocket(const WebDoorRequest& upgrade)
{
    if (IsPanel(upgrade))
        return AdmitPanel(upgrade);
    auto admitted = m_api.AdmitSocket(upgrade);
    if (auto* refusal = std::get_if<WebResponse>(&admitted))
        return *refusal;
    // Opened at once by the door that holds these routes, on its thread.
    return Opener([this, grant = std::get<WebSocketGrant>(admitted)](WebDoorLink link)
                      -> std::unique_ptr<WebDoorSocketSession> {
        std::unique_ptr<WebRpcSession> session = m_api.OpenSocket(grant, std::move(link));
        return session ? std::make_unique<RpcSession>(std::move(session)) : nullptr;
    });
}

std::variant<WebDoorRoutes::Opener, WebDoorAnswer> WebApiRoutes::AdmitPanel(const WebDoorRequest& upgrade)
{
    auto admitted = m_api.AdmitPanel(upgrade);
    if (auto* refusal = std::get_if<WebResponse>(&admitted))
        return *refusal;
    // The place is held by the opener until the session takes it (or the upgrade fails).
    return Opener([this, grant = std::get<WebPanelGrant>(admitted)](WebDoorLink link)
                      -> std::unique_ptr<WebDoorSocketSession> {
        std::shared_ptr<WebPanelSession> session = m_api.OpenPanel(grant, std::move(link));
        return session ? std::make_unique<PanelSession>(std::move(session)) : nullptr;
    });
}

#include "WebApiRoutes.h"

namespace {

class RpcSession : public WebDoorSocketSession {
public:
    explicit RpcSession(std::unique_ptr<WebRpcSession> session) : m_session(std::move(session)) {}
    void OnText(const std::string& message) override { m_session->OnText(message); }

private:
    std::unique_ptr<WebRpcSession> m_session;
};

}  // namespace

void WebApiRoutes::Handle(const WebDoorRequest& request, std::function<void(WebDoorAnswer)> reply)
{
    m_api.Handle(request, std::move(reply));
}

std::variant<WebDoorRoutes::Opener, WebDoorAnswer> WebApiRoutes::AdmitSocket(const WebDoorRequest& upgrade)
{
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

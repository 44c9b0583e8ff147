#include "WebApi.h"

#include "WebApiCore.h"

WebApi::WebApi(WebApiContext context) : m_core(std::make_shared<WebApiCore>(std::move(context)))
{
    m_core->Start();
}

WebApi::~WebApi()
{
    m_core->Stop();
}

void WebApi::Handle(const WebRequest& request, std::function<void(WebResponse)> reply)
{
    m_core->Handle(request, std::move(reply));
}

std::variant<WebSocketGrant, WebResponse> WebApi::AdmitSocket(const WebRequest& upgrade)
{
    return m_core->AdmitSocket(upgrade);
}

std::unique_ptr<WebRpcSession> WebApi::OpenSocket(const WebSocketGrant& grant, WebSocketLink link)
{
    std::shared_ptr<WebRpcState> state = m_core->OpenSocket(grant, std::move(link));
    return state ? std::make_unique<WebRpcSession>(m_core, std::move(state)) : nullptr;
}

void WebApi::EndTokens(const std::vector<std::string>& names)
{
    m_core->EndTokens(names);
}

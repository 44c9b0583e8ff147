#include "WebApi.h"

WebApi::WebApi(WebApiContext) {}

WebApi::~WebApi() = default;

void WebApi::Handle(const WebRequest&, std::function<void(WebResponse)> reply)
{
    reply(WebResponse{503, "application/json", "{\"error\":\"not yet\"}", {}});
}

std::variant<WebSocketGrant, WebResponse> WebApi::AdmitSocket(const WebRequest&)
{
    return WebResponse{401, "application/json", "{\"error\":\"no session\"}", {}};
}

std::unique_ptr<WebRpcSession> WebApi::OpenSocket(const WebSocketGrant&, WebSocketLink)
{
    return nullptr;
}

void WebApi::EndTokens(const std::vector<std::string>&) {}
